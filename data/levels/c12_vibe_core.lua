-- The Core's script: the level fades in from black with the HUD held back, the boss fight's tips (the player
-- may skip them), and a cheer when the boss is gone and the campaign is complete (the level end itself is the
-- creepers goal's: the game's own end follows the last level of the list).
Execute("levels/tips.lua")

function OnLevelComplete()
  PlaySound("amazing")
  Print("The Core is broken: the campaign is complete\n")
end

function LevelScript()
  -- The campaign's last level always ends with its score and medal, and the ring of lights round the core is
  -- drawn in full even at low detail: it shows where the boss lives.
  SetShowFinalScore(1)
  AlwaysDrawFake3DArrays(1)
  HideUI(HUD_SCORE + HUD_TIMER)
  -- One second from black (alpha 255) to clear.
  for alpha = 255, 0, -5 do
    SetFullscreenFade(alpha)
    Update()
    Update()
  end
  ShowUI(HUD_SCORE + HUD_TIMER + HUD_RAGE + HUD_SHIELD)
  ShowTips({
    { "$$TUT_BOSS$$The boss feeds on lit stars. While it charges, ram it with a berserk drone!", 10 },
    { "$$TUT_BOSS_HITS$$Five hits break it. Touching it unpowered only hurts you.", 10 },
  })
  while true do
    Update()
  end
end
