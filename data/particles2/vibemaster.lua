-- The boss's aura: violet glows swirling about it, each trailing a few specks.
Particle = {
  Animation = "p2_glow", Layer = { 120, 0 },
  SpawnPerSecond = { 30, 6 }, SpawnR = { 44, 8 }, SpawnAngle = { 0, 180 },
  VelocityAngleEqualsSpawnAngle = true,
  Keys = {
    { Time = 0.3, Color = { 240, 140, 255 }, Alpha = 0, RadialVelocity = 10, AngularVelocityAdd = 0 },
    { Time = 0.6, Color = { 170, 90, 255 }, Alpha = 0.8, AngularVelocityAdd = 120, SpawnRate = { { "star_lit2", 2 } } },
    { Alpha = 0, AngularVelocityAdd = 200, SpawnRate = { { "star_lit2", 0 } } },
  },
}
