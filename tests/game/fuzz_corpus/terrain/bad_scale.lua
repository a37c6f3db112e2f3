amber = {-1, ""}
