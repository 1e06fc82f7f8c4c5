-- The jungle rush's script, the game's coroutine: the runner runs on its
-- own and jumps at a touch; every star it takes is counted onto the HUD's
-- "Score" label, and the game (and with it the script) ends after 20 s. A
-- tone greets the game, each star and its end; the games' tune loops under
-- them while the game runs.

items = 0
ISSnd_PlaySequence('Game_Start', ISSND_PACKAGE_TYPE_DEFAULT)
local music = ISSnd_PlaySequenceMusic('Game_Music', ISSND_PACKAGE_TYPE_DEFAULT)

-- Called by the jungle world for every star taken: the star's two level
-- numbers and its place on the screen.
function JungleWorld_XGM_GotItem_Handler(kind, value, at)
    items = items + 1
    ISSnd_PlaySequence('Game_Star', ISSND_PACKAGE_TYPE_DEFAULT)
    TracePrint(string.format('jungle: item %d', items))
    local hud = ISCore_CurrentScene(7)
    local score = hud and XuiFindChild(hud, 'Score')
    if score then
        XuiControlSetText(score, tostring(items))
    end
end

while GetRunTime() < 20000 do
    WaitFrame(0)
end
ISSnd_StopSequenceByInstId(music, 0)
ISSnd_PlaySequence('Game_End', ISSND_PACKAGE_TYPE_DEFAULT)
