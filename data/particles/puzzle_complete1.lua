-- A puzzle completes: a wide ring of sparks flying out from the picture.
Particle = {
  Image = "spark", MaxCount = 80, SpawnPerSecond = 400, InitialSpawn = {"variate", 50, 8},
  SpawnR = {"variate", 110, 15}, SpawnCone = 360, SystemLifetime = 0.15, ParticleLifetime = 1.2,
  Keys = FadeKeys(1.1, {"variate", 0.9, 0.1}, {"variate", {0, 0}, {260, 260}}, 0),
}
