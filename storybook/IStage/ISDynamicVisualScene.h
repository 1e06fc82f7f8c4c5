// "ISDynamicVisualScene": the scene of the effects shown over the book; it
// keeps a bank of effects made from visuals, each under an instance id.
#pragma once
#include "xui/Core/XuiObjectImplBase.h"

namespace IStage {

class ISDynamicVisualScene : public XuiObjectImplBase<ISDynamicVisualScene> {
public:
    static constexpr const char* kClassName = "ISDynamicVisualScene";
    static constexpr const char* kBaseClassName = "XuiScene";

    // Makes an effect from the visual under parent; its instance id.
    int CreateSFX(const char* visual, _XUIOBJ* parent, const char* prefix);
    // The effect of that id, or null.
    _XUIOBJ* FindHandleFrom(int id);
    // 0, or 0x80004005 when no effect has that id.
    XUIRESULT DestroySFX(int id);
};

}  // namespace IStage
