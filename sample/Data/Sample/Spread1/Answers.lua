-- The spread's answers to presses on either of its pages, started by each
-- page's touch-and-respond graph when the page becomes interactive. It runs
-- as a script of its own beside the graphs: every new touch restarts a
-- graph, which would end a script of the graph at the first touch. It ends
-- once the reader has left the spread.
--
-- A press on the star plays the effect "Sparkle" over it and prints the
-- effect's id; the release that follows a press on "Ask" asks the yes/no
-- question (other releases, such as the ball's or the menu's, are left
-- alone).
if Spread1Answering then
    return
end
Spread1Answering = true
local last = nil
while ISCore_GetSpreadIndex() == 0 do
    local e = ISEQueue_GetTop()
    local t = e and e:getType()
    if t == Event_NotifyPress or t == Event_NotifyPressRelease then
        ISEQueue_Pop()
        local id = XuiElementGetId(e:getSender())
        if t == Event_NotifyPress then
            last = id
            if id == 'Star' then
                TracePrint('Sparkle %d', Comm_PlayAnimationOnControl('Sparkle', e:getSender()))
            end
        else
            if last == 'Ask' then
                TracePrint('Sample: Page%d ask', ISCore_GetPageId())
                ISUI_MessageBox_YesNo(0, 1)
            end
            last = nil
        end
    end
    WaitFrame(0)
end
Spread1Answering = nil
