-- The boss explodes: a great cloud of glow that swells and fades where it died.
Particle = {
  Image = "glow", MaxCount = 60, SpawnPerSecond = 160, InitialSpawn = {"variate", 30, 6},
  SpawnR = {"variate", 40, 24}, SpawnCone = 360, SystemLifetime = 0.4, ParticleLifetime = 2.8,
  Keys = PulseKeys(0.25, 2.4, 0.85, {"variate", {0, 0}, {110, 110}}, 0.05),
}
