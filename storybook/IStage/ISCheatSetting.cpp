/*
 * Connects five buttons to two settings, the reading page's debug flag and the engine's reading
 * level. OnInitResources looks the buttons up and starts a timer, whose first tick plays the looks
 * for the current settings. After that a released button changes its setting and replays the
 * looks, so the handles must be found before either step.
 */
#include "IStage/ISCheatSetting.h"

#include <cstring>

#include "IStage/ISICanRead.h"
#include "Tomora/QzEngine.h"
#include "xui/Class/XuiButtonClass.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Core/XuiTimer.h"

using namespace Xui;

namespace IStage {

namespace {

const char sOpen[] = "open";
const char sClosed[] = "closed";
const char sOne[] = "one";
const char sTwo[] = "two";
const char sThree[] = "three";
const char sVisualSelect[] = "Select";
const char sVisualEndSelect[] = "EndSelect";
const char sVisualKillSelect[] = "KillSelect";
const char sVisualEndKillSelect[] = "EndKillSelect";

const int32_t kShowDelayMs = 100;

void Select(_XUIOBJ* button) { XuiControlPlayVisualRange(button, sVisualSelect, nullptr, sVisualEndSelect); }

void Deselect(_XUIOBJ* button) { XuiControlPlayVisualRange(button, sVisualKillSelect, nullptr, sVisualEndKillSelect); }

}  // namespace

XUIRESULT ISCheatSetting::OnInitResources(XUIMessage*, int32_t&)
{
    _XUIOBJ* self = XuiGetOuter(m_hObj);
    // The search yields the button-class part; its outer object is what the visuals are played on
    // later.
    auto button = [self](const char* id) { return XuiGetOuter(XuiFindChild(self, id, XuiButton::s_hClass)); };
    mOpen = button(sOpen);
    mClosed = button(sClosed);
    mOne = button(sOne);
    mTwo = button(sTwo);
    mThree = button(sThree);
    XuiSetTimer(m_hObj, kShowTimer, kShowDelayMs);
    return XUI_S_OK;
}

XUIRESULT ISCheatSetting::OnTimer(XUIMessageTimer* timer, int32_t&)
{
    if (!timer || timer->nId != kShowTimer)
        return XUI_S_OK;
    PlayICRDebug(ICR_IsDebug());
    PlayPlayerLevel(Tomora::QzEngine::instance().getReadLevel());
    // Killing the timer here makes it a one-shot: the looks are set from the stored settings once.
    XuiKillTimer(m_hObj, kShowTimer);
    return XUI_S_OK;
}

XUIRESULT ISCheatSetting::OnNotifyPressRelease(_XUIOBJ* source, int32_t&)
{
    // Buttons are told apart by id, not by handle, and a source without an id is ignored.
    const char* id = XuiObjectId(source);
    if (!id)
        return XUI_S_OK;
    if (std::strcmp(id, sOpen) == 0 || std::strcmp(id, sClosed) == 0) {
        const bool on = std::strcmp(id, sOpen) == 0;
        ICR_SetDebug(on);
        PlayICRDebug(on);
        return XUI_S_OK;
    }
    const char* const levels[] = {sOne, sTwo, sThree};
    for (int i = 0; i < 3; ++i) {
        if (std::strcmp(id, levels[i]) != 0)
            continue;
        // The array order must match the level order: "two" is index 1 and gives ELI_Level1 + 1.
        const Tomora::ELevelId level = static_cast<Tomora::ELevelId>(Tomora::ELI_Level1 + i);
        Tomora::QzEngine::instance().storeReadLevel(level);
        PlayPlayerLevel(level);
    }
    return XUI_S_OK;
}

void ISCheatSetting::PlayICRDebug(bool on)
{
    if (on) {
        Select(mOpen);
        Deselect(mClosed);
    } else {
        Deselect(mOpen);
        Select(mClosed);
    }
}

void ISCheatSetting::PlayPlayerLevel(Tomora::ELevelId level)
{
    _XUIOBJ* const buttons[] = {mOne, mTwo, mThree};
    // This must precede the lookup, because the level becomes an array index below. Level 2 gives
    // index 1, which selects mTwo and deselects mOne and mThree.
    if (level < Tomora::ELI_Level1 || level > Tomora::ELI_Level3)
        return;
    Select(buttons[level - Tomora::ELI_Level1]);
    for (int i = 0; i < 3; ++i)
        if (i != level - Tomora::ELI_Level1)
            Deselect(buttons[i]);
}

}  // namespace IStage
