-- The power-ups test level: the launcher on the left, two stick points, ten stars on and beside a ring
-- between them, a magnet bonus on the way from the start to the first stick point, the other power-ups and
-- both health packs further out, and two shelves below: a plain line (id 5) and a killer wall (id 2).
Splines = {
  { Name = "coll_border",
    Lines = {
      { {-1400, -900, 0}, {1400, -900, 0}, {1400, 900, 0}, {-1400, 900, 0}, Ids = {1, 1, 1, 1} },
    },
  },
  { Name = "coll_shelves",
    Lines = {
      { {-900, -650, 0}, {-300, -650, 0}, IsClosed = 0, Ids = {5} },
      { {300, -650, 0}, {900, -650, 0}, IsClosed = 0, Ids = {2} },
    },
  },
},
Spheres = {
  { Name = "start_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -700, 0, 0 } },
  { Name = "sp_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -350, 150, 0 } },
  { Name = "sp_2", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 350, -150, 0 } },
  { Name = "bonus_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 260, 0 } },
  { Name = "bonus_2", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 184, 184, 0 } },
  { Name = "bonus_3", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 260, -150, 0 } },
  { Name = "bonus_4", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 184, -184, 0 } },
  { Name = "bonus_5", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, -260, 0 } },
  { Name = "bonus_6", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -184, -184, 0 } },
  { Name = "bonus_7", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -260, -150, 0 } },
  { Name = "bonus_8", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -184, 184, 0 } },
  { Name = "bonus_9", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 600, 300, 0 } },
  { Name = "bonus_10", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -600, 300, 0 } },
  { Name = "magnet_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -560, 50, 0 } },
  { Name = "berserk_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 900, 400, 0 } },
  { Name = "invisibility_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 900, -400, 0 } },
  { Name = "bonus_time_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -900, 500, 0 } },
  { Name = "big_health_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -900, -450, 0 } },
  { Name = "small_health_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 1100, 0, 0 } },
},
Lines = {},
