-- A glass block shatters: a wide burst of violet glints.
Particle = {
  Image = "spark", MaxCount = 50, SpawnPerSecond = 500, InitialSpawn = {"variate", 28, 6},
  SpawnR = {"variate", 16, 10}, SpawnCone = 360, SystemLifetime = 0.1, ParticleLifetime = 0.9,
  Keys = FadeKeys(0.85, {"variate", 0.9, 0.1}, {"variate", {0, 0}, {280, 280}}, 0),
}
