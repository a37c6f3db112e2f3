-- Animations every level uses: loaded once before the first level and kept for the whole run.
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
}
