-- Asteroid rows per level theme: { spacing scale, bounce sound prefix }.
amber = {1.0, "planet_bounce"}
