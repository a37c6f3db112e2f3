-- The splash pictures shown at start-up, in order. Timing: fade-in, hold and fade-out in updates of 10 ms.
LogoSequence = {
  { Src = "logo/studio", Timing = { 60, 150, 60 } },
}
