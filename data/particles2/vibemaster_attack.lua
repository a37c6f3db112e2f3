-- The boss blasts the drone: a ring of hot violet sparks racing out from it.
Particle = {
  Animation = "p2_spark", LifeTime = 0.12, Layer = { -160, 0 },
  SpawnPerSecond = { 900, 150 }, SpawnR = { 40, 10 }, SpawnAngle = { 0, 180 },
  VelocityAngleEqualsSpawnAngle = true,
  Keys = {
    { Time = 0.25, Color = { 255, 220, 255 }, Alpha = 1, RadialVelocity = { 650, 120 } },
    { Time = 0.35, Color = { 200, 80, 255 }, Alpha = 0.6, RadialVelocity = 250 },
    { Alpha = 0, RadialVelocity = 60 },
  },
}
