-- Doors, keys and buttons with odd data: short, long and malformed colours, posts at one point, keys of
-- unknown colours, buttons that name no door or a key.
Spheres = {
  { Name = "key_a", Color = 0, Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 10, 10, 0 } },
  { Name = "key_b", Color = 99 },
  { Name = "button_a", ToDoor = "key_a" },
  { Name = "button_b", ToDoor = "door_none", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 100, 0 } },
  { Name = "button_c", ToDoor = "door_a" },
},
Lines = {
  { Name = "door_a", Points = { {0, 0, 0}, {0, 0, 0} }, Color = "abc" },
  { Name = "door_b", Points = { {0, 0, 0} }, Color = "RGBCOL x y z", Index = -3 },
  { Name = "door_c", Color = "RGBCOL 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31 32 33 34 35 36 37 38 39 40 41 42 43 44 45 46 47 48 49 50 51" },
  { Name = "door_d", Points = { {-1e30, 0, 0}, {1e30, 5, 0} }, Color = "RGBCOL 255 0 0" },
},
