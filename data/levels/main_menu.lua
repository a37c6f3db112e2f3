-- The scene behind the menus: the drone waits there, so the HUD stays hidden.
function LevelScript()
  HideUI(HUD_SCORE + HUD_TIMER + HUD_RAGE + HUD_MAP + HUD_SHIELD + HUD_HINT + HUD_MESSAGES + HUD_LEVEL_INFO)
  while true do
    Update()
  end
end
