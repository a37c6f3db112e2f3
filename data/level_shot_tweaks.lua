-- Read after the other tweak files when the program runs with "-shots": the level thumbnails show only
-- the solid geometry on black, so everything else is switched off, and nothing is precached.
Tweaks = {
  ClearFrameBuffer = true,
  DrawBackground = false,
  DrawIngameUI = false,
  DisableStarfield = true,
  DisableParticles = true,
  DisableParticles2 = true,
  WaitForLogos = false,
  LazyLoad = true,
  LevelShotMaximize = 5,
}
