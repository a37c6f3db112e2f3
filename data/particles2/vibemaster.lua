-- The boss charges: violet glows gather from a wide ring about it, each trailing a few specks, and are drawn
-- into it (the boss is their attractor).
Particle = {
  Animation = "p2_glow", Layer = { -150, 0 },
  SpawnPerSecond = { 70, 15 }, SpawnR = { 190, 40 }, SpawnAngle = { 0, 180 },
  VelocityAngleEqualsSpawnAngle = true,
  Keys = {
    { Time = 0.3, Color = { 240, 140, 255 }, Alpha = 0, RadialVelocity = -20, AngularVelocityAdd = 0 },
    { Time = 0.6, Color = { 170, 90, 255 }, Alpha = 0.85, AngularVelocityAdd = 120, SpawnRate = { { "star_lit2", 2 } } },
    { Alpha = 0, AngularVelocityAdd = 200, SpawnRate = { { "star_lit2", 0 } } },
  },
}
