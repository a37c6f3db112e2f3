Splines = { { Name = "coll_goal", Lines = { { {0, 0, 0}, {0, 0, 0}, Ids = {6, 99} }, { IsClosed = "x", {1e30, -1e30, 0} } } } },
Spheres = { { Name = "z_band_x", Type = "Z+", Z_Band = 0, Animation = "", BandMesh = { { 0, 0, 0 } } }, "z_band_" },
