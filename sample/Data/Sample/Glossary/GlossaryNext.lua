-- The glossary page's next-page command, started by its graph when the page
-- becomes interactive. The glossary turns its own pages first; past its
-- last page the command comes here and opens the letters page, the spread
-- after the glossary's (the reading path does not reach the glossary, so
-- it cannot say where the book goes on). It ends once the reader has left.
if GlossaryNextWaiting then
    return
end
GlossaryNextWaiting = true
local glossary = ISCore_GetSpreadIndex()
Tomora_AddScriptDelegateTag(ESTN_Delegate_Next_Page)
while ISCore_GetSpreadIndex() == glossary do
    local e = ISEQueue_GetTop()
    if e and e:getType() == 12 then
        ISEQueue_Pop()
        Tomora_RemoveScriptDelegateTag(ESTN_Delegate_Next_Page)
        if Tomora_MarkDestinationPage(glossary + 1, 1) then
            TracePrint('Sample: glossary goes on to the letters page')
            Tomora_GotoNextPage_Dest()
        end
        break
    end
    WaitFrame(0)
end
Tomora_RemoveScriptDelegateTag(ESTN_Delegate_Next_Page)
GlossaryNextWaiting = false
