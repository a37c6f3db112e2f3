-- A star lights up: a soft flash of glow that swells and fades where it stands.
Particle = {
  Animation = "p2_glow", LifeTime = 0.05, Layer = { 58, 0 },
  SpawnPerSecond = { 120, 0 }, SpawnR = { 4, 4 }, SpawnAngle = { 0, 180 },
  VelocityAngleEqualsSpawnAngle = true,
  Keys = {
    { Time = 0.15, Color = { 255, 255, 255 }, Alpha = 0.9, RadialVelocity = 40 },
    { Time = 0.3, Color = { 200, 220, 255 }, Alpha = 0.4, RadialVelocity = 15 },
    { Alpha = 0 },
  },
}
