-- Keys and Doors: five rooms from left to right, each with a stick point in its middle, split by walls whose
-- gaps are doors: red, green, white (the multi-coloured key alone opens it) and blue (the space button in the
-- fourth room works it). The red and green keys lie in the first room, the multi-coloured key in the second;
-- stars on the orbits and the goal ring in the last room. A question mark beside the button explains it.
Splines = {
  { Name = "coll_border",
    Lines = {
      { {-1700, -800, 0}, {2200, -800, 0}, {2200, 800, 0}, {-1700, 800, 0}, Ids = {1, 1, 1, 1} },
    },
  },
  -- The walls between the rooms, each broken by a door's gap from y -250 to 250.
  { Name = "coll_walls",
    Lines = {
      { {-900, 800, 0}, {-900, 250, 0}, IsClosed = 0, Ids = {1} },
      { {-900, -250, 0}, {-900, -800, 0}, IsClosed = 0, Ids = {1} },
      { {-100, 800, 0}, {-100, 250, 0}, IsClosed = 0, Ids = {1} },
      { {-100, -250, 0}, {-100, -800, 0}, IsClosed = 0, Ids = {1} },
      { {700, 800, 0}, {700, 250, 0}, IsClosed = 0, Ids = {1} },
      { {700, -250, 0}, {700, -800, 0}, IsClosed = 0, Ids = {1} },
      { {1500, 800, 0}, {1500, 250, 0}, IsClosed = 0, Ids = {1} },
      { {1500, -250, 0}, {1500, -800, 0}, IsClosed = 0, Ids = {1} },
    },
  },
},
Spheres = {
  { Name = "start_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -1500, 0, 0 } },
  { Name = "sp_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -1300, 0, 0 } },
  { Name = "sp_2", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -500, 0, 0 } },
  { Name = "sp_3", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 300, 0, 0 } },
  { Name = "sp_4", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 1100, 0, 0 } },
  { Name = "sp_5", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 1850, 300, 0 } },
  { Name = "key_red", Color = 2, Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -1300, 200, 0 } },
  { Name = "key_green", Color = 3, Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -1300, -200, 0 } },
  { Name = "key_multi", Color = 1, Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -500, 200, 0 } },
  { Name = "button_blue", ToDoor = "door_blue", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 1100, -480, 0 } },
  { Name = "question_mark_1", ID = "SpaceButtons", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 1350, -600, 0 } },
  { Name = "bonus_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -500, -200, 0 } },
  { Name = "bonus_2", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 300, 200, 0 } },
  { Name = "bonus_3", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 300, -200, 0 } },
  { Name = "bonus_4", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 1100, 200, 0 } },
  { Name = "bonus_5", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 1850, 500, 0 } },
  { Name = "goal_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 1850, -300, 0 } },
},
Lines = {
  { Name = "door_red", Points = { {-900, 250, 0}, {-900, -250, 0} }, Index = 1, Color = "RGBCOL 255 90 90" },
  { Name = "door_green", Points = { {-100, 250, 0}, {-100, -250, 0} }, Index = 2, Color = "RGBCOL 90 255 120" },
  { Name = "door_white", Points = { {700, 250, 0}, {700, -250, 0} }, Index = 0, Color = "RGBCOL 255 255 255" },
  { Name = "door_blue", Points = { {1500, 250, 0}, {1500, -250, 0} }, Index = 3, Color = "RGBCOL 90 140 255" },
},
