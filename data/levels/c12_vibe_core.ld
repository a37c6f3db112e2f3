-- The Core: the launcher on the left; two stick points on the left with a berserk power-up on each orbit;
-- the boss at home (300, 0) hiding a big health pack until it dies; six stars on a ring 350 round its home
-- for it to hunt, and four stick points round the ring (above, below and right of it) to swing through them;
-- two more berserk power-ups on the far orbits; a ring of lights and two crystals for decor.
Splines = {
  { Name = "coll_border",
    Lines = {
      { {-1400, -900, 0}, {1400, -900, 0}, {1400, 900, 0}, {-1400, 900, 0}, Ids = {1, 1, 1, 1} },
    },
  },
},
Spheres = {
  -- A ring of lights deep behind the stars round the boss's home, and two crystals far behind the arena.
  { Name = "z_band_core_ring", Type = "auto", Animation = "decor_light",
    BandMesh = {
    { 650, 0, -150 }, { 638, 91, -150 }, { 603, 175, -150 }, { 547, 247, -150 }, { 475, 303, -150 }, { 391, 338, -150 }, { 300, 350, -150 }, { 209, 338, -150 },
    { 125, 303, -150 }, { 53, 247, -150 }, { -3, 175, -150 }, { -38, 91, -150 }, { -50, 0, -150 }, { -38, -91, -150 }, { -3, -175, -150 }, { 53, -247, -150 },
    { 125, -303, -150 }, { 209, -338, -150 }, { 300, -350, -150 }, { 391, -338, -150 }, { 475, -303, -150 }, { 547, -247, -150 }, { 603, -175, -150 }, { 638, -91, -150 },
    },
  },
  { Name = "static_crystal_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -300, 650, 0 }, Animation = "decor_crystal", BaseDepth = 900, Offset = 0 },
  { Name = "static_crystal_2", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 900, -650, 0 }, Animation = "decor_crystal", BaseDepth = 900, Offset = 1, Depth3D = 200 },
  { Name = "start_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -1000, 0, 0 } },
  { Name = "sp_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -550, 450, 0 } },
  { Name = "sp_2", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -550, -450, 0 } },
  { Name = "sp_3", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 300, 550, 0 } },
  { Name = "sp_4", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 300, -550, 0 } },
  { Name = "sp_5", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 1000, 0, 0 } },
  { Name = "vibe_master_1", Bonus = "big_health_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 300, 0, 0 } },
  { Name = "big_health_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 300, 0, 0 } },
  { Name = "berserk_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -550, 250, 0 } },
  { Name = "berserk_2", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -550, -250, 0 } },
  { Name = "berserk_3", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 300, 750, 0 } },
  { Name = "berserk_4", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 1200, 0, 0 } },
  { Name = "bonus_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 650, 0, 0 } },
  { Name = "bonus_2", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 475, 303, 0 } },
  { Name = "bonus_3", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 125, 303, 0 } },
  { Name = "bonus_4", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -50, 0, 0 } },
  { Name = "bonus_5", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 125, -303, 0 } },
  { Name = "bonus_6", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 475, -303, 0 } },
},
Lines = {},
