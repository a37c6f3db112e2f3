-- The boss test level: the launcher on the left, two stick points, the boss at home (300, 0) hiding the magnet
-- bonus "magnet_1" until it dies, and six stars on a ring 350 around its home for it to hunt.
Splines = {
  { Name = "coll_border",
    Lines = {
      { {-1400, -900, 0}, {1400, -900, 0}, {1400, 900, 0}, {-1400, 900, 0}, Ids = {1, 1, 1, 1} },
    },
  },
},
Spheres = {
  { Name = "start_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -900, 0, 0 } },
  { Name = "sp_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -450, 450, 0 } },
  { Name = "sp_2", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -450, -450, 0 } },
  { Name = "vibe_master_1", Bonus = "magnet_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 300, 0, 0 } },
  { Name = "magnet_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 300, 0, 0 } },
  { Name = "bonus_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 650, 0, 0 } },
  { Name = "bonus_2", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 475, 303, 0 } },
  { Name = "bonus_3", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 125, 303, 0 } },
  { Name = "bonus_4", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -50, 0, 0 } },
  { Name = "bonus_5", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 125, -303, 0 } },
  { Name = "bonus_6", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 475, -303, 0 } },
},
Lines = {},
