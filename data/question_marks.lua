-- The question marks' messages by text id: Text, and a picture (Img) or an animation (Ani; Frame picks one
-- frame, without it the animation runs back and forth).
Enraged = {
  Text = "$$QM_ENRAGED$$Rage! Your drone glows red: for a few seconds it is faster and smashes through enemies.",
  Ani = "drone_slr",
},
FirstTimeDoor = {
  Text = "$$QM_FIRST_TIME_DOOR$$A door! Find the key or the button of the same colour to open it.",
  Img = "qm_door",
},
HintLines = {
  Text = "$$QM_HINT_LINES$$Waymarks! Fly through them in order, each from its pointed side, for a line combo.",
  Ani = "waymark",
  Frame = 24,
},
BonusLines = {
  Text = "$$QM_BONUS_LINES$$A bonus line! Touch its lights one after another, quickly, and each next to the last, for a bonus.",
  Ani = "waymark",
},
SpaceButtons = {
  Text = "$$QM_SPACE_BUTTONS$$A space button! Touch it to open its door, touch it again to close it.",
  Ani = "door/door_trigger_col",
},
