/*
 * Turns a control's text into a running script. A property change, or Init when the text came
 * before the base path, leads to RunScript, which empties the control's bank, picks quoted source
 * or a file, starts one thread and sets the timer. Each tick then steps the bank by the core's
 * frame delta. The handlers share that bank from OnCreate to OnDestroy.
 */
#include "IStage/ISScriptContainer.h"

#include <string>

#include "GEBase/File.h"
#include "GEBase/trace.h"
#include "IStage/ISCastTo.h"
#include "IStage/ISCore.h"
#include "ScriptManager/ScriptApi.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Core/XuiTimer.h"

using namespace Xui;

namespace IStage {

namespace {

// Compiled scripts step every 10 ms, sources every frame, quoted source
// every 100 ms.
const int32_t kCompiledPeriod = 10;
const int32_t kSourcePeriod = 0;
const int32_t kStringPeriod = 100;

// The control's current text as its outer object answers it.
const char* CurrentText(_XUIOBJ* handle)
{
    XUIMessageSourceText record = {nullptr};
    XuiSendMessageData(XuiGetOuter(handle), XM_GET_SOURCE_DATA_TEXT, &record, sizeof(record));
    return record.szText;
}


}  // namespace

void ISScriptContainer_TextChanged(const char*, _XUIOBJ* handle)
{
    const char* text = CurrentText(handle);
    if (ISScriptContainer* container = ISCastTo<ISScriptContainer>(handle))
        container->RunScript(text);
}

// Does nothing when the handle yields no element; setting the same hook again changes nothing, so
// both OnCreate and OnInit can call it.
void ISScriptContainer::InstallHook()
{
    if (XuiElement* element = XuiElementFromHandle(m_hObj))
        element->m_pfnPropertyChanged = &ISScriptContainer_TextChanged;
}

XUIRESULT ISScriptContainer::OnCreate()
{
    m_pBank = crim::cmCreateBank();
    m_hObj->renderDelegate.Bind<ISScriptContainer, &ISScriptContainer::OnRender>(this);
    InstallHook();
    return XUI_S_OK;
}

XUIRESULT ISScriptContainer::OnRender(XUIMessageRender*, int32_t& handled)
{
    handled = 1;
    return XUI_S_OK;
}

XUIRESULT ISScriptContainer::OnHittest(XUIMessageHittest*, int32_t& handled)
{
    handled = 1;
    return XUI_S_OK;
}

XUIRESULT ISScriptContainer::OnDestroy()
{
    // The timer goes before the bank, so that no later tick steps a destroyed bank.
    XuiKillTimer(XuiGetOuter(m_hObj), kTimer);
    m_nTimerPeriod = -1;
    crim::_CMBank* bank = m_pBank;
    // Cleared before the destruction, so that code reached from it finds null instead of a
    // half-destroyed bank.
    m_pBank = nullptr;
    crim::cmDestroyBank(bank);
    return XUI_S_OK;
}

XUIRESULT ISScriptContainer::OnInit(XUIMessageInit*, int32_t&)
{
    InstallHook();
    if (m_bWaitingForBasePath) {
        m_bWaitingForBasePath = 0;
        // The text is read afresh, so the latest value runs; RunScript sets the flag again if
        // there is still no base path.
        RunScript(CurrentText(m_hObj));
    }
    return XUI_S_OK;
}

XUIRESULT ISScriptContainer::OnTimer(XUIMessageTimer*, int32_t& handled)
{
    handled = 1;
    crim::cmRunScript(m_pBank, ISCore_GetFrameDeltaTime());
    return XUI_S_OK;
}

int ISScriptContainer::RunScript(const char* text)
{
    _XUIOBJ* outer = XuiGetOuter(m_hObj);
    // Stopping comes before the text is checked, so an empty or rejected text still ends the
    // previous script.
    crim::cmCloseAll(m_pBank);
    XuiKillTimer(outer, kTimer);
    m_nTimerPeriod = -1;
    m_bWaitingForBasePath = 0;
    if (!text || !text[0] || !m_pBank)
        return 1;

    auto start = [&](const char* what, bool file, int32_t period) {
        crim::_CMScript* script = crim::cmCreateThread();
        if (file)
            crim::cmRunFile(what, nullptr, script, m_pBank, crim::cmOnError, crim::cmOnError, nullptr);
        else
            crim::cmRunString(what, nullptr, script, m_pBank, crim::cmOnError, crim::cmOnError, nullptr);
        XuiSetTimer(outer, kTimer, period);
        m_nTimerPeriod = period;
    };

    const std::string value = text;
    if (value[0] == '"') {
        // A lone quote has size 1 and is refused; "a()" with its quotes has 5 characters, and
        // substr(1, 3) passes on a().
        if (value.size() < 2 || value.back() != '"') {
            TRACE_ALWAYS("Script string illegal format!\n");
            return 1;
        }
        start(value.substr(1, value.size() - 2).c_str(), false, kStringPeriod);
        return 1;
    }

    const char* base = XuiBubbleBasePath(outer, nullptr);
    if (!base || !base[0]) {
        m_bWaitingForBasePath = 1;
        return 1;
    }
    std::string name = value;
    // Backslashes are turned first, so that the folder test below sees them: sub\a.lua becomes
    // sub/a.lua, while a.lua becomes Scripts/a.lua.
    for (char& c : name) {
        if (c == '\\')
            c = '/';
    }
    if (name.find('/') == std::string::npos)
        name = "Scripts/" + name;
    // The name comes from a scene or a script: it stays inside the scene's
    // folder.
    if (File::climbsOutOfFolder(name)) {
        TRACE_ALWAYS("ISScriptContainer: the script name %s leaves the scene's folder; nothing runs\n", name.c_str());
        return 1;
    }
    // Joined without a separator, so the base path must end with its own.
    const std::string full = std::string(base) + name;
    const std::string compiled = full + "c";
    if (File::isFileExist(compiled.c_str()))
        start(compiled.c_str(), true, kCompiledPeriod);
    else if (File::isFileExist(full.c_str()))
        start(full.c_str(), true, kSourcePeriod);
    else
        TRACE_ALWAYS("Script File %s not found!\n", full.c_str());
    return 1;
}

}  // namespace IStage
