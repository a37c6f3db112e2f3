-- The enemies test level around the launcher (the first view shows the left part and the first mine; the
-- rest lies just to its right): the launcher at the top middle with a bumper to its left; below on the left
-- a creeper circling its home at 100 units, on the right a creeper with radius 0 that stays on its home, a
-- mine 180 units above it (armed by it; the launcher is more than 200 units away) and a second mine 140 units
-- beside the first (not armed: mines do not arm mines); at the bottom a sentient creeper that hunts the
-- drone; round it all a border of kind 1.
Splines = {
  { Name = "coll_border",
    Lines = {
      { {-1200, -900, 0}, {1200, -900, 0}, {1200, 900, 0}, {-1200, 900, 0}, Ids = {1, 1, 1, 1} },
    },
  },
},
Spheres = {
  { Name = "start_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -40, 170, 0 } },
  { Name = "bumper_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -330, 250, 0 } },
  { Name = "creeper_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -220, -40, 0 }, Radius = 100 },
  { Name = "creeper_2", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 150, -150, 0 }, Radius = 0 },
  { Name = "mine_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 150, 30, 0 } },
  { Name = "mine_2", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 290, 30, 0 } },
  { Name = "s_creep_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -20, -200, 0 } },
},
