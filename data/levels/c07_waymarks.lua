-- Waymarks' script: explains the hint lines at the start and the bonus line once the first star is lit, and
-- cheers the first line combo's full circle.
Stars = 0

function OnStarCollected()
  Stars = Stars + 1
  if Stars == 2 then
    TutorialMessage("$$TUT_BONUS_LINE$$The row of lights round the lowest stick point is a bonus line: touch them one after another.")
  end
end

function LevelScript()
  TutorialMessage("$$TUT_HINT_LINES$$Waymarks show a good way between stick points: fly through them in order for a combo.")
  while true do
    Update()
  end
end
