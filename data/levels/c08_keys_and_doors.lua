-- Keys and Doors' script: teaches keys, doors, the multi-coloured key and the button one after another, and
-- praises the first star taken on the way.
Stars = 0

function OnStarCollected()
  Stars = Stars + 1
  if Stars == 1 then
    BonusGainMessage("$$TUT_DETOUR_STAR$$Worth the detour")
  end
end

function LevelScript()
  TutorialMessage("$$TUT_KEYS$$Keys follow the drone once touched. Each opens the door of its own colour.")
  Wait(7)
  TutorialMessage("$$TUT_DOOR$$Fly into the red door with the red key in tow and the door opens.")
  Wait(7)
  TutorialMessageEx("$$TUT_MULTI_KEY$$The rainbow key opens any door, and it alone opens the white one.", 0xFFFFFFA0, 6.0, 1.5)
  Wait(7)
  TutorialMessage("$$TUT_BUTTON$$Further on, a space button works the blue door: touch it once to open it.")
  while true do
    Update()
  end
end
