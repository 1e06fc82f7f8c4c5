-- The controls page's answers to presses, started by the page's
-- touch-and-respond graph once the page is interactive; it runs beside the
-- graph (a new touch restarts the graph) and ends when the reader leaves
-- the spread. "Next" and "Back" scroll the list by one item; a press on the
-- straight slider is printed.
if ControlsAnswering then
    return
end
ControlsAnswering = true
local spread = ISCore_GetSpreadIndex()
local list = ISCore_FindObject('List', ISCore_GetSpread(), XuiFindClass('ISListGroup'))
while ISCore_GetSpreadIndex() == spread do
    local e = ISEQueue_GetTop()
    local t = e and e:getType()
    if t == Event_NotifyPress or t == Event_NotifyPressRelease then
        ISEQueue_Pop()
        if t == Event_NotifyPress then
            local id = XuiElementGetId(e:getSender())
            if id == 'Next' then
                ISElement_ExecuteCommand(list, 'GoNext')
            elseif id == 'Back' then
                ISElement_ExecuteCommand(list, 'GoBack')
            elseif id == 'Slider' then
                TracePrint('Slider pressed')
            end
        end
    end
    WaitFrame(0)
end
ControlsAnswering = nil
