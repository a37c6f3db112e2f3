-- The Emblem: the launcher on the left; three stick points in the middle, each with a puzzle piece on its
-- orbit (one above, one below behind a rock wall, one in the centre); the emblem's frame on the right in a
-- bracket of slide walls open to the left; rock fins from the floor and the ceiling between; stars on the
-- orbits for score.
Splines = {
  { Name = "coll_border",
    Lines = {
      { {-1300, -900, 0}, {1300, -900, 0}, {1300, 900, 0}, {-1300, 900, 0}, Ids = {1, 1, 1, 1} },
    },
  },
  { Name = "coll_fins",
    Lines = {
      { {-250, 900, 0}, {-150, 650, 0}, {-50, 900, 0}, IsClosed = 0, Ids = {1, 1} },
      { {-250, -900, 0}, {-150, -700, 0}, {-50, -900, 0}, IsClosed = 0, Ids = {1, 1} },
      { {-1000, -620, 0}, {-800, -620, 0}, IsClosed = 0, Ids = {1} },
    },
  },
  -- The frame's bracket: the drone glides along it into the frame.
  { Name = "coll_bracket",
    Lines = {
      { {650, 330, 0}, {1050, 330, 0}, {1050, -330, 0}, {650, -330, 0}, IsClosed = 0, Ids = {2, 2, 2} },
    },
  },
},
Spheres = {
  { Name = "start_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -1100, 0, 0 } },
  { Name = "sp_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -600, 300, 0 } },
  { Name = "sp_2", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -600, -300, 0 } },
  { Name = "sp_3", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 200, 0, 0 } },
  { Name = "puzzle_host", Puzzle = "sc01", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 850, 0, 0 } },
  { Name = "puzzle_1", Puzzle = "sc01", PuzzleId = 1, Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -600, 500, 0 } },
  { Name = "puzzle_2", Puzzle = "sc01", PuzzleId = 2, Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -800, -300, 0 } },
  { Name = "puzzle_3", Puzzle = "sc01", PuzzleId = 3, Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 200, 200, 0 } },
  { Name = "bonus_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -400, 300, 0 } },
  { Name = "bonus_2", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -600, -500, 0 } },
  { Name = "bonus_3", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 200, -200, 0 } },
  { Name = "bonus_4", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 400, 0, 0 } },
},
Lines = {
},
