// "ActivityHUD": the HUD of an activity, with the time and the counts of
// correct and wrong answers, and the restart and exit buttons. The first
// restart plays its instruction and replays once it has played.
#pragma once
#include "xui/Core/XuiObjectImplBase.h"

class ActivityHUD : public XuiObjectImplBase<ActivityHUD> {
public:
    static constexpr const char* kClassName = "ActivityHUD";
    static constexpr const char* kBaseClassName = "XuiScene";

    static XUIRESULT CreateInstance(_XUIOBJ* hObj, void** instance);

    XUIRESULT OnWantFocus(int32_t* want, int32_t& handled);
    XUIRESULT OnInit(XUIMessageInit* init, int32_t& handled);
    XUIRESULT OnNotifyPress(_XUIOBJ* control, int32_t& handled);
    XUIRESULT OnNotifyPressRelease(_XUIOBJ* control, int32_t& handled);

    void SetCorrectAnswerString(const char* text);
    void SetWrongAnswerString(const char* text);
    void SetTimeString(const char* text);
};
