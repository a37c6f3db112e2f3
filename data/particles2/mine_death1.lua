-- A mine blows up: a flash of white-hot sparks.
Particle = {
  Animation = "p2_spark", LifeTime = 0.1, Layer = { 60, 0 },
  SpawnPerSecond = { 500, 125 }, SpawnR = { 6, 4 }, SpawnAngle = { 0, 180 },
  VelocityAngleEqualsSpawnAngle = true,
  Keys = {
    { Time = 0.25, Color = { 255, 255, 220 }, Alpha = { 0.9, 0.1 }, RadialVelocity = { 220, 73 } },
    { Time = 0.3, Color = { 255, 140, 40 }, Alpha = 0.6, RadialVelocity = 55 },
    { Alpha = 0, RadialVelocity = 0 },
  },
}
