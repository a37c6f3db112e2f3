-- The drone is destroyed: a burst of cyan sparks flying out from the wreck.
Particle = {
  Image = "spark", MaxCount = 60, SpawnPerSecond = 400, InitialSpawn = {"variate", 30, 6},
  SpawnR = {"variate", 8, 6}, SpawnCone = 360, SystemLifetime = 0.15, ParticleLifetime = 1.2,
  Keys = FadeKeys(1.1, {"variate", 0.9, 0.1}, {"variate", {0, 0}, {320, 320}}, 0.2),
}
