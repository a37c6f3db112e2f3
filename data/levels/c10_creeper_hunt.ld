-- Creeper Hunt: three stick points in a row; a berserk power-up on the first and second orbits; five
-- creepers (100 units round) kept clear of the orbits so that the unpowered drone can swing safely, two of
-- them circling their home a little; a sentient creeper in the top right corner; three stars beyond the
-- orbits, each behind a mine far enough out (over 200 units) that swinging past does not arm it.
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
  { Name = "creeper_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -300, 450, 0 }, Radius = 0 },
  { Name = "creeper_2", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 300, -450, 0 }, Radius = 0 },
  { Name = "creeper_3", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 250, 420, 0 }, Radius = 0 },
  { Name = "creeper_4", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 950, -250, 0 }, Radius = 30 },
  { Name = "creeper_5", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -950, 500, 0 }, Radius = 30 },
  { Name = "s_creep_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 850, 550, 0 } },
  { Name = "mine_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -600, 600, 0 } },
  { Name = "bonus_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -600, 700, 0 } },
  { Name = "mine_2", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 600, -420, 0 } },
  { Name = "bonus_2", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 600, -560, 0 } },
  { Name = "mine_3", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, -600, 0 } },
  { Name = "bonus_3", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, -700, 0 } },
},
Lines = {
},
