// "ISWordBuildItemOri": a letter tile that page scripts drive, with the sound
// of a hit and the sound played while it is dragged.
#pragma once
#include "xui/Core/XuiObjectImplBase.h"

namespace IStage {

class ISWordBuildItemOri : public XuiObjectImplBase<ISWordBuildItemOri> {
public:
    static constexpr const char* kClassName = "ISWordBuildItemOri";
    static constexpr const char* kBaseClassName = "XuiDragableItem";

    void SetHitSFX(const char* name);
    void SetMoveSFX(const char* name);
};

}  // namespace IStage
