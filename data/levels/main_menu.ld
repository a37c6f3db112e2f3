-- The main menu's scene: only the background and the star field, inside a closed border that keeps
-- anything loose on screen (world units; the view is 800 x 600 around the origin).
Splines = {
  { Name = "coll_border",
    Lines = {
      { {-1000, -800, 0}, {1000, -800, 0}, {1000, 800, 0}, {-1000, 800, 0}, Ids = {1, 1, 1, 1} },
    },
  },
},
Spheres = {},
Lines = {},
