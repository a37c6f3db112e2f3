-- The Emblem's script: says what the pieces are for, and cheers when the emblem is whole.
function OnPuzzleComplete()
  PlaySound("amazing")
  TutorialMessage("$$TUT_PUZZLE_DONE$$The emblem is whole again!")
end

function LevelScript()
  TutorialMessage("$$TUT_PUZZLE$$Collect the three pieces of the emblem, then bring them to its frame on the right.")
  Wait(7)
  TutorialMessage("$$TUT_PUZZLE_TAIL$$Pieces ride behind the drone; near the frame they fly to their places.")
  while true do
    Update()
  end
end
