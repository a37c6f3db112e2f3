-- A creeper bursts: hot sparks flying out in every direction.
Particle = {
  Animation = "p2_spark", LifeTime = 0.1, Layer = { 60, 0 },
  SpawnPerSecond = { 400, 100 }, SpawnR = { 6, 4 }, SpawnAngle = { 0, 180 },
  VelocityAngleEqualsSpawnAngle = true,
  Keys = {
    { Time = 0.3, Color = { 255, 230, 140 }, Alpha = { 0.9, 0.1 }, RadialVelocity = { 170, 56 } },
    { Time = 0.25, Color = { 255, 90, 30 }, Alpha = 0.6, RadialVelocity = 42 },
    { Alpha = 0, RadialVelocity = 0 },
  },
}
