-- The game's four bitmap fonts, rendered from the system's DejaVu and Liberation faces.
-- Size is the pixel size; Outline adds a dark rim (pixels); Glow adds an additive halo (blur radius in
-- pixels) in GlowColor (red, green, blue, alpha, 0..1).
Folder = "fonts/europe"

Fonts = {
  { Name = "standard", Face = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", Size = 15 },
  { Name = "header", Face = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", Size = 19,
    Glow = 4, GlowColor = { 0.25, 0.8, 1.0, 1.0 } },
  { Name = "hud", Face = "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf", Size = 17,
    Outline = 2 },
  { Name = "couriernew8", Face = "/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf", Size = 11 },
}

-- { source, name beside the fonts }
Licences = {
  { "/usr/share/doc/fonts-dejavu-core/copyright", "license_dejavu.txt" },
  { "/usr/share/doc/fonts-liberation2/copyright", "license_liberation.txt" },
}
