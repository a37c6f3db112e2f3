-- The rockets test level: a corridor 600 units high with the launcher on the left, a rocket station in the
-- ceiling facing down over the launcher's way (it fires as play starts: the launcher is in its range and cone),
-- a second one in the floor further right facing up, and a creeper at the far end so that the level does not
-- end at once.
Splines = {
  { Name = "coll_border",
    Lines = {
      { {-1000, -300, 0}, {1000, -300, 0}, {1000, 300, 0}, {-1000, 300, 0}, Ids = {1, 1, 1, 1} },
    },
  },
},
Spheres = {
  { Name = "start_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -150, 0, 0 } },
  { Name = "creeper_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 850, 0, 0 }, Radius = 0 },
},
Lines = {
  { Name = "stoonger_1", Points = { { 0, 200, 0 }, { 0, 100, 0 } } },
  { Name = "stoonger_2", Points = { { 500, -200, 0 }, { 500, -100, 0 } } },
},
