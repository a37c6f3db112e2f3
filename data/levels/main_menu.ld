-- The main menu's scene: no collision splines and no objects yet, only the background and the star field.
Splines = {},
Spheres = {},
Lines = {},
