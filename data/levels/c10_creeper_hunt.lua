-- Creeper Hunt's script: the drone must be powered to destroy creepers, so the tips point at the berserk
-- power-ups first and at the mines next; the rage bar shows how long the power lasts.
-- The last creeper down ends the level; the drone brakes where it is rather than flying on behind the
-- level-end tables.
function OnLevelComplete()
  StopPlayer()
  PlaySound("amazing")
end

function LevelScript()
  ShowUI(HUD_RAGE + HUD_SHIELD)
  TutorialMessage("$$TUT_CREEPERS$$Creepers only die to a powered drone: grab a berserk power-up, then ram them.")
  Wait(8)
  TutorialMessage("$$TUT_MINES$$Mines wake when something comes near and blow up on touch. The stars behind them are worth the risk.")
  while true do
    Update()
  end
end
