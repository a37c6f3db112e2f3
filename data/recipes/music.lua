-- Synthesised music: each track loops seamlessly. Bpm must divide 2646000 (whole samples a beat at
-- 44100 Hz); a track lasts Bars x 4 beats. Chords are scale degrees, one a bar, repeated. Driving
-- tracks get eighth-note bass, sixteenth arpeggios and drums; calm ones a slow bass and eighth arpeggios.
Tracks = {
  { Name = "menu", Bpm = 90, Bars = 12, Root = 45, Scale = "minor", Chords = { 1, 6, 3, 7 }, Seed = 1 },
  { Name = "music", Bpm = 120, Bars = 16, Root = 43, Scale = "minor", Chords = { 1, 1, 6, 7 }, Driving = true, Seed = 2 },
  { Name = "complete", Bpm = 100, Bars = 14, Root = 48, Scale = "major", Chords = { 1, 5, 6, 4 }, Seed = 3 },
  { Name = "death", Bpm = 90, Bars = 12, Root = 41, Scale = "minor", Chords = { 1, 4, 6, 5 }, Seed = 4 },
  { Name = "berserk", Bpm = 140, Bars = 20, Root = 40, Scale = "minor", Chords = { 1, 2, 1, 7 }, Driving = true, Seed = 5 },
}
