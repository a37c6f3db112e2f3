-- The first level: the launcher on the left, two stick points, and stars on the way out and on the
-- circles the drone swings round each stick point (orbit radius 200 world units), inside a ring of rocks.
Splines = {
  { Name = "coll_border",
    Lines = {
      { {-1000, -650, 0}, {1000, -650, 0}, {1000, 650, 0}, {-1000, 650, 0}, Ids = {1, 1, 1, 1} },
    },
  },
},
Spheres = {
  { Name = "start_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -800, 0, 0 } },
  { Name = "sp_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -300, 0, 0 } },
  { Name = "sp_2", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 200, 0, 0 } },
  { Name = "bonus_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -650, 0, 0 } },
  { Name = "bonus_2", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -520, 0, 0 } },
  { Name = "bonus_3", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -300, 200, 0 } },
  { Name = "bonus_4", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -300, -200, 0 } },
  { Name = "bonus_5", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -100, 0, 0 } },
  { Name = "bonus_6", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 200, 200, 0 } },
  { Name = "bonus_7", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 200, -200, 0 } },
  { Name = "bonus_8", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 400, 0, 0 } },
},
Lines = {
},
