-- The first level's hall: an outer wall around a 3200 x 2000 world-unit floor with two pillars in the
-- middle to steer around (world units, y up).
Splines = {
  { Name = "coll_outer_wall",
    Lines = {
      { {-1600, -1000, 0}, {1600, -1000, 0}, {1600, 1000, 0}, {-1600, 1000, 0}, Ids = {1, 1, 1, 1} },
    },
  },
  { Name = "coll_pillar_left",
    Lines = {
      { {-700, -150, 0}, {-500, -150, 0}, {-500, 150, 0}, {-700, 150, 0}, Ids = {1, 1, 1, 1} },
    },
  },
  { Name = "coll_pillar_right",
    Lines = {
      { {500, -150, 0}, {700, -150, 0}, {700, 150, 0}, {500, 150, 0}, Ids = {1, 1, 1, 1} },
    },
  },
},
Spheres = {
},
