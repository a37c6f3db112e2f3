Particle = {
  Animation = "p2_spark", LifeTime = 0.5, Layer = { 10, 2 }, SpawnR = { 4, 2 }, SpawnAngle = { 0, 180 },
  SpawnPerSecond = { 40, 10 }, VelocityAngleEqualsSpawnAngle = true,
  Keys = {
    { Time = 0.2, Color = { 255, 200, 80 }, Alpha = { 0.8, 0.2 }, RadialVelocity = { 60, 20 }, Follow = 0.5,
      SpawnRate = { { "fuzz", 5 } } },
    { Time = 0.0, Alpha = 1, AngularVelocityAdd = { 0, 90 } },
    { Time = 0.3, Color = { 255, 60, 0 }, Alpha = 0.5, RadialVelocity = 10, SpawnRate = { { "fuzz", 0 }, { "other", 3 } } },
    { Alpha = 0 },
  },
}
