-- The shipped tweak settings: differences from the built-in defaults (user_tweaks.lua overrides them).
Tweaks = {
  Language = "english",
  -- The front end's screen saver starts after a minute without input (updates of 10 ms), not after a second.
  MainMenuScreenSaverTime = 6000,
}
