-- Keys and Doors' script: teaches keys at the start, the red door as the drone nears it and the
-- multi-coloured key in the second room; the goal's cheer when the level is done.
Told = {}

function OnTrigger(id)
  if Told[id] then
    return
  end
  Told[id] = true
  if id == 1501 then
    TutorialMessage("$$TUT_DOOR$$Fly into the red door with the red key in tow and the door opens.")
  elseif id == 1502 then
    TutorialMessageEx("$$TUT_MULTI_KEY$$The rainbow key opens any door, and it alone opens the white one.", 0xFFFFFFA0, 6.0, 1.5)
  end
end

function LevelScript()
  TutorialMessage("$$TUT_KEYS$$Keys follow the drone once touched. Each opens the door of its own colour.")
  Wait(8)
  TutorialMessage("$$TUT_BUTTON$$Further on, a space button works the blue door: touch it once to open it.")
  while true do
    Update()
  end
end
