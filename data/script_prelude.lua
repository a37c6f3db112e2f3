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
