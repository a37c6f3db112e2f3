-- Swinging round: four stick points on the corners of a square, two stars on the outer side of each
-- orbit, and three in between that the drone reaches only by letting go at the right moment.
Splines = {
  { Name = "coll_border",
    Lines = {
      { {-1100, -800, 0}, {1100, -800, 0}, {1100, 800, 0}, {-1100, 800, 0}, Ids = {1, 1, 1, 1} },
    },
  },
},
Spheres = {
  { Name = "start_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -900, 0, 0 } },
  { Name = "sp_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -400, 300, 0 } },
  { Name = "sp_2", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 400, 300, 0 } },
  { Name = "sp_3", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 400, -300, 0 } },
  { Name = "sp_4", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -400, -300, 0 } },
  { Name = "bonus_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -400, 500, 0 } },
  { Name = "bonus_2", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -600, 300, 0 } },
  { Name = "bonus_3", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 400, 500, 0 } },
  { Name = "bonus_4", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 600, 300, 0 } },
  { Name = "bonus_5", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 600, -300, 0 } },
  { Name = "bonus_6", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 400, -500, 0 } },
  { Name = "bonus_7", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -400, -500, 0 } },
  { Name = "bonus_8", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -600, -300, 0 } },
  { Name = "bonus_9", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0 } },
  { Name = "bonus_10", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 330, 0 } },
  { Name = "bonus_11", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, -330, 0 } },
},
Lines = {
},
