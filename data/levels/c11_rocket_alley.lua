-- Rocket Alley's script: warns of the stations once, and explains luring when the first rocket is launched
-- at the drone (the first stick point selected after the start is a good moment).
local luringTold = false

function OnStickPointSelect()
  if not luringTold then
    luringTold = true
    TutorialMessage("$$TUT_LURE$$Rockets hit whatever they touch: swing past a station and let the rocket chasing you blow it up.")
  end
end

function LevelScript()
  ShowUI(HUD_SHIELD)
  TutorialMessage("$$TUT_STATIONS$$Rocket stations fire at you when you pass in front of them. Keep moving!")
  while true do
    Update()
  end
end
