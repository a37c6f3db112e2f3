-- The training room's script: the player practises launching, linking and swinging with no clock, no score
-- shown and at a gentler game speed; when the room's three stars are lit (the HUD counts them down) the script
-- holds the drone, ends the level itself, puts the speed back and takes the player back to First Light.
Lit = 0

function OnStarCollected()
  Lit = Lit + 1
end

function OnLinkCircle(stickPoint)
  return 1
end

function LevelScript()
  Lit = 0
  -- No clock here: the goal system stays off until the practice ends, and neither clock nor score shows.
  EnableGoalSystem(0)
  HideUI(HUD_SCORE + HUD_TIMER)
  -- Two steps slower than the player's game speed (0 the slowest, 9 full speed). First Light clears
  -- TrainingSpeed on the way in; a restart of the room keeps the speeds it found.
  if TrainingSpeed == nil then
    PlayerSpeed = GetGameDifficulty()
    TrainingSpeed = math.max(PlayerSpeed - 2, 0)
  end
  SetGameDifficulty(TrainingSpeed)
  TutorialMessage("$$TUT_TRAINING$$Practice: light three stars. Take your time, nothing is timed or scored.")
  while Lit < 3 do
    Update()
  end
  -- The drone brakes to a stop and stays there under the closing message (a stopped drone takes no more
  -- links or launches), so nothing flies or scores behind it.
  StopPlayer()
  -- The level is complete as the script says, with no level-end tables: this room has no scores.
  EndGame()
  SetMessageHeader("Training done")
  ClearButtons()
  AddButton("Back")
  MainMessage("Well flown! The real field is waiting.")
  ClearButtons()
  SetGameDifficulty(PlayerSpeed)
  ChangeLevel("c01_first_light")
end
