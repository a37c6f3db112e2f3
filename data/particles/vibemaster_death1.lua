-- The boss explodes: a storm of violet and white sparks flying far out from the wreck.
Particle = {
  Image = "spark", MaxCount = 160, SpawnPerSecond = 900, InitialSpawn = {"variate", 90, 10},
  SpawnR = {"variate", 20, 14}, SpawnCone = 360, SystemLifetime = 0.25, ParticleLifetime = 1.8,
  Keys = FadeKeys(1.7, {"variate", 0.95, 0.05}, {"variate", {0, 0}, {520, 520}}, 0.1),
}
