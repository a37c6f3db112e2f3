-- Ramp Rider's script: names each kind of wall as it comes, and warns once when the drone crosses the
-- trigger line above the burning floor.
Warned = false

function OnTrigger(id)
  if not Warned then
    Warned = true
    TutorialMessageEx("$$TUT_KILLER$$The red floor burns: keep away from it!", 0xFFFF6060, 6.0, 1.5)
  end
end

function LevelScript()
  TutorialMessage("$$TUT_RAMPS$$Glowing ramps throw the drone back at full speed.")
  Wait(6)
  TutorialMessage("$$TUT_SLIDE$$Touch a slide wall at a shallow angle to glide along it faster.")
  while true do
    Update()
  end
end
