-- Synthesised sound effects (16-bit mono WAV, 44100 Hz). Freq sweeps to FreqEnd (Hz) over Duration (s);
-- Noise mixes in soft noise (0..1); Attack is the rise time (s); PeakDb the loudest sample (dBFS).
Sounds = {
  { Name = "sound/button_over", Duration = 0.07, Freq = 1400, FreqEnd = 1900, Attack = 0.004, PeakDb = -6 },
  { Name = "sound/click", Duration = 0.05, Freq = 900, FreqEnd = 500, Noise = 0.35, Attack = 0.002, PeakDb = -3 },
  { Name = "sound/button_up", Duration = 0.09, Freq = 700, FreqEnd = 1100, Wave = "triangle", Attack = 0.003,
    PeakDb = -5 },
  -- The level clock ran out: a falling buzz. The drone was lost: a long noisy fall.
  { Name = "sound/time_out", Duration = 0.6, Freq = 520, FreqEnd = 180, Wave = "triangle", Attack = 0.01,
    PeakDb = -6 },
  { Name = "sound/failed", Duration = 0.9, Freq = 330, FreqEnd = 60, Noise = 0.4, Attack = 0.02, PeakDb = -5 },
}
