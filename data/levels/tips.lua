-- Tips for a level script to run (Execute("levels/tips.lua")): ShowTips shows its tips one after another, each
-- for its seconds, with the "Skip" button, which ends them all.
local skipped = false

function OnTutorialButton()
  skipped = true
  ShowTutorialButton(0)
end

-- tips: { { text, seconds }, ... }; returns when the last one has had its time or the player skipped them.
function ShowTips(tips)
  skipped = false
  ShowTutorialButton(1)
  for _, tip in ipairs(tips) do
    if skipped then
      break
    end
    TutorialMessage(tip[1])
    -- A tick is a hundredth of a second.
    for _ = 1, tip[2] * 100 do
      if skipped then
        break
      end
      Update()
    end
  end
  ShowTutorialButton(0)
end
