-- The finish line: a run of stick points from the launcher to the goal ring on the right, past rocks,
-- a bumper and a push field; a few stars on the way for the score.
Splines = {
  { Name = "coll_border",
    Lines = {
      { {-1500, -700, 0}, {1500, -700, 0}, {1500, 700, 0}, {-1500, 700, 0}, Ids = {1, 1, 1, 1} },
    },
  },
  -- Rock islands between the orbits.
  { Name = "coll_rocks",
    Lines = {
      { {-650, -450, 0}, {-550, -350, 0}, {-450, -450, 0}, IsClosed = 0, Ids = {1, 1} },
      { {350, -450, 0}, {450, -350, 0}, {550, -450, 0}, IsClosed = 0, Ids = {1, 1} },
    },
  },
},
Spheres = {
  { Name = "start_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -1300, 0, 0 } },
  { Name = "sp_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -900, 0, 0 } },
  { Name = "sp_2", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -400, 200, 0 } },
  { Name = "sp_3", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 100, 0, 0 } },
  { Name = "sp_4", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 600, 200, 0 } },
  { Name = "bonus_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -900, 200, 0 } },
  { Name = "bonus_2", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -900, -200, 0 } },
  { Name = "bonus_3", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -400, 400, 0 } },
  { Name = "bonus_4", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 100, -200, 0 } },
  { Name = "bonus_5", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 600, 400, 0 } },
  { Name = "goal_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 1150, 100, 0 } },
  { Name = "bumper_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -150, 400, 0 } },
  { Name = "push_field_1", Transform = { 0, 1, 0, -1, 0, 0, 0, 0, 1, 350, -250, 0 }, Radius = 80 },
},
Lines = {
  { Name = "speedup_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0 },
    Points = { { -700, -200, 0 }, { -600, -200, 0 } } },
},
