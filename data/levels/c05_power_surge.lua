-- Power Surge's script: the drone starts hurt, so the health packs matter; each power-up is explained by
-- the tips, and the rage bar is shown for the berserk bonus.
function LevelScript()
  ShowUI(HUD_RAGE + HUD_SHIELD)
  TutorialMessage("$$TUT_HEALTH$$Your shield is low: green health packs repair it.")
  Wait(6)
  TutorialMessage("$$TUT_POWERUPS$$Magnet pulls stars in, berserk smashes through everything, invisibility hides you.")
  if IsHelpShown() == 0 then
    Print("Power Surge: the help was not shown yet\n")
  end
  while true do
    Update()
  end
end
