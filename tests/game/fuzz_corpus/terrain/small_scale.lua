amber = {0.0625}
