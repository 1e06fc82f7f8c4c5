// "ISICanRead": the I-can-read page, a strip of letters and the word buttons
// of the chosen letter. So far only its record of the word buttons, which the
// interacting state binds like story-text presenters.
#pragma once
#include "xui/Core/XuiObjectImplBase.h"

#include <vector>

namespace IStage {

class ISMediaText;

class ISICanRead : public XuiObjectImplBase<ISICanRead> {
public:
    static constexpr const char* kClassName = "ISICanRead";
    static constexpr const char* kBaseClassName = "ISPhysicsScene";

    // The word buttons of the chosen letter, in word order.
    std::vector<ISMediaText*> mButtons;
};

}  // namespace IStage
