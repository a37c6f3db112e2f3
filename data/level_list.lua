-- The campaign in play order: level names (files levels/<name>.lev and .ld) or tables
-- { Name = "...", CustomGameplay = true, NoMap = true }. The main menu's level is not part of it.
"c01_first_light",
"c02_full_circle",
"c03_ramp_rider",
"c04_currents",
"c05_power_surge",
"c06_finish_line",
"c07_waymarks",
"c08_keys_and_doors",
"c09_emblem",
"c10_creeper_hunt",
"c11_rocket_alley",
"c12_vibe_core",
