-- The step-by-step game's script, the game's coroutine: it waits for a
-- touch on the first step, then on the second (touches out of turn are let
-- go), swelling each step as it is touched; then it plays a tweet of the
-- book's cues and ends, which ends the game.

-- The touched step once a touch animation named id reports its press
-- through the stage's event queue.
local function waitForTouch(id)
    while true do
        local e = ISEQueue_GetTop()
        if e then
            ISEQueue_Pop()
            if e:getType() == Event_AnimTouch and XuiElementGetId(e:getSender()) == id then
                return e:getSender()
            end
        else
            WaitFrame(0)
        end
    end
end

ISAnim_Play(waitForTouch('Step1'), 'Press')
TracePrint('steps: first')
local swell = ISAnim_Play(waitForTouch('Step2'), 'Press')
local tweet = ISSnd_PlaySequence('Sample_Tweet', ISSND_PACKAGE_TYPE_DEFAULT)
while not IsEventDone(tweet) or not IsEventDone(swell) do
    WaitFrame(0)
end
TracePrint('steps: done')
