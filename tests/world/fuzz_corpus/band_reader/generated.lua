Type = "-Z+", Z_Band = 200, Animation = "spin",
BandMesh = (function() local t = {} for i = 1, 300 do t[i] = { (i * 37) % 500 - 250, (i * 53) % 400 - 200, (i * 11) % 400 - 200 } end return t end)(),
