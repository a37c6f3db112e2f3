Splines = 7
