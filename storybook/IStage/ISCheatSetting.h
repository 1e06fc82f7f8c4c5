// "ISCheatSetting": a settings page for testing. "open" and "closed" switch
// the I-can-read page's debug flag, "one", "two" and "three" set the book's
// reading level; the buttons' looks show the current settings.
#pragma once
#include "Tomora/TomoraTypes.h"
#include "xui/Core/XuiObjectImplBase.h"

namespace IStage {

class ISCheatSetting : public XuiObjectImplBase<ISCheatSetting> {
public:
    static constexpr const char* kClassName = "ISCheatSetting";
    static constexpr const char* kBaseClassName = "ISScene";

    static constexpr uint32_t kShowTimer = 101;

    XUIRESULT OnInitResources(XUIMessage* message, int32_t& handled);
    XUIRESULT OnTimer(XUIMessageTimer* timer, int32_t& handled);
    XUIRESULT OnNotifyPressRelease(_XUIOBJ* source, int32_t& handled);

    void PlayICRDebug(bool on);
    // Levels other than 1 to 3 leave the level buttons as they are.
    void PlayPlayerLevel(Tomora::ELevelId level);

    _XUIOBJ* mOpen = nullptr;
    _XUIOBJ* mClosed = nullptr;
    _XUIOBJ* mOne = nullptr;
    _XUIOBJ* mTwo = nullptr;
    _XUIOBJ* mThree = nullptr;
};

}  // namespace IStage
