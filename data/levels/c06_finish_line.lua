-- Finish Line's script: the goal is the ring on the right; a cheer when the level is complete.
function OnLevelComplete()
  PlaySound("amazing")
  Print("Finish Line complete\n")
end

function LevelScript()
  TutorialMessage("$$TUT_FINISH$$Cross the goal ring on the far right to finish. Stars add to your score.")
  while true do
    Update()
  end
end
