-- Start-up script of the title: run once when the script manager starts;
-- Initialize is called right after this file has run.

function Initialize()
    TracePrint("ScriptApi: Initialize")
    TracePrint("ScriptApi: book %s", ISCore_GetBookName())
    -- Starts as a coroutine script at the end of the next script frame.
    RunFile("Data/System/Sample.lua")
end
