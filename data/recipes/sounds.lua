-- Synthesised sound effects (16-bit mono WAV, 44100 Hz). Freq sweeps to FreqEnd (Hz) over Duration (s);
-- Noise mixes in soft noise (0..1); Attack is the rise time (s); PeakDb the loudest sample (dBFS).
Sounds = {
  { Name = "sound/button_over", Duration = 0.07, Freq = 1400, FreqEnd = 1900, Attack = 0.004, PeakDb = -6 },
  { Name = "sound/click", Duration = 0.05, Freq = 900, FreqEnd = 500, Noise = 0.35, Attack = 0.002, PeakDb = -3 },
  { Name = "sound/button_up", Duration = 0.09, Freq = 700, FreqEnd = 1100, Wave = "triangle", Attack = 0.003,
    PeakDb = -5 },
  -- The level objects: the star dust reaching the drone (a soft falling shimmer), the launch (a rising
  -- whoosh) and the magnet catching and letting go of a star.
  { Name = "sound/star_dust", Duration = 0.45, Freq = 2400, FreqEnd = 1300, Noise = 0.2, Wave = "triangle",
    Attack = 0.01, PeakDb = -8, Seed = 11 },
  { Name = "sound/start", Duration = 0.35, Freq = 180, FreqEnd = 720, Noise = 0.55, Attack = 0.02, PeakDb = -4,
    Seed = 12 },
  { Name = "sound/magnet_star_begin", Duration = 0.18, Freq = 500, FreqEnd = 1500, Wave = "triangle",
    Attack = 0.006, PeakDb = -7 },
  { Name = "sound/magnet_star_end", Duration = 0.16, Freq = 1500, FreqEnd = 700, Wave = "triangle", Attack = 0.004,
    PeakDb = -7 },
  -- The level clock ran out: a falling buzz. The drone was lost: a long noisy fall.
  { Name = "sound/time_out", Duration = 0.6, Freq = 520, FreqEnd = 180, Wave = "triangle", Attack = 0.01,
    PeakDb = -6 },
  { Name = "sound/failed", Duration = 0.9, Freq = 330, FreqEnd = 60, Noise = 0.4, Attack = 0.02, PeakDb = -5 },
  -- Star-combo congratulations, brighter and longer the bigger the combo: good, amazing, fabulous, miracle.
  { Name = "sound/good", Duration = 0.25, Freq = 660, FreqEnd = 990, Wave = "triangle", Attack = 0.008, PeakDb = -6 },
  { Name = "sound/amazing", Duration = 0.35, Freq = 660, FreqEnd = 1320, Wave = "triangle", Attack = 0.008,
    PeakDb = -5 },
  { Name = "sound/fabulous", Duration = 0.45, Freq = 880, FreqEnd = 1760, Wave = "triangle", Noise = 0.05,
    Attack = 0.01, PeakDb = -4, Seed = 13 },
  { Name = "sound/miracle", Duration = 0.7, Freq = 990, FreqEnd = 2640, Wave = "triangle", Noise = 0.08,
    Attack = 0.012, PeakDb = -3, Seed = 14 },
  -- An asteroid knocked by the drone: a soft thud, lower for the larger ones (0 small, 2 large).
  { Name = "sound/planet_bounce0", Duration = 0.14, Freq = 420, FreqEnd = 260, Noise = 0.3, Attack = 0.003,
    PeakDb = -8, Seed = 21 },
  { Name = "sound/planet_bounce1", Duration = 0.18, Freq = 280, FreqEnd = 160, Noise = 0.3, Attack = 0.004,
    PeakDb = -7, Seed = 22 },
  { Name = "sound/planet_bounce2", Duration = 0.24, Freq = 170, FreqEnd = 90, Noise = 0.35, Attack = 0.005,
    PeakDb = -6, Seed = 23 },
}
