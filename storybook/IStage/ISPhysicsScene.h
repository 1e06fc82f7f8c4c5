// "ISPhysicsScene": a page scene that owns a physics world; the elements in
// it that are physics controls get bodies. So far it is a plain page scene.
#pragma once
#include "xui/Core/XuiObjectImplBase.h"

namespace IStage {

class ISPhysicsScene : public XuiObjectImplBase<ISPhysicsScene> {
public:
    static constexpr const char* kClassName = "ISPhysicsScene";
    static constexpr const char* kBaseClassName = "ISScene";
};

}  // namespace IStage
