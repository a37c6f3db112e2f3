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
  -- The drone. Low health: a soft two-tone beep; a star: a bright chime the game pitches up per combo step;
  -- damage from a light knock (1) to a heavy crunch (4); its death: a long noisy fall.
  { Name = "sound/health_warning", Duration = 0.22, Freq = 880, FreqEnd = 660, Wave = "triangle", Attack = 0.005,
    PeakDb = -6 },
  { Name = "sound/bonus0", Duration = 0.25, Freq = 1320, FreqEnd = 1760, Wave = "triangle", Attack = 0.004,
    PeakDb = -6 },
  { Name = "sound/drone_damage1", Duration = 0.12, Freq = 420, FreqEnd = 260, Noise = 0.3, Attack = 0.003,
    PeakDb = -6, Seed = 21 },
  { Name = "sound/drone_damage2", Duration = 0.18, Freq = 360, FreqEnd = 190, Noise = 0.45, Attack = 0.003,
    PeakDb = -5, Seed = 22 },
  { Name = "sound/drone_damage3", Duration = 0.26, Freq = 300, FreqEnd = 130, Noise = 0.6, Attack = 0.004,
    PeakDb = -4, Seed = 23 },
  { Name = "sound/drone_damage4", Duration = 0.36, Freq = 240, FreqEnd = 80, Noise = 0.75, Attack = 0.005,
    PeakDb = -3, Seed = 24 },
  { Name = "sound/player_death", Duration = 1.2, Freq = 400, FreqEnd = 40, Noise = 0.6, Attack = 0.01, PeakDb = -3,
    Seed = 25 },
  -- Links: a snapping break, two pitches of the retarget click, the empty press's dull blip.
  { Name = "sound/link_break", Duration = 0.2, Freq = 1800, FreqEnd = 300, Noise = 0.35, Attack = 0.002,
    PeakDb = -5, Seed = 26 },
  { Name = "sound/retarget0", Duration = 0.07, Freq = 1500, FreqEnd = 2100, Wave = "triangle", Attack = 0.003,
    PeakDb = -8 },
  { Name = "sound/retarget1", Duration = 0.07, Freq = 1700, FreqEnd = 2400, Wave = "triangle", Attack = 0.003,
    PeakDb = -8 },
  { Name = "sound/link_no_target", Duration = 0.1, Freq = 240, FreqEnd = 200, Wave = "triangle", Attack = 0.004,
    PeakDb = -8 },
  -- Contacts: a body knock, two bounce thumps, a soft scrape and the simple ramp's springy bounce.
  { Name = "sound/collision_bounce", Duration = 0.16, Freq = 260, FreqEnd = 150, Noise = 0.4, Attack = 0.002,
    PeakDb = -5, Seed = 27 },
  { Name = "sound/bounce0", Duration = 0.13, Freq = 210, FreqEnd = 120, Noise = 0.25, Attack = 0.002, PeakDb = -6,
    Seed = 28 },
  { Name = "sound/bounce1", Duration = 0.13, Freq = 240, FreqEnd = 135, Noise = 0.25, Attack = 0.002, PeakDb = -6,
    Seed = 29 },
  { Name = "sound/slide", Duration = 0.35, Freq = 140, FreqEnd = 120, Noise = 0.85, Attack = 0.05, PeakDb = -10,
    Seed = 30 },
  { Name = "sound/bounce_simple_ramp", Duration = 0.22, Freq = 300, FreqEnd = 620, Wave = "triangle", Attack = 0.003,
    PeakDb = -6 },
}
