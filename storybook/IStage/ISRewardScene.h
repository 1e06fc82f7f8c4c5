// "ISRewardScene": the badge page. A wide page of badges that a finger pans
// sideways through its camera "ISCamera1"; each badge shows locked or at the
// rank reached, and a tap plays its touch animation and its narration.
#pragma once
#include <string>

#include "xui/Core/XuiObjectImplBase.h"

namespace Xui {
class XuiElement;
}

namespace IStage {

class ISRewardScene : public XuiObjectImplBase<ISRewardScene> {
public:
    static constexpr const char* kClassName = "ISRewardScene";
    static constexpr const char* kBaseClassName = "ISScene";

    static XUIRESULT CreateInstance(_XUIOBJ* hObj, void** instance)
    {
        return CreateTaggedInstance(hObj, instance, "IStage/ISRewardScene.h");
    }

    XUIRESULT OnCreate();
    XUIRESULT OnRender(XUIMessageRender* render, int32_t& handled);
    XUIRESULT OnDestroy();
    XUIRESULT OnNotifyPress(_XUIOBJ* source, int32_t& handled);
    XUIRESULT OnNotifyPressRelease(_XUIOBJ* source, int32_t& handled);
    XUIRESULT OnInit(XUIMessageInit* init, int32_t& handled);
    XUIRESULT OnTransitionEnd(XUIMessageTransition* transition, int32_t& handled);
    XUIRESULT OnTimer(XUIMessageTimer* timer, int32_t& handled);
    XUIRESULT OnInitResources(XUIMessage* message, int32_t& handled);

    // Reads the badge settings of the book and hides the pictures of each
    // badge that must not show: the locked one of an unlocked badge, the
    // ranks not reached.
    void CheckBadgeState();
    // Hides the first descendant with that id; the hide's result, 0 when
    // there is none.
    XUIRESULT HideChildControl(const char* id);
    // Plays "Normal0" on each badge unlocked but not yet announced and marks
    // it announced.
    void PlayFirstUnlockVFX();

    // The narration name of badge n by the format, into name (size bytes).
    // A format that is not one integer conversion and plain text is refused
    // with a trace and gives an empty name; so does a name that does not fit.
    static void FormatBadgeName(const std::string& format, int n, char* name, size_t size);

    // Found again on every tick, so that a camera gone from the page is
    // never used.
    Xui::XuiElement* mCamera = nullptr;
    int mDragging = 0;
    int mLastX = 0;
    int BadgesCount = 0;
    int mMoved = 0;
    unsigned mSoundInstance = unsigned(-1);
    std::string LockedSeqFmt;
    std::string UnlockedSeqFmt;

private:
    // The camera element, or null.
    Xui::XuiElement* FindCamera();
    // Notify with the code from the page scene part up, as the page scene
    // would have had it.
    XUIRESULT BubbleFromBase(uint32_t code, _XUIOBJ* source);
};

}  // namespace IStage
