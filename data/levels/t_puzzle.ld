-- The puzzle test level, all in the first view: the launcher on the left, the puzzle's frame on the right,
-- its three pieces above, below and in the middle, and a stick point to swing around; a border round it all.
Splines = {
  { Name = "coll_border",
    Lines = {
      { {-1200, -900, 0}, {1200, -900, 0}, {1200, 900, 0}, {-1200, 900, 0}, Ids = {1, 1, 1, 1} },
    },
  },
},
Spheres = {
  { Name = "start_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -300, 0, 0 } },
  { Name = "sp_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -40, -40, 0 } },
  { Name = "puzzle_host", Puzzle = "sc01", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 240, 0, 0 } },
  { Name = "puzzle_1", Puzzle = "sc01", PuzzleId = 1, Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -120, 200, 0 } },
  { Name = "puzzle_2", Puzzle = "sc01", PuzzleId = 2, Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 40, -220, 0 } },
  { Name = "puzzle_3", Puzzle = "sc01", PuzzleId = 3, Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -160, 0, 0 } },
},
Lines = {},
