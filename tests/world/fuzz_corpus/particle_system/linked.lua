Shared = { { Time = 0, Alpha = 1 }, { Time = 1 }, { Alpha = 0 } }
Particle = { Image = "glow", HardLink = true, MaxCount = 0, SpawnPerSecond = 0.5, Keys = Shared, SpawnPos = {1, 2, 3} }
