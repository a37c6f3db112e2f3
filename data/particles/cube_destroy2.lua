-- A glass block shatters: a soft flash of glow where it stood.
Particle = {
  Image = "glow", MaxCount = 10, SpawnPerSecond = 50, InitialSpawn = {"variate", 6, 2},
  SpawnR = {"variate", 10, 8}, SpawnCone = 360, SystemLifetime = 0.12, ParticleLifetime = 0.8,
  Keys = PulseKeys(0.08, 0.7, 0.8, {"variate", {0, 0}, {30, 30}}, 0),
}
