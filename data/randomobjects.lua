-- Decor that drifts through the view now and then. TimeMax: mean seconds of game time between two;
-- per kind: Animation, Probability (weight), Velocity (hundredths of a unit per tick), Angle (degrees
-- clockwise from up, 360 random), Directional (the frame shows the direction), Depth (layer), Depth3D
-- (parallax: larger lags further behind the camera), Distance (extra range before it is dropped).
RandomObjects = {
  TimeMax = 20,
  -- A comet crossing far away, quickly, always from upper left to lower right.
  { Animation = "ro_comet", Probability = 2, Velocity = 260, Angle = 120, Depth = -900, Depth3D = 900,
    Distance = 200 },
  -- A far ship on its way somewhere, nose along its course.
  { Animation = "ro_far_ship", Probability = 1, Velocity = 90, Angle = 360, Directional = true, Depth = -800,
    Depth3D = 600, Distance = 100 },
  -- A slowly turning satellite drifting past.
  { Animation = "ro_satellite", Probability = 2, Velocity = 35, Angle = 360, Depth = -850, Depth3D = 400,
    Distance = 100 },
}
