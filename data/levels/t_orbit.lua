-- The orbit test level's script: writes every trigger contact and every full turn round a stick point to the
-- log, where runs of the level are checked; every turn is accepted, so the stick point lights up.
function OnTrigger(id)
  Print("OnTrigger " .. id .. "\n")
end

function OnLinkCircle(stickPoint)
  Print("OnLinkCircle " .. stickPoint .. "\n")
  return 1
end

function LevelScript()
  while true do
    Update()
  end
end
