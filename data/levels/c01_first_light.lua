-- First Light's script: teaches the launch, the link and the swing with tutorial messages as the player
-- reaches each step.
Linked = false
Stars = 0

function OnAccelToStickPoint()
  if not Linked then
    Linked = true
    TutorialMessage("$$TUT_ORBIT$$Keep holding: the drone swings round the stick point. Let go to fly straight on.")
  end
end

function OnStarCollected()
  Stars = Stars + 1
  if Stars == 1 then
    TutorialMessage("$$TUT_FIRST_STAR$$A star lit up! Light them all to finish the level.")
  end
end

function OnLinkCircle(stickPoint)
  BonusGainMessage("$$TUT_FULL_CIRCLE$$Full circle")
  return 1
end

function LevelScript()
  TutorialMessage("$$TUT_LAUNCH$$Aim with the mouse, then press and release the button to launch the drone.")
  Wait(5)
  if not Linked then
    TutorialMessage("$$TUT_LINK$$Point at a stick point and hold the button to link to it.")
  end
  while true do
    Update()
  end
end
