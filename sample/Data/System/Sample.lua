-- A coroutine script: waits by frames and by time, then says how long it ran.

TracePrint("Sample: waiting 3 frames")
WaitFrame(3)
TracePrint("Sample: waiting 100 ms")
WaitTime(100)
TracePrint("Sample: finished after %d ms", GetRunTime())
