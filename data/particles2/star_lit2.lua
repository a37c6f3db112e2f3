-- Star dust of a lit star: golden specks that hang about, then are drawn to the drone.
Particle = {
  Animation = "p2_dust", LifeTime = 0.25, Layer = { 65, 0 },
  SpawnPerSecond = { 60, 15 }, SpawnR = { 14, 10 }, SpawnAngle = { 0, 180 },
  VelocityAngleEqualsSpawnAngle = true,
  Keys = {
    { Time = 0.3, Color = { 255, 235, 150 }, Alpha = { 0.9, 0.1 }, RadialVelocity = { 40, 15 } },
    { Time = 1.7, Color = { 255, 200, 90 }, Alpha = 0.8, RadialVelocity = 4, AngularVelocityAdd = { 0, 60 } },
    { Alpha = 0 },
  },
}
