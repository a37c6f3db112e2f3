-- A creeper bursts: the green smoke it leaves, drifting and spreading.
Particle = {
  Animation = "p2_smoke", LifeTime = 0.15, Layer = { 55, 0 },
  SpawnPerSecond = { 120, 30 }, SpawnR = { 8, 6 }, SpawnAngle = { 0, 180 },
  VelocityAngleEqualsSpawnAngle = true,
  Keys = {
    { Time = 0.4, Color = { 170, 255, 140 }, Alpha = { 0.7, 0.1 }, RadialVelocity = { 50, 20 } },
    { Time = 0.6, Color = { 60, 110, 70 }, Alpha = 0.35, RadialVelocity = 10 },
    { Alpha = 0 },
  },
}
