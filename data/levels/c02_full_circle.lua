-- Full Circle's script: every full turn round a stick point lights it up and chimes; the first release and
-- the first change of stick point get a tip.
Circles = 0
Released = false
Selected = 0

function OnLinkCircle(stickPoint)
  Circles = Circles + 1
  PlaySound("good")
  BonusGainMessage("$$TUT_FULL_CIRCLE$$Full circle")
  return 1
end

function OnStickPointSelect()
  Selected = Selected + 1
  if Selected == 3 then
    TutorialMessage("$$TUT_SELECT$$The ring shows the stick point you will link to: the one nearest the pointer.")
  end
end

function OnEndAccelToStickPoint()
  if not Released then
    Released = true
    TutorialMessage("$$TUT_RELEASE$$Let go when the dotted line points at a star.")
  end
end

function LevelScript()
  TutorialMessage("$$TUT_CIRCLE$$Swing all the way round a stick point to light it up.")
  while true do
    Update()
  end
end
