-- A puzzle completes: bright flecks that drift up from the centre for a moment.
Particle = {
  Image = "flare_64", MaxCount = 16, SpawnPerSecond = 30, InitialSpawn = {"variate", 6, 2},
  SpawnR = {"variate", 20, 15}, SpawnCone = 360, SystemLifetime = 0.5, ParticleLifetime = 1.0,
  Keys = FadeKeys(0.9, {"variate", 0.7, 0.2}, {"variate", {0, 60}, {80, 80}}, 0),
}
