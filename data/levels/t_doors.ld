-- The doors test level: the launcher in the first room with the four keys (multi-coloured and blue above, red
-- and green below, all clear of the straight way to the goal) and a space button that works the blue door; then four doors in a row, each across a gap in a
-- wall from the border: white (index 0, only the multi-coloured key), red (1), green (2) and blue (3); the
-- goal behind the last.
Splines = {
  { Name = "coll_border",
    Lines = {
      { {-1400, -900, 0}, {1400, -900, 0}, {1400, 900, 0}, {-1400, 900, 0}, Ids = {1, 1, 1, 1} },
    },
  },
  { Name = "coll_walls",
    Lines = {
      { {-100, 900, 0}, {-100, 300, 0}, IsClosed = 0, Ids = {5} },
      { {-100, -300, 0}, {-100, -900, 0}, IsClosed = 0, Ids = {5} },
      { {250, 900, 0}, {250, 300, 0}, IsClosed = 0, Ids = {5} },
      { {250, -300, 0}, {250, -900, 0}, IsClosed = 0, Ids = {5} },
      { {600, 900, 0}, {600, 300, 0}, IsClosed = 0, Ids = {5} },
      { {600, -300, 0}, {600, -900, 0}, IsClosed = 0, Ids = {5} },
      { {950, 900, 0}, {950, 300, 0}, IsClosed = 0, Ids = {5} },
      { {950, -300, 0}, {950, -900, 0}, IsClosed = 0, Ids = {5} },
    },
  },
},
Spheres = {
  { Name = "start_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -450, 0, 0 } },
  { Name = "key_multi", Color = 1, Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -600, 220, 0 } },
  { Name = "key_red", Color = 2, Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -600, -220, 0 } },
  { Name = "key_green", Color = 3, Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -330, -420, 0 } },
  { Name = "key_blue", Color = 4, Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -330, 420, 0 } },
  { Name = "button_blue", ToDoor = "door_blue", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -450, -680, 0 } },
  { Name = "goal_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 1200, 0, 0 } },
},
Lines = {
  { Name = "door_white", Points = { {-100, 300, 0}, {-100, -300, 0} }, Index = 0, Color = "RGBCOL 255 255 255" },
  { Name = "door_red", Points = { {250, 300, 0}, {250, -300, 0} }, Index = 1, Color = "RGBCOL 255 90 90" },
  { Name = "door_green", Points = { {600, 300, 0}, {600, -300, 0} }, Index = 2, Color = "RGBCOL 90 255 120" },
  { Name = "door_blue", Points = { {950, 300, 0}, {950, -300, 0} }, Index = 3, Color = "RGBCOL 90 140 255" },
},
