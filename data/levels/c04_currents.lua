-- Currents' script: explains push fields and speed strips, and logs the game speed the level runs at.
function OnAfterLoad()
  Print("Currents at game speed " .. GetGameDifficulty() .. "\n")
end

function LevelScript()
  TutorialMessage("$$TUT_PUSH$$Push fields bend the drone's path the way their sparks flow.")
  Wait(6)
  TutorialMessage("$$TUT_SPEED$$Fly over a speed strip in its direction for a burst of speed.")
  while true do
    Update()
  end
end
