-- A puzzle piece waits to be found: a slow trickle of soft glints around it, for as long as it lies there.
Particle = {
  Image = "spark", MaxCount = 24, SpawnPerSecond = 8, InitialSpawn = {"variate", 4, 2},
  SpawnR = {"variate", 40, 20}, SpawnCone = 360, SystemLifetime = -1, ParticleLifetime = 1.2,
  Keys = PulseKeys(0.3, 0.9, 0.8, {"variate", {0, 0}, {30, 30}}, 0.5),
}
