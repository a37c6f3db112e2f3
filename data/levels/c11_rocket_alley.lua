-- Rocket Alley's script: warns of the stations at the start, and explains luring at the third stick point
-- the player selects, when the first rockets are on the way and the warning has been read; the alley freezes
-- at the level end.
local selects = 0

function OnStickPointSelect()
  selects = selects + 1
  if selects == 3 then
    TutorialMessage("$$TUT_LURE$$Rockets hit whatever they touch: swing past a station and let the rocket chasing you blow it up.")
  end
end

-- The alley stands still once the level is complete: rockets still in flight would go on bursting behind the
-- level-end tables. The tables' last button sets the game going again.
function OnLevelComplete()
  StopGame()
end

function LevelScript()
  ShowUI(HUD_SHIELD)
  TutorialMessage("$$TUT_STATIONS$$Rocket stations fire at you when you pass in front of them. Keep moving!")
  while true do
    Update()
  end
end
