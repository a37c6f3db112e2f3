-- Rocket Alley: a U-shaped corridor (two lanes 580 units high joined on the right) with three stick points
-- along each lane and one in the bend; stars on the orbits; rocket stations in the ceiling, in the bend's
-- outer wall and in the floor, each over a stretch the drone must cross; a health pack in the bend. Creepers
-- (100 units round) would not fit between the orbits, so the rockets' other prey are the stations.
Splines = {
  { Name = "coll_border",
    Lines = {
      { {-1200, -600, 0}, {1300, -600, 0}, {1300, 600, 0}, {-1200, 600, 0}, {-1200, 20, 0}, {600, 20, 0},
        {600, -20, 0}, {-1200, -20, 0}, Ids = {1, 1, 1, 1, 1, 1, 1, 1} },
    },
  },
},
Spheres = {
  { Name = "start_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -1080, 310, 0 } },
  { Name = "sp_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -800, 310, 0 } },
  { Name = "sp_2", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -250, 310, 0 } },
  { Name = "sp_3", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 300, 310, 0 } },
  { Name = "sp_4", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 1000, 0, 0 } },
  { Name = "sp_5", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 300, -310, 0 } },
  { Name = "sp_6", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -250, -310, 0 } },
  { Name = "sp_7", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -800, -310, 0 } },
  { Name = "bonus_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -600, 310, 0 } },
  { Name = "bonus_2", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -250, 510, 0 } },
  { Name = "bonus_3", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 100, 310, 0 } },
  { Name = "bonus_4", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 1000, 200, 0 } },
  { Name = "bonus_5", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 1000, -200, 0 } },
  { Name = "bonus_6", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 300, -510, 0 } },
  { Name = "bonus_7", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -50, -310, 0 } },
  { Name = "bonus_8", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -800, -110, 0 } },
  { Name = "small_health_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 1200, 0, 0 } },
},
Lines = {
  { Name = "stoonger_1", Points = { { 0, 600, 0 }, { 0, 500, 0 } } },
  { Name = "stoonger_2", Points = { { 1300, 300, 0 }, { 1200, 300, 0 } } },
  { Name = "stoonger_3", Points = { { -500, -600, 0 }, { -500, -500, 0 } } },
},
