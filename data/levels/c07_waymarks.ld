-- Waymarks: four stick points in a diamond inside a border, stars on their orbits, two hint lines (from the
-- launcher's stick point up over the top one, and from the top one down to the right), a bonus line on the
-- lowest orbit's far side and a question mark beside the launcher that explains it; rock teeth in the corners.
Splines = {
  { Name = "coll_border",
    Lines = {
      { {-1300, -900, 0}, {1300, -900, 0}, {1300, 900, 0}, {-1300, 900, 0}, Ids = {1, 1, 1, 1} },
    },
  },
  { Name = "coll_teeth",
    Lines = {
      { {-1300, 600, 0}, {-1050, 900, 0}, IsClosed = 0, Ids = {1} },
      { {1050, 900, 0}, {1300, 600, 0}, IsClosed = 0, Ids = {1} },
      { {-1300, -600, 0}, {-1050, -900, 0}, IsClosed = 0, Ids = {1} },
      { {1050, -900, 0}, {1300, -600, 0}, IsClosed = 0, Ids = {1} },
    },
  },
  -- Waymarks to fly through in order: each line pays a combo at its last mark.
  { Name = "hint_climb",
    Lines = { { {-470, 230, 0}, {-330, 380, 0}, {-150, 470, 0}, IsClosed = 0, Ids = {100, 100} } } },
  { Name = "hint_dive",
    Lines = { { {160, 420, 0}, {330, 330, 0}, {450, 180, 0}, IsClosed = 0, Ids = {100, 100} } } },
},
Spheres = {
  { Name = "start_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -1000, 0, 0 } },
  { Name = "sp_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -600, 0, 0 } },
  { Name = "sp_2", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 300, 0 } },
  { Name = "sp_3", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 600, 0, 0 } },
  { Name = "sp_4", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, -350, 0 } },
  { Name = "bonus_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -600, 200, 0 } },
  { Name = "bonus_2", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -600, -200, 0 } },
  { Name = "bonus_3", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 500, 0 } },
  { Name = "bonus_4", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 200, 300, 0 } },
  { Name = "bonus_5", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 600, 200, 0 } },
  { Name = "bonus_6", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 800, 0, 0 } },
  { Name = "bonus_7", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 600, -200, 0 } },
  { Name = "bonus_8", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, -550, 0 } },
  { Name = "bonus_9", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 200, -350, 0 } },
  -- The bonus line: the left half of the lowest stick point's orbit, touched mark after mark.
  { Name = "trajectory_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0 },
    Spline = { {-140, -210, 0}, {-190, -290, 0}, {-200, -350, 0}, {-190, -410, 0}, {-140, -490, 0} } },
  { Name = "question_mark_1", ID = "BonusLines", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -1000, -330, 0 } },
},
Lines = {
},
