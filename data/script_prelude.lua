-- Runs before every level script in the one level-script state, which is never reset: the events and the
-- coroutine of the previous level's script are cleared so that they cannot fire in this level.
LevelScript = nil
OnAfterLoad = nil
OnLevelComplete = nil
OnTutorialButton = nil
OnStarCollected = nil
OnPuzzleComplete = nil
OnStickPointSelect = nil
OnAccelToStickPoint = nil
OnEndAccelToStickPoint = nil
OnTrigger = nil
OnLinkCircle = nil

-- The HUD parts that ShowUI and HideUI switch on and off (bits of the board's HUD mask).
HUD_SCORE = 0x001
HUD_TIMER = 0x002
HUD_RAGE = 0x004
HUD_MAP = 0x010
HUD_SHIELD = 0x020
HUD_HINT = 0x040
HUD_MESSAGES = 0x080
HUD_LEVEL_INFO = 0x100
