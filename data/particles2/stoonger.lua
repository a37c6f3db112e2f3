-- A homing rocket's trail: grey smoke left behind where it flew (its rate follows the rocket's speed).
Particle = {
  Animation = "p2_smoke", Layer = { 140, 0 },
  SpawnPerSecond = { 70, 10 }, SpawnR = { 2, 2 }, SpawnAngle = { 0, 180 },
  Keys = {
    { Time = 0.15, Color = { 255, 200, 120 }, Alpha = 0.7, RadialVelocity = 8, AngularVelocity = { 0, 180 } },
    { Time = 0.7, Color = { 120, 120, 130 }, Alpha = 0.35, RadialVelocity = 3 },
    { Alpha = 0 },
  },
}
