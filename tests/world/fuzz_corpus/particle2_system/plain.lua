Particle = { Animation = "p2_dust", SpawnPerSecond = 5, Keys = { { Time = 1, AngularVelocity = { 45, 10 }, RadialVelocity = 3 }, { Alpha = 0 } } }
