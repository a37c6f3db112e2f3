-- An enraged drone hits something: a spray of hot sparks from the point of contact.
Particle = {
  Image = "rage_spark", MaxCount = 30, SpawnPerSecond = 300, InitialSpawn = {"variate", 16, 4},
  SpawnR = {"variate", 4, 3}, SpawnCone = 360, SystemLifetime = 0.08, ParticleLifetime = 0.5,
  Keys = FadeKeys(0.45, {"variate", 0.9, 0.1}, {"variate", {0, 0}, {260, 260}}, 0),
}
