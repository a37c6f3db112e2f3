-- A mine blows up: an orange fireball glow that widens and fades.
Particle = {
  Animation = "p2_glow", LifeTime = 0.08, Layer = { 55, 0 },
  SpawnPerSecond = { 150, 30 }, SpawnR = { 4, 4 }, SpawnAngle = { 0, 180 },
  VelocityAngleEqualsSpawnAngle = true,
  Keys = {
    { Time = 0.15, Color = { 255, 240, 180 }, Alpha = 1, RadialVelocity = { 90, 30 } },
    { Time = 0.45, Color = { 255, 110, 30 }, Alpha = 0.5, RadialVelocity = 15 },
    { Alpha = 0 },
  },
}
