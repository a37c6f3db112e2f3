-- A stick point in reach: glows circling it slowly while the highlight runs.
Particle = {
  Animation = "p2_glow", Layer = { 45, 0 },
  SpawnPerSecond = { 14, 3 }, SpawnR = { 22, 3 }, SpawnAngle = { 0, 180 },
  VelocityAngleEqualsSpawnAngle = true,
  Keys = {
    { Time = 0.3, Color = { 120, 230, 255 }, Alpha = 0, RadialVelocity = 6, AngularVelocityAdd = 0 },
    { Time = 0.5, Alpha = 0.7, AngularVelocityAdd = 90 },
    { Alpha = 0, AngularVelocityAdd = 180 },
  },
}
