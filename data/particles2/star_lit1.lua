-- A star lights up: a short burst of sparks thrown out all around it.
Particle = {
  Animation = "p2_spark", LifeTime = 0.08, Layer = { 60, 0 },
  SpawnPerSecond = { 300, 40 }, SpawnR = { 10, 4 }, SpawnAngle = { 0, 180 },
  VelocityAngleEqualsSpawnAngle = true,
  Keys = {
    { Time = 0.25, Color = { 255, 255, 255 }, Alpha = 1, RadialVelocity = 260 },
    { Time = 0.35, Color = { 255, 230, 150 }, Alpha = 0.7, RadialVelocity = 90 },
    { Alpha = 0, RadialVelocity = 10 },
  },
}
