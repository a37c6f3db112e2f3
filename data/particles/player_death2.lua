-- The drone is destroyed: a slow cloud of glow that swells and fades where it was.
Particle = {
  Image = "glow", MaxCount = 24, SpawnPerSecond = 80, InitialSpawn = {"variate", 10, 3},
  SpawnR = {"variate", 14, 10}, SpawnCone = 360, SystemLifetime = 0.3, ParticleLifetime = 2.2,
  Keys = PulseKeys(0.2, 1.8, 0.7, {"variate", {0, 0}, {60, 60}}, 0.1),
}
