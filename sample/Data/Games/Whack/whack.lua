-- The whack-a-mole game's script, the game's coroutine. The moles come up
-- one at a time, in turn, and stay up until they are hit; a touch on a mole
-- that is up (a touch animation's press, through the stage's event queue)
-- is a hit: the mole is knocked back into its hole and the HUD lights one
-- more pip. A tone sounds as a mole comes up and as it is hit, and the exit
-- cross's press plays the closing step of the book's boxes. After five
-- hits, or 30 s of play, it says how many hits there were and ends, which
-- ends the game.

local hud = ISCore_CurrentScene(NavID_MiniGame_HUD)
local moles = {}

-- The game's scene comes up behind the loading page: the moles are there
-- once it is the current scene of its layer.
local function findMoles()
    local game = ISCore_CurrentScene(NavID_MiniGame)
    for i = 1, 3 do
        moles[i] = XuiFindChild(game, 'Mole' .. i)
    end
    return XuiHandleIsValid(moles[1])
end
while not findMoles() do
    WaitFrame(0)
end

local hits = 0
local up = nil
local turn = 0
local nextUp = GetRunTime() + 500
while hits < 5 and GetRunTime() < 30000 do
    if not up and GetRunTime() >= nextUp then
        turn = turn % 3 + 1
        up = 'Mole' .. turn
        ISAnim_Play(moles[turn], 'Up')
        ISSnd_PlaySequence('Whack_Up', ISSND_PACKAGE_TYPE_DEFAULT)
    end
    local e = ISEQueue_GetTop()
    while e do
        ISEQueue_Pop()
        if e:getType() == Event_AnimTouch and up and XuiElementGetId(e:getSender()) == up then
            hits = hits + 1
            ISAnim_Play(e:getSender(), 'Hit')
            ISSnd_PlaySequence('Whack_Hit', ISSND_PACKAGE_TYPE_DEFAULT)
            XuiElementSetShow(XuiFindChild(hud, 'Hit' .. hits), true)
            up = nil
            nextUp = GetRunTime() + 500
        elseif e:getType() == Event_NotifyPress and XuiElementGetId(e:getSender()) == 'Exit' then
            -- The exit cross's press reaches the script like any other: it
            -- closes the game with the boxes' closing step.
            ISSnd_PlaySequence('UI_HUD_Icon_RedX_RedX', ISSND_PACKAGE_TYPE_UI)
        end
        e = ISEQueue_GetTop()
    end
    WaitFrame(0)
end
-- The last pip stays lit a moment before the game goes.
WaitTime(1000)
TracePrint('whack: hits %d', hits)
