Name = "z_band_rocks", Type = "-Z", Z_Band = 300, Animation = "rock",
BandMesh = { Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0 },
  { -40, 10, -20 }, { 30, -60, -150 }, { 0, 0, 0 }, { 70, 20, -299 }, { 5, 5, 20 } },
