-- A damaged rocket station smokes: dark puffs rising slowly.
Particle = {
  Animation = "p2_smoke", Layer = { 130, 0 },
  SpawnPerSecond = { 8, 2 }, SpawnR = { 6, 4 }, SpawnAngle = { 0, 20 },
  VelocityAngleEqualsSpawnAngle = true,
  Keys = {
    { Time = 0.3, Color = { 110, 105, 100 }, Alpha = 0, RadialVelocity = { 30, 8 } },
    { Time = 1.2, Color = { 70, 70, 75 }, Alpha = 0.55, RadialVelocity = 14 },
    { Alpha = 0, RadialVelocity = 6 },
  },
}
