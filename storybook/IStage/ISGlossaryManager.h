// "ISGlossaryManager": the glossary scene, turned page by page.
#pragma once
#include "xui/Core/XuiObjectImplBase.h"

namespace IStage {

class ISGlossaryManager : public XuiObjectImplBase<ISGlossaryManager> {
public:
    static constexpr const char* kClassName = "ISGlossaryManager";
    static constexpr const char* kBaseClassName = "ISScene";

    // True when a page was turned (backward: not on the first page).
    bool TurnBack();
    bool TurnForward();
};

}  // namespace IStage
