-- The spread's answers to presses on either of its pages, started by each
-- page's touch-and-respond graph when the page becomes interactive. It runs
-- as a script of its own beside the graphs: every new touch restarts a
-- graph, which would end a script of the graph at the first touch. It ends
-- once the reader has left the spread.
--
-- A press on the star plays the effect "Sparkle" over it and prints the
-- effect's id; "Ask" asks the yes/no question when its press ends, which
-- the spread's scene reports as a release of its own once the button's
-- press has played. A press is answered on the page it was made on, or not
-- at all: a release from elsewhere (the HUD's arrows, the menu) or a page
-- turned in between drops it. It takes every event off the queue, so that
-- one it does not answer (the ball's or the bird's touch) holds no press
-- behind it.
if Spread1Answering then
    return
end
Spread1Answering = true
-- The page's other graphs start in the same pass as this script: its first
-- answer (a question box) waits a frame, so that they register the page's
-- words before anything covers the page.
WaitFrame(0)
-- The id of the element pressed last on this spread's scene, and the page
-- it was pressed on.
local last, lastPage = nil, nil
while ISCore_GetSpreadIndex() == 0 do
    if ISCore_GetPageId() ~= lastPage then
        last = nil
    end
    local e = ISEQueue_GetTop()
    while e do
        ISEQueue_Pop()
        local t = e:getType()
        local sender = e:getSender()
        local id = sender and XuiElementGetId(sender)
        if t == Event_NotifyPress then
            last, lastPage = id, ISCore_GetPageId()
            if id == 'Star' then
                TracePrint('Sparkle %d', Comm_PlayAnimationOnControl('Sparkle', sender))
            end
        elseif t == Event_NotifyPressRelease then
            if last == 'Ask' and id == 'Spread1' and lastPage == ISCore_GetPageId() then
                TracePrint('Sample: Page%d ask', ISCore_GetPageId())
                ISUI_MessageBox_YesNo(0, 1)
            end
            last = nil
        end
        e = ISEQueue_GetTop()
    end
    WaitFrame(0)
end
Spread1Answering = nil
