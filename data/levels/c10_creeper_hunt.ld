-- Creeper Hunt: three stick points in a row; a berserk power-up on the first and second orbits, five
-- creepers sitting on the orbits (two of them circling their home a little), a sentient creeper in the
-- middle, and two stars high and low beyond the orbits, each guarded by a mine between it and the orbit.
Splines = {
  { Name = "coll_border",
    Lines = {
      { {-1100, -750, 0}, {1100, -750, 0}, {1100, 750, 0}, {-1100, 750, 0}, Ids = {1, 1, 1, 1} },
    },
  },
},
Spheres = {
  { Name = "start_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -900, -300, 0 } },
  { Name = "sp_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -600, 150, 0 } },
  { Name = "sp_2", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, -150, 0 } },
  { Name = "sp_3", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 600, 150, 0 } },
  { Name = "berserk_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -600, -50, 0 } },
  { Name = "berserk_2", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 50, 0 } },
  { Name = "creeper_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -400, 150, 0 }, Radius = 0 },
  { Name = "creeper_2", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -200, -150, 0 }, Radius = 0 },
  { Name = "creeper_3", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 200, -150, 0 }, Radius = 0 },
  { Name = "creeper_4", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 600, 350, 0 }, Radius = 30 },
  { Name = "creeper_5", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 800, 150, 0 }, Radius = 30 },
  { Name = "s_creep_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 300, 0 } },
  { Name = "mine_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -600, 520, 0 } },
  { Name = "bonus_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -600, 640, 0 } },
  { Name = "mine_2", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 600, -220, 0 } },
  { Name = "bonus_2", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 600, -340, 0 } },
  { Name = "mine_3", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, -520, 0 } },
  { Name = "bonus_3", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, -640, 0 } },
},
Lines = {
},
