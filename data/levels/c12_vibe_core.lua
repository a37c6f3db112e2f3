-- The Core's script: the boss fight's tips, and a cheer when the boss is gone and the campaign is complete
-- (the level end itself is the creepers goal's: the game's own end follows the last level of the list).
function OnLevelComplete()
  PlaySound("amazing")
  Print("The Core is broken: the campaign is complete\n")
end

function LevelScript()
  ShowUI(HUD_RAGE + HUD_SHIELD)
  TutorialMessage("$$TUT_BOSS$$The boss feeds on lit stars. While it charges, ram it with a berserk drone!")
  Wait(10)
  TutorialMessage("$$TUT_BOSS_HITS$$Five hits break it. Touching it unpowered only hurts you.")
  while true do
    Update()
  end
end
