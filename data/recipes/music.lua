-- Synthesised music: each track loops seamlessly and is mastered to peak at PeakDb (default -6 dBFS), so
-- that the effects sit on top of it. Bpm must divide 2646000 (whole samples a beat at 44100 Hz).
--
-- A track is a list of Sections played in order, each Bars long over Chords (scale degrees, one a bar,
-- repeated). Parts of a section: Pad (the held triad, on unless false), Bass ("long", "half", "fifths",
-- "pulse", "octave", "walk"), Arp ("slow" eighths, "fast" sixteenths), Drums (Kick, Snare and Hat: 16
-- sixteenths a bar, "x" a hit, "o" a soft one; a cymbal opens the section and a snare run closes it) and
-- the lead. The lead develops the track's Theme (two bars of "degree/eighths" words, degree 1 the tonic,
-- "r" a rest): Lead holds one word a two-bar phrase, repeated: T the theme, I its inversion, R its
-- retrograde, H its first bar at half speed, D the theme at double speed and again a third up, C its first
-- bar and a held close, "-" a rest; "+n" or "-n" moves the phrase by scale steps. Harmony doubles the lead
-- a third below. Level scales the whole section.
--
-- The level chapters each have their own track (the level's Music setting names it); "music" is the
-- first chapter's and the default of a level that names none.

local four = { Kick = "x...x...x...x...", Snare = "....x.......x...", Hat = "..x...x...x...x." }
local fourOpen = { Kick = "x...x...x...x...", Snare = "....x.......x...", Hat = "o.x.o.x.o.x.o.x." }
local halfTime = { Kick = "x.........x.....", Snare = "........x.......", Hat = "x.o.x.o.x.o.x.o." }
local breakBeat = { Kick = "x.....x...x.....", Snare = "....x.......x..o", Hat = "x.x.x.x.x.x.x.x." }
local hatsOnly = { Hat = "..x...x...x...x." }
local pulse = { Kick = "x.......x.......", Hat = "....o.......o..." }
local gallop = { Kick = "x..x..x.x..x..x.", Snare = "....x.......x...", Hat = "x.x.x.x.x.x.x.x." }

Tracks = {
  -- The main menu: slow and spacious, A minor.
  { Name = "menu", Bpm = 84, Root = 45, Scale = "minor", Seed = 1,
    Theme = "5/3 6/1 5/2 3/2 4/3 3/1 2/4",
    Sections = {
      { Bars = 4, Chords = { 1, 6, 3, 7 }, Bass = "long", Lead = "-", Level = 0.9 },
      { Bars = 8, Chords = { 1, 6, 3, 7 }, Bass = "long", Arp = "slow", Lead = "T T-1 T+2 C" },
      { Bars = 8, Chords = { 6, 4, 1, 5 }, Bass = "fifths", Arp = "slow", Lead = "I+2 I R H", Harmony = true,
        Drums = pulse },
      { Bars = 8, Chords = { 1, 6, 3, 7 }, Bass = "half", Arp = "fast", Lead = "T+2 T+1 D C", Harmony = true,
        Drums = pulse },
      { Bars = 4, Chords = { 6, 7, 1, 1 }, Bass = "long", Lead = "H -", Level = 0.9 },
    } },
  -- First chapter (the training and the first flights): bright and hopeful, D major.
  { Name = "music", Bpm = 112, Root = 50, Scale = "major", Seed = 2,
    Theme = "5/2 5/1 6/1 5/2 3/2 2/3 3/1 1/4",
    Sections = {
      { Bars = 4, Chords = { 1, 5, 6, 4 }, Bass = "long", Arp = "fast", Level = 0.85 },
      { Bars = 8, Chords = { 1, 5, 6, 4 }, Bass = "pulse", Arp = "slow", Lead = "T T+1 T R", Drums = four },
      { Bars = 8, Chords = { 6, 4, 1, 5 }, Bass = "octave", Lead = "I I+1 H C", Harmony = true, Drums = breakBeat },
      { Bars = 8, Chords = { 1, 5, 6, 4 }, Bass = "pulse", Arp = "fast", Lead = "T+2 D T C", Harmony = true,
        Drums = fourOpen },
      { Bars = 4, Chords = { 6, 4, 5, 5 }, Bass = "long", Arp = "slow", Lead = "H -", Drums = pulse },
    } },
  -- Second chapter (currents, power and speed): driving, E dorian.
  { Name = "chapter2", Bpm = 126, Root = 52, Scale = "dorian", Seed = 6,
    Theme = "1/1 1/1 3/2 4/1 5/3 4/2 3/1 2/1 1/4",
    Sections = {
      { Bars = 4, Chords = { 1, 4, 1, 7 }, Bass = "pulse", Drums = hatsOnly, Level = 0.9 },
      { Bars = 8, Chords = { 1, 4, 1, 7 }, Bass = "pulse", Arp = "slow", Lead = "T T-1 T+2 C", Drums = four },
      { Bars = 8, Chords = { 3, 4, 7, 4 }, Bass = "octave", Lead = "R R+1 I C+1", Harmony = true, Drums = breakBeat },
      { Bars = 8, Chords = { 1, 4, 1, 7 }, Bass = "pulse", Arp = "fast", Lead = "T+2 D T+1 C", Harmony = true,
        Drums = fourOpen },
    } },
  -- Third chapter (waymarks, keys and doors, the emblem): searching, C minor, half time.
  { Name = "chapter3", Bpm = 98, Root = 48, Scale = "minor", Seed = 7, LeadOctave = 1,
    Theme = "1/3 5/1 4/2 3/2 2/1 3/1 5/2 1/4",
    Sections = {
      { Bars = 4, Chords = { 1, 6, 4, 5 }, Bass = "long", Arp = "slow", Level = 0.9 },
      { Bars = 8, Chords = { 1, 6, 4, 5 }, Bass = "walk", Lead = "T T+2 R C", Drums = halfTime },
      { Bars = 8, Chords = { 6, 7, 3, 5 }, Bass = "walk", Arp = "fast", Lead = "I H I+1 C", Harmony = true,
        Drums = halfTime },
      { Bars = 4, Chords = { 4, 5, 1, 1 }, Bass = "half", Arp = "slow", Lead = "T+4 C", Harmony = true, Drums = pulse },
    } },
  -- Fourth chapter (the creeper hunt, rocket alley): a chase, F sharp minor.
  { Name = "chapter4", Bpm = 135, Root = 42, Scale = "minor", Seed = 8, LeadOctave = 2,
    Theme = "1/1 2/1 3/1 1/1 5/2 4/1 3/1 2/2 3/1 4/1 2/4",
    Sections = {
      { Bars = 4, Chords = { 1, 1, 6, 7 }, Bass = "octave", Drums = hatsOnly, Level = 0.9 },
      { Bars = 8, Chords = { 1, 1, 6, 7 }, Bass = "octave", Arp = "fast", Lead = "T T+1 T-1 C", Drums = four },
      { Bars = 8, Chords = { 4, 5, 1, 1 }, Bass = "pulse", Lead = "I R I+2 H", Harmony = true, Drums = gallop },
      { Bars = 8, Chords = { 1, 7, 6, 7 }, Bass = "octave", Arp = "fast", Lead = "D T+2 D-1 C", Harmony = true,
        Drums = fourOpen },
    } },
  -- The boss (the vibe core): heavy, E phrygian.
  { Name = "boss", Bpm = 147, Root = 40, Scale = "phrygian", Seed = 9, LeadOctave = 2,
    Theme = "1/2 2/1 1/1 5/2 6/2 5/1 2/1 1/2 r/4",
    Sections = {
      { Bars = 4, Chords = { 1, 2, 1, 7 }, Bass = "pulse", Pad = false, Drums = pulse },
      { Bars = 8, Chords = { 1, 2, 1, 7 }, Bass = "octave", Lead = "T T T+1 C", Drums = gallop },
      { Bars = 8, Chords = { 6, 7, 1, 2 }, Bass = "pulse", Arp = "fast", Lead = "I H R C", Harmony = true,
        Drums = breakBeat },
      { Bars = 8, Chords = { 1, 2, 1, 7 }, Bass = "octave", Arp = "fast", Lead = "D T+2 D C", Harmony = true,
        Drums = fourOpen },
    } },
  { Name = "complete", Bpm = 100, Root = 48, Scale = "major", Seed = 3,
    Sections = { { Bars = 14, Chords = { 1, 5, 6, 4 }, Bass = "half", Arp = "slow" } } },
  { Name = "death", Bpm = 90, Root = 41, Scale = "minor", Seed = 4,
    Sections = { { Bars = 12, Chords = { 1, 4, 6, 5 }, Bass = "half", Arp = "slow" } } },
  { Name = "berserk", Bpm = 140, Root = 40, Scale = "minor", Seed = 5,
    Sections = { { Bars = 20, Chords = { 1, 2, 1, 7 }, Bass = "pulse", Arp = "fast", Drums = four } } },
}
