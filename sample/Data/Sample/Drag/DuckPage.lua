-- The drag page's script, started by the page's touch-and-respond graph when
-- the page becomes interactive. It runs as a script of its own beside the
-- graph (every new touch restarts the graph) and ends once the reader has
-- left the page.
--
-- A released duck walks back home; it walks with "WalkLeft"/"WalkRight" and
-- settles with "StopLeft"/"StopRight". The scene's timeline fades the bounce
-- in. A press on "GoButton" walks the duck to the pond; when it is there the
-- move's number is printed.
if DuckWalking then
    return
end
DuckWalking = true
Lua_SetReleaseDragAction('Duck', DragRelease_MoveBack)
Lua_SetMoveAnimation('Duck', 'WalkLeft', 'WalkRight')
Lua_SetMoveToNormalAnimation('Duck', 'StopLeft', 'StopRight')
ISSpread_TimelinePlay(ISCore_GetSpread())
local spread = ISCore_GetSpreadIndex()
local page = ISCore_GetPageId()
local move = nil
while ISCore_GetSpreadIndex() == spread and ISCore_GetPageId() == page do
    local e = ISEQueue_GetTop()
    if e and e:getType() == Event_NotifyPress then
        ISEQueue_Pop()
        if XuiElementGetId(e:getSender()) == 'GoButton' and not move then
            move = Lua_MoveToWithSpeed_('Duck', 208, 170, 0, 80)
        end
    elseif e and e:getType() == Event_NotifyPressRelease then
        ISEQueue_Pop()
    end
    if move and IsEventDone(move) then
        TracePrint('MoveEnd %d', move:getNumber())
        move = nil
    end
    WaitFrame(0)
end
DuckWalking = nil
