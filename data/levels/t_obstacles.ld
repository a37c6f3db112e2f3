-- The obstacles test level, all in the first view (the camera looks a little below the launcher): the launcher
-- at the top middle between the two bumpers and a rock, the goal to its right; further down a row of cubes over
-- a glass block on the left, a second rock on the right, a push field and a speed strip; underneath a shelf of
-- the line kinds 2 to 5, and round it all a border of kind 1.
Splines = {
  { Name = "coll_border",
    Lines = {
      { {-1200, -900, 0}, {1200, -900, 0}, {1200, 900, 0}, {-1200, 900, 0}, Ids = {1, 1, 1, 1} },
    },
  },
  { Name = "coll_kinds",
    Lines = {
      { {-400, -270, 0}, {-200, -270, 0}, {0, -270, 0}, {200, -270, 0}, {400, -270, 0}, IsClosed = 0,
        Ids = {2, 3, 4, 5} },
    },
  },
},
Spheres = {
  { Name = "start_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 140, 0 } },
  { Name = "goal_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 280, 150, 0 } },
  { Name = "bumper_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -280, 180, 0 } },
  { Name = "bumper_small_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -120, 230, 0 } },
  { Name = "breakable_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 60, 250, 0 } },
  { Name = "breakable_2", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 300, -60, 0 } },
  { Name = "aligned_box_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -325, -40, 0 } },
  { Name = "aligned_box_2", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -275, -40, 0 } },
  { Name = "aligned_box_3", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -225, -40, 0 } },
  { Name = "cube_breakable_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -275, -140, 0 } },
  { Name = "push_field_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 180, -170, 0 }, Radius = 50 },
},
Lines = {
  { Name = "speedup_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0 },
    Points = { { -120, -190, 0 }, { 0, -190, 0 } } },
},
