Particle = {
    Image = "spark", MaxCount = 40, SpawnPerSecond = 60, InitialSpawn = {"variate", 5, 2},
    SpawnR = {"variate", 4, 2}, SpawnCone = 360, Twinkle = true,
    Keys = {
        { Time = 0.2, Alpha = {"variate", 0.8, 0.2}, Follow = 0.5, Velocity = {"variate", {0, 40}, {30, 10}} },
        { Time = 0.4, Alpha = 0.6 },
        { Alpha = 0 },
    },
}
