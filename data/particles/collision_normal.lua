-- The drone hits something: a few pale sparks from the point of contact.
Particle = {
  Image = "spark", MaxCount = 16, SpawnPerSecond = 200, InitialSpawn = {"variate", 8, 3},
  SpawnR = {"variate", 3, 2}, SpawnCone = 360, SystemLifetime = 0.06, ParticleLifetime = 0.4,
  Keys = FadeKeys(0.35, {"variate", 0.7, 0.1}, {"variate", {0, 0}, {180, 180}}, 0),
}
