-- The controls page's answers to presses, started by the page's
-- touch-and-respond graph once the page is interactive; it runs beside the
-- graph (a new touch restarts the graph) and ends when the reader leaves
-- the spread. "Next" and "Back" scroll the list by one item, each shown only
-- where the list can go its way; a press on the straight slider is printed.
-- An item pressed in the list's window is chosen: its yellow frame shows,
-- and that of the item chosen before hides. The items outside the window
-- still take touches where the viewport cuts them away: those are let be.
if ControlsAnswering then
    return
end
ControlsAnswering = true
local spread = ISCore_GetSpreadIndex()
local page = ISCore_GetSpread()
local list = ISCore_FindObject('List', page, XuiFindClass('ISListGroup'))
local up = ISCore_FindObject('Back', page, XuiFindClass('XuiButton'))
local down = ISCore_FindObject('Next', page, XuiFindClass('XuiButton'))
-- Frames the item of that id alone.
local function choose(id)
    for i = 1, 5 do
        local item = ISCore_FindObject('Item' .. i, list, XuiFindClass('XuiButton'))
        local frame = item and ISCore_FindObject('Chosen', item, XuiFindClass('XuiImage'))
        if frame then
            XuiElementSetShow(frame, 'Item' .. i == id)
        end
    end
end
-- The list shows three of its five items: it starts at the first and goes
-- down to the third at most.
local first, last = 0, 2
local at = first
local function showArrows()
    XuiElementSetShow(up, at > first)
    XuiElementSetShow(down, at < last)
end
showArrows()
while ISCore_GetSpreadIndex() == spread do
    local e = ISEQueue_GetTop()
    local t = e and e:getType()
    if t == Event_NotifyPress or t == Event_NotifyPressRelease then
        ISEQueue_Pop()
        if t == Event_NotifyPress then
            local id = XuiElementGetId(e:getSender())
            local item = id and tonumber(id:match('^Item(%d)$'))
            if item then
                if item > at and item <= at + 3 then
                    choose(id)
                end
            elseif id == 'Next' and ISElement_ExecuteCommand(list, 'GoNext') ~= 0 then
                at = at + 1
            elseif id == 'Back' and ISElement_ExecuteCommand(list, 'GoBack') ~= 0 then
                at = at - 1
            elseif id == 'Slider' then
                TracePrint('Slider pressed')
            end
            showArrows()
        end
    end
    WaitFrame(0)
end
ControlsAnswering = nil
