-- The shipped tweak settings: differences from the built-in defaults (user_tweaks.lua overrides them).
Tweaks = {
  Language = "english",
}
