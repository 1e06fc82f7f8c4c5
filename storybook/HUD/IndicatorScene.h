// "IndicatorScene": the page-hint button of the compact HUD; it shows the
// hints of the current page that are not done yet.
#pragma once
#include "Tomora/TomoraTypes.h"
#include "xui/Core/XuiObjectImplBase.h"

class IndicatorScene : public XuiObjectImplBase<IndicatorScene> {
public:
    static constexpr const char* kClassName = "IndicatorScene";
    static constexpr const char* kBaseClassName = "XuiScene";

    // A new page: its hints are shown again.
    void EnterNewPage();
    // Marks the first pending hint of that kind done.
    void NotifyIndicatorDone(Tomora::IndicatorType type);
};
