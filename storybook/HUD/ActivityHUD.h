// "ActivityHUD": the HUD of an activity, with the time and the counts of
// correct and wrong answers.
#pragma once
#include "xui/Core/XuiObjectImplBase.h"

class ActivityHUD : public XuiObjectImplBase<ActivityHUD> {
public:
    static constexpr const char* kClassName = "ActivityHUD";
    static constexpr const char* kBaseClassName = "XuiScene";

    void SetCorrectAnswerString(const char* text);
    void SetWrongAnswerString(const char* text);
    void SetTimeString(const char* text);
};
