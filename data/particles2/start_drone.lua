-- The launcher fires the drone: a jet of sparks ahead of it, along its aim.
Particle = {
  Animation = "p2_spark", LifeTime = 0.6, Layer = { 60, 0 },
  SpawnPerSecond = { 90, 20 }, SpawnR = { 3, 3 }, SpawnAngle = { 90, 12 },
  VelocityAngleEqualsSpawnAngle = true,
  Keys = {
    { Time = 0.2, Color = { 200, 250, 255 }, Alpha = 1, RadialVelocity = { 260, 60 } },
    { Time = 0.2, Color = { 80, 160, 255 }, Alpha = 0.5, RadialVelocity = 60 },
    { Alpha = 0 },
  },
}
