-- A coroutine script: its first run comes with the first stage frame, once
-- the book engine has started the sound and the sound-cue packages. It clicks,
-- rings the bell (an achievement of the sample book), then waits by frames
-- and by time and says how long it ran.

local click = ISSnd_PlaySequence("UI_Click", ISSND_PACKAGE_TYPE_UI)
if click:getType() == Event_SeqEnd then
    TracePrint("Sample: click playing")
end
ISCore_PlayInteractable("Bell", "Ring")

TracePrint("Sample: waiting 3 frames")
WaitFrame(3)
TracePrint("Sample: waiting 100 ms")
WaitTime(100)
TracePrint("Sample: finished after %d ms", GetRunTime())
