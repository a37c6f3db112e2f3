-- The goal star's burst number 7 of seven: glows thrown along the star's outline (its spawn function
-- gives every glow's distance, and the speed grows with it).
Particle = {
  Animation = "p2_glow", LifeTime = 0.05, Layer = { 70, 0 },
  SpawnPerSecond = { 40, 0 }, SpawnR = 0, SpawnAngle = { 0, 180 },
  VelocityAngleEqualsSpawnAngle = true,
  Keys = {
    { Time = 0.5, Color = { 140, 255, 160 }, Alpha = 0.9, RadialVelocity = 25 },
    { Time = 0.4, Color = { 70, 127, 80 }, Alpha = 0.4, RadialVelocity = 5 },
    { Alpha = 0 },
  },
}
