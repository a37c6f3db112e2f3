-- Walls: a ramp arch over the three stick points, slide walls under them that the drone glides along,
-- rock pillars at the sides and a killer wall on the floor; stars on the orbits close to the walls.
Splines = {
  { Name = "coll_border",
    Lines = {
      { {-1100, -800, 0}, {1100, -800, 0}, {1100, 800, 0}, {-1100, 800, 0}, Ids = {1, 1, 1, 1} },
    },
  },
  -- A glowing ramp the drone bounces off at full speed.
  { Name = "coll_ramp_arch",
    Lines = {
      { {-900, 330, 0}, {-300, 430, 0}, {300, 430, 0}, {900, 330, 0}, IsClosed = 0, Ids = {5, 5, 5} },
    },
  },
  -- Slide walls: a shallow touch makes the drone glide and speeds it up.
  { Name = "coll_slide",
    Lines = {
      { {-900, -300, 0}, {-300, -160, 0}, {300, -160, 0}, {900, -300, 0}, IsClosed = 0, Ids = {2, 2, 2} },
    },
  },
  -- The floor burns: keep off it.
  { Name = "coll_killer",
    Lines = {
      { {-700, -650, 0}, {700, -650, 0}, IsClosed = 0, Ids = {3} },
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
  { Name = "bonus_3", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -800, 0, 0 } },
  { Name = "bonus_4", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 350, 0 } },
  { Name = "bonus_5", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 200, 150, 0 } },
  { Name = "bonus_6", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -200, 150, 0 } },
  { Name = "bonus_7", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 600, 200, 0 } },
  { Name = "bonus_8", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 600, -200, 0 } },
  { Name = "bonus_9", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 800, 0, 0 } },
},
Lines = {
},
