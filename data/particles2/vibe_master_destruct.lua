-- The boss's last trip: it trails fire and dark smoke as it flies off to explode.
Particle = {
  Animation = "p2_smoke", Layer = { -140, 0 },
  SpawnPerSecond = { 60, 10 }, SpawnR = { 30, 12 }, SpawnAngle = { 0, 180 },
  VelocityAngleEqualsSpawnAngle = true,
  Keys = {
    { Time = 0.2, Color = { 255, 170, 90 }, Alpha = { 0.9, 0.1 }, RadialVelocity = { 60, 20 } },
    { Time = 0.8, Color = { 90, 50, 110 }, Alpha = 0.5, RadialVelocity = 20 },
    { Alpha = 0, RadialVelocity = 8 },
  },
}
