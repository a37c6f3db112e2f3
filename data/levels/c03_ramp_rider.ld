-- Walls: a ramp arch over the three stick points, slide walls under them that the drone glides along,
-- and a killer wall on the floor; stars on the orbits, with room for a swing round a stick point to
-- touch the walls.
Splines = {
  { Name = "coll_border",
    Lines = {
      { {-1100, -850, 0}, {1100, -850, 0}, {1100, 850, 0}, {-1100, 850, 0}, Ids = {1, 1, 1, 1} },
    },
  },
  -- A glowing ramp the drone bounces off at full speed.
  { Name = "coll_ramp_arch",
    Lines = {
      { {-900, 480, 0}, {-300, 580, 0}, {300, 580, 0}, {900, 480, 0}, IsClosed = 0, Ids = {5, 5, 5} },
    },
  },
  -- Slide walls: a shallow touch makes the drone glide and speeds it up.
  { Name = "coll_slide",
    Lines = {
      { {-900, -450, 0}, {-300, -310, 0}, {300, -310, 0}, {900, -450, 0}, IsClosed = 0, Ids = {2, 2, 2} },
    },
  },
  -- The floor burns: keep off it.
  { Name = "coll_killer",
    Lines = {
      { {-700, -750, 0}, {700, -750, 0}, IsClosed = 0, Ids = {3} },
    },
  },
  -- A trigger line the drone flies through; the script warns of the floor.
  { Name = "coll_warning",
    Lines = {
      { {-300, -100, 0}, {300, -100, 0}, IsClosed = 0, Ids = {1500} },
    },
  },
},
Spheres = {
  { Name = "start_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -900, 0, 0 } },
  { Name = "sp_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -600, 0, 0 } },
  { Name = "sp_2", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 150, 0 } },
  { Name = "sp_3", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 600, 0, 0 } },
  { Name = "bonus_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -600, 200, 0 } },
  { Name = "bonus_2", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -600, -200, 0 } },
  { Name = "bonus_3", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -750, 100, 0 } },
  { Name = "bonus_4", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 350, 0 } },
  { Name = "bonus_5", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 200, 150, 0 } },
  { Name = "bonus_6", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -200, 150, 0 } },
  { Name = "bonus_7", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 600, 200, 0 } },
  { Name = "bonus_8", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 600, -200, 0 } },
  { Name = "bonus_9", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 800, 0, 0 } },
},
Lines = {
},
