amber = {1.0, "planet_bounce"}
ice = {1.5, "ice_bounce"}
