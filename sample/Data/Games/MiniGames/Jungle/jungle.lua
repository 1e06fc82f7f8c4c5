-- The jungle rush's script, the game's coroutine: the runner runs on its
-- own and jumps at a touch; every star it takes is counted onto the HUD's
-- "Score" label, and the game (and with it the script) ends after 20 s.

items = 0

-- Called by the jungle world for every star taken: the star's two level
-- numbers and its place on the screen.
function JungleWorld_XGM_GotItem_Handler(kind, value, at)
    items = items + 1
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
