-- A rock takes a hit: a quick spray of icy sparks from the point of impact.
Particle = {
  Image = "spark", MaxCount = 30, SpawnPerSecond = 300, InitialSpawn = {"variate", 14, 4},
  SpawnR = {"variate", 4, 3}, SpawnCone = 360, SystemLifetime = 0.08, ParticleLifetime = 0.6,
  Keys = FadeKeys(0.55, {"variate", 0.9, 0.1}, {"variate", {0, 0}, {220, 220}}, 0),
}
