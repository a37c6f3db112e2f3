Lines = {
  { Name = "stoonger_1", Points = { { 0, 200, 0 }, { 0, 100, 0 } } },
  { Name = "stoonger_2", Points = { { 100.5, -20, 0 } } },
  { Name = "stoonger_3", Points = { { 5, 5, 0 }, { 5, 5, 0 } } },
  { Name = "stoonger_4", Points = "none" },
  { Name = "stoonger_5" },
}
