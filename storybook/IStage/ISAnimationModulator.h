// "ISAnimationModulator": an invisible driver that lays the motion of its
// visual's first child (the carrier), weighted by its own opacity, over the
// local modifier of a sibling named by "TargetName".
#pragma once
#include <string>

#include "xui/Core/XuiObjectImplBase.h"

struct XUIElementPropVal;

namespace IStage {

class ISAnimationModulator : public XuiObjectImplBase<ISAnimationModulator> {
public:
    static constexpr const char* kClassName = "ISAnimationModulator";
    static constexpr const char* kBaseClassName = "XuiControl";

    // "TargetName".
    static const XUIElementPropDef* _GetPropDef(uint32_t* count);

    // An empty name clears the target; otherwise, when the name changed or
    // force is set, the target becomes the parent's child of that id.
    void SetTargetPath(const char* name, int force);
    // The target while it is still the parent's child of that id, else null.
    _XUIOBJ* Target();

    XUIRESULT OnCreate();
    // The render delegate: one modulation step; draws nothing.
    XUIRESULT OnRender(XUIMessageRender* render, int32_t& handled);
    XUIRESULT OnHittest(XUIMessageHittest* hit, int32_t& handled);
    XUIRESULT OnWantFocus(int32_t* want, int32_t& handled);
    XUIRESULT OnInitResources(XUIMessage* message, int32_t& handled);
    XUIRESULT OnPlayVisual(XUIMessagePlayVisual* play, int32_t& handled);

    // Only compared, never followed, until Target() has found it among the
    // parent's live children: the target may be destroyed before the
    // modulator.
    _XUIOBJ* m_hTarget = nullptr;
    std::string m_TargetName;

private:
    void Modulate();
};

XUIRESULT ISAnimod_SetTargetPath(uint32_t id, void* instance, const XUIElementPropVal* value);

}  // namespace IStage
