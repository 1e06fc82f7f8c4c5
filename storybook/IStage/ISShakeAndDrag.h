// "ISShakeAndDrag": the shake-and-drag activity pop-up. It shows the
// question's sentence in a story text in drag-word mode, the shake hint when
// it has appeared, and a check button once every gap holds a word; it counts
// the checks.
#pragma once
#include "DataBase/Curriculum/Curricular_ShakeAndDrag.h"
#include "xui/Core/XuiObjectImplBase.h"

namespace IStage {

class ISMediaText;

class ISShakeAndDrag : public XuiObjectImplBase<ISShakeAndDrag> {
public:
    static constexpr const char* kClassName = "ISShakeAndDrag";
    static constexpr const char* kBaseClassName = "XuiMessageBox";

    // The pop-up open on the popup layer, null when none.
    static ISShakeAndDrag* Current();

    // The check button comes up, and goes down again; each only when the
    // button is not there already (the button's way is played from its
    // start, and a second play would make it jump back first).
    void PopUpButton();
    void PopDownButton();
    // True once the allowed checks are used up.
    bool IsOver() const { return mCheckCount >= mMaxChecks; }
    // Closes the activity pop-up; its shake hint goes at once.
    void PopDownShakeAndDrag();
    // Takes every shake hint off the popup layer at once, without dropping
    // words: a hint belongs to the pop-up that opened it, and a pop-up that
    // goes, or opens a hint of its own, leaves no other hint behind.
    static void DismissHints();

    XUIRESULT OnDestroy() { return XUI_S_OK; }
    XUIRESULT OnWantFocus(int32_t* want, int32_t& handled);
    XUIRESULT OnNotifyPress(_XUIOBJ* source, int32_t& handled);
    XUIRESULT OnTimelineEnd(_XUIOBJ* hObj, int32_t& handled);
    XUIRESULT OnInit(XUIMessageInit* init, int32_t& handled);
    XUIRESULT OnInitResources(XUIMessage* message, int32_t& handled);
    XUIRESULT OnShake(XUIMessageInput* input, int32_t& handled);

    int32_t mCheckCount = 0;
    // True from the check button's way up to its way down.
    bool mButtonUp = false;
    int32_t mMaxChecks = 3;
    // The pop-up's story text; null when its visual has none, and then no
    // story-text call is made.
    ISMediaText* mStoryText = nullptr;
    ShakeAndDragInfo mInfo;
};

}  // namespace IStage
