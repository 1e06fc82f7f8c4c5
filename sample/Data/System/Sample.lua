-- A coroutine script: its first run comes with the first stage frame, once
-- the book engine has started the sound and the sound-cue packages. It clicks,
-- then waits by frames and by time and says how long it ran. (The bell badge
-- is the child's to earn, on Page3.)

local click = ISSnd_PlaySequence("UI_Click", ISSND_PACKAGE_TYPE_UI)
if click:getType() == Event_SeqEnd then
    TracePrint("Sample: click playing")
end

TracePrint("Sample: waiting 3 frames")
WaitFrame(3)
TracePrint("Sample: waiting 100 ms")
WaitTime(100)
TracePrint("Sample: finished after %d ms", GetRunTime())
