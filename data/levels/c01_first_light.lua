-- First Light's script: a greeting that offers the flight, a demonstration of the launch or the training room;
-- then tutorial messages teach the launch, the link and the swing as the player reaches each step.
Linked = false
LinkTaught = false
Stars = 0
-- While the script flies the launch for the player, the drone's links and stars are the demonstration's: its
-- own instructions stay up, and the player's first link and star are still to come.
Demonstrating = false

function OnAccelToStickPoint()
  if not Linked and not Demonstrating then
    Linked = true
    TutorialMessage("$$TUT_ORBIT$$Keep holding: the drone swings round the stick point. Let go to fly straight on.")
  end
end

-- A stick point comes into reach (the drone flies: on the launcher none is chosen) and the player has not
-- linked yet: the next step is the link.
function OnStickPointSelect()
  if not Linked and not LinkTaught and not Demonstrating then
    LinkTaught = true
    TutorialMessage("$$TUT_LINK$$Point at a stick point and hold the button to link to it.")
  end
end

function OnStarCollected()
  if Demonstrating then
    return
  end
  Stars = Stars + 1
  if Stars == 1 then
    TutorialMessage("$$TUT_FIRST_STAR$$A star lit up! Light them all to finish the level.")
  end
end

function OnLinkCircle(stickPoint)
  BonusGainMessage("$$TUT_FULL_CIRCLE$$Full circle")
  return 1
end

-- Holds the script for the ticks given (a tick is a hundredth of a second).
local function Ticks(count)
  for _ = 1, count do
    Update()
  end
end

-- The script flies the drone as a player would, with the pointer shown as pressed, held and let go, and the
-- player's own pointer ignored meanwhile. Board pixels: (400, 300) is the middle of the view, where the
-- camera holds the drone at the launcher; the first stick point lies to the right.
local function DemonstrateLaunch()
  -- The player's pointer, stick-point choice and thrust are the script's meanwhile, and the camera stays on
  -- the drone.
  EnableMouseInput(0)
  EnableSPSelection(0)
  EnableAccel(0)
  SetCamPos(0)
  Demonstrating = true
  TutorialMessage("$$TUT_DEMO_AIM$$Watch: aim to the right with the mouse...")
  for x = 400, 640, 8 do
    MoveMouse(x, 300)
    ShowReplayCursor(3)
    Update()
  end
  Ticks(60)
  TutorialMessage("$$TUT_DEMO_LAUNCH$$...press the button and let go: the drone launches.")
  MouseDown(1)
  ShowReplayCursor(1)
  Ticks(20)
  ShowReplayCursor(2)
  Ticks(40)
  MouseDown(0)
  ShowReplayCursor(3)
  Ticks(70)
  TutorialMessage("$$TUT_DEMO_LINK$$Hold the button near a stick point to swing round it.")
  MouseDown(1)
  ShowReplayCursor(2)
  Ticks(250)
  MouseDown(0)
  ShowReplayCursor(3)
  Ticks(120)
  ShowReplayCursor(0)
  EnableAccel(1)
  EnableSPSelection(1)
  EnableMouseInput(1)
  Demonstrating = false
end

-- The greeting (a message has room for two short buttons); returns once the player has chosen to fly here.
local function Greet()
  -- The level clock does not run while the player reads.
  EnableGoalSystem(0)
  SetMessageHeader("Welcome, pilot")
  ClearButtons()
  AddButton("Fly")
  AddButton("Learn")
  local choice = MainMessage("Light every star of this field with your drone. Fly now, or learn the ropes first.")
  if choice == 1 then
    SetMessageHeader("Learn to fly")
    ClearButtons()
    AddButton("Watch")
    AddButton("Train")
    choice = 1 + MainMessage("Watch the launch flown for you, or practise in the training room, where nothing "
      .. "is timed or scored.")
  end
  ClearButtons()
  EnableGoalSystem(1)
  if choice == 1 then
    DemonstrateLaunch()
    -- The demonstration flew the drone: the level starts over for the player, without the greeting.
    DemonstrationDone = true
    RestartLevel()
  elseif choice == 2 then
    -- The training room takes its speed from the player's as it is now.
    TrainingSpeed = nil
    ChangeLevel("c00_training")
    -- First Light ends here: the script may run a tick or two more while the room loads, and nothing of
    -- the flight (the controls a new pilot is shown) may come up over the room. The controls wait for the
    -- pilot's first flight here.
    while true do
      Update()
    end
  end
end

function LevelScript()
  -- The first pass runs while the level loads: dialogs wait for the first tick.
  Update()
  if DemonstrationDone then
    DemonstrationDone = false
  else
    Greet()
  end
  -- A new pilot sees the controls once.
  if IsHelpShown() == 0 then
    ShowGameHelp()
  end
  -- The launcher's own hint tells how to launch (the HUD shows it to a new pilot at once) until the drone
  -- flies; the link is taught once it has (OnStickPointSelect).
  while true do
    Update()
  end
end
