-- The campaign in play order: level names (files levels/<name>.lev and .ld) or tables
-- { Name = "...", CustomGameplay = true, NoMap = true }. The main menu's level is not part of it.
"level01",
