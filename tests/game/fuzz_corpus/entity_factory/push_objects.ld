-- Push fields and speed strips, well formed and odd: no direction, no or a broken radius, coincident or
-- missing points, points that are no tables, far-away places.
Spheres = {
  { Name = "push_field_a", Radius = 80, Transform = { 0, 1, 0, -1, 0, 0, 0, 0, 1, 100, 0, 0 } },
  { Name = "push_field_b", Radius = 0, Transform = { 0, 0, 0, 0, 0, 0, 0, 0, 0, 200, 0, 0 } },
  { Name = "push_field_c", Radius = -3 },
  { Name = "push_field_d", Radius = 0/0, Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 1e30, -1e30, 0 } },
  { Name = "push_field_e", Radius = "wide", Transform = "here" },
  { Name = "start_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0 } },
},
Lines = {
  { Name = "speedup_a", Points = { {100, 500, 0}, {200, 600, 0} } },
  { Name = "speedup_b", Points = { {300, 500, 0}, {300, 500, 0} } },
  { Name = "speedup_c", Points = { {400, 500, 0} } },
  { Name = "speedup_d", Points = { "up", 7 } },
  { Name = "speedup_e", Points = { {1e30, 0, 0}, {0/0, 1, 0} } },
  { Name = "speedup_f" },
},
