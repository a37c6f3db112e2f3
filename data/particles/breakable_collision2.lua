-- A rock takes a hit: a small puff of frost dust that hangs a moment where it was struck.
Particle = {
  Image = "smoke", MaxCount = 12, SpawnPerSecond = 60, InitialSpawn = {"variate", 5, 2},
  SpawnR = {"variate", 8, 6}, SpawnCone = 360, SystemLifetime = 0.1, ParticleLifetime = 1.0,
  Keys = PulseKeys(0.1, 0.85, 0.45, {"variate", {0, 0}, {40, 40}}, 0),
}
