-- The script of every level that names none: no messages or rules of its own, one pass a tick.
function LevelScript()
  while true do
    Update()
  end
end
