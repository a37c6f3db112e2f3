-- A puzzle completes: a soft swell of glow over the picture.
Particle = {
  Image = "glow", MaxCount = 20, SpawnPerSecond = 60, InitialSpawn = {"variate", 10, 3},
  SpawnR = {"variate", 60, 30}, SpawnCone = 360, SystemLifetime = 0.3, ParticleLifetime = 1.8,
  Keys = PulseKeys(0.3, 1.4, 0.6, {"variate", {0, 0}, {40, 40}}, 0),
}
