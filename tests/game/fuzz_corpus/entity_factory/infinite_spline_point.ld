Splines = {
  { Name = "hi.nt_a", Lines = { { IsClosed = 0, {0, 0, 0}, {100, 0, 0}, {100, 0, 0}, {100, 100, 0}, Ids = {100, 100, 100} } } },
  { Name = "hint_one", Lines = { { IsClosed = 0, {0, 900, 0}, Ids = {} } } },
  { Name = "hint_closed", Lines = { { IsClosed = 1, {900, 0, 0}, {1000, 0, 0}, {950, 80, 0}, Ids = {100, 300, 100} } } },
},
Spheres = {
  { Name = "puzzle_host", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0 } },
  { Name = "puzzle_1", PuzzleId = 1, Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 100, 0, 0 } },
  { Name = "puzzle_9", PuzzleId = 9, Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 200, 0, 0 } },
  { Name = "trajectory_1", Spline = { {0, 0, 0}, {50, 0, 0}, {50, 50/ 0} } },
  { Name = "trajectory_2", Spline = { {0, 0, 0} } },
  { Name = "question_mark_1", ID = "HintLines", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 300, 0 } },
},
