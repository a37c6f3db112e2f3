-- Animations any level may draw: loaded once before the first level and kept for the whole run.
CommonAnimations = {
  "no_data",
  "cursor_arrow",
  "dron",
  "drone_sl",
  "drone_slr",
  "player_debris",
  -- the glow of every lit star
  "p2_glow",
  -- the enraged drone
  "dron_rage",
  -- the space buttons' picture of an open door
  "door/door_trigger_open",
  -- the dialogs drawn over a level: the medal won at its end and the level select's small medals (a lookup
  -- while a level is played would load them late)
  "medal_gold",
  "medal_silver",
  "medal_bronze",
  "medals_small",
}
