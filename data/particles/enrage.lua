-- The drone becomes enraged: a hot burst of sparks around it that trails off while the rage lasts.
Particle = {
  Image = "rage_spark", MaxCount = 60, SpawnPerSecond = 30, InitialSpawn = {"variate", 24, 6},
  SpawnR = {"variate", 30, 10}, SpawnCone = 360, SystemLifetime = 0.6, ParticleLifetime = 0.9,
  Keys = FadeKeys(0.8, {"variate", 0.9, 0.1}, {"variate", {0, 0}, {220, 220}}, 0.6),
}
