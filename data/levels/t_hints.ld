-- The hints test level, all in the first view: a straight hint line of nine waymarks along the top, one of ten
-- that turns down on the left, a bonus line of five waymarks in an arc on the right, a question mark and
-- three stars near the launcher in the middle; a border round it all.
Splines = {
  { Name = "coll_border",
    Lines = {
      { {-1200, -900, 0}, {1200, -900, 0}, {1200, 900, 0}, {-1200, 900, 0}, Ids = {1, 1, 1, 1} },
    },
  },
  { Name = "hint_top", Lines = { { {-150, 220, 0}, {150, 220, 0}, IsClosed = 0, Ids = {100} } } },
  { Name = "hint_turn",
    Lines = { { {-370, 120, 0}, {-370, -80, 0}, {-230, -80, 0}, IsClosed = 0, Ids = {100, 100} } } },
},
Spheres = {
  { Name = "start_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0 } },
  { Name = "trajectory_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0 },
    Spline = { {200, 150, 0}, {290, 120, 0}, {340, 40, 0}, {330, -50, 0}, {280, -130, 0} } },
  { Name = "question_mark_1", ID = "HintLines", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 120, -40, 0 } },
  { Name = "bonus_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -100, -150, 0 } },
  { Name = "bonus_2", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, -200, 0 } },
  { Name = "bonus_3", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 100, -150, 0 } },
},
Lines = {},
