-- The game's procedural pictures. Colours are red, green, blue from 0 to 1. Frame folders and lone
-- pictures that the animation manifest lists are TGA; pictures the image loader finds by name are PNG.
Sprites = {
  -- The fallback shown for any animation name that does not exist: unmistakably not game art.
  { Kind = "no_data", Name = "no_data", Width = 64, Height = 64, Color = { 1.0, 0.1, 0.85 } },
  -- The pointer: frames 0-13 a full turn of directions (frame i at i/15 of a turn, clockwise on screen
  -- from pointing right), frame 14 the plain arrow drawn with its tip at (4, 8).
  { Kind = "cursor", Name = "cursor_arrow", Width = 48, Height = 48, Frames = 15, Plain = 14, TipX = 4, TipY = 8,
    Color = { 1.0, 1.0, 1.0 } },
  -- Deep space behind the menu and the first levels.
  { Kind = "background", Name = "bg/bg01", Width = 800, Height = 600, Seed = 1,
    Deep = { 0.012, 0.016, 0.07 }, NebulaA = { 0.35, 0.1, 0.65 }, NebulaB = { 0.05, 0.45, 0.65 }, Stars = 700 },
  -- The studio logo of the start-up sequence.
  { Kind = "logo", Name = "logo/studio", Format = "png", Width = 400, Height = 300,
    Color = { 0.2, 0.9, 1.0 }, Accent = { 1.0, 0.35, 0.85 } },
  -- The board's skip button in its three states.
  { Kind = "button", Name = "dialog_button_start", Format = "png", Width = 192, Height = 64,
    Color = { 0.2, 0.8, 1.0 }, Fill = 0.55, Glow = 0.35 },
  { Kind = "button", Name = "dialog_button_start_down", Format = "png", Width = 192, Height = 64,
    Color = { 1.0, 0.45, 0.9 }, Fill = 0.75, Glow = 0.6 },
  { Kind = "button", Name = "dialog_button_start_over", Format = "png", Width = 192, Height = 64,
    Color = { 0.5, 1.0, 1.0 }, Fill = 0.6, Glow = 0.7 },
  -- The second particle system's animations, white with real alpha (the particles tint them); one frame per
  -- eighth of a particle's life.
  { Kind = "particle_anim", Name = "p2_spark", Width = 16, Height = 16, Frames = 8, Shape = "spark" },
  { Kind = "particle_anim", Name = "p2_glow", Width = 32, Height = 32, Frames = 8, Shape = "glow" },
  { Kind = "particle_anim", Name = "p2_smoke", Width = 32, Height = 32, Frames = 8, Shape = "smoke", Seed = 7 },
  { Kind = "particle_anim", Name = "p2_dust", Width = 16, Height = 16, Frames = 8, Shape = "dust", Seed = 3 },
}
