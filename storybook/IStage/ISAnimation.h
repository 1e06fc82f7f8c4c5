// "ISAnimation": a control that plays one named range of its visual, once or
// looping; setting "AnimationName" switches the animation at once.
#pragma once
#include <string>

#include "xui/Core/XuiObjectImplBase.h"

struct XUIElementPropVal;

namespace IStage {

class ISAnimation : public XuiObjectImplBase<ISAnimation> {
public:
    static constexpr const char* kClassName = "ISAnimation";
    static constexpr const char* kBaseClassName = "XuiControl";

    // "AnimationName", "Loop".
    static const XUIElementPropDef* _GetPropDef(uint32_t* count);

    // Plays the range of that name unless it is the one playing already.
    void SetAnimationName(const char* name);

    XUIRESULT OnCreate();
    XUIRESULT OnWantFocus(int32_t* want, int32_t& handled);
    XUIRESULT OnTimelineEnd(_XUIOBJ* source, int32_t& handled);
    XUIRESULT OnTimelineStart(_XUIOBJ* source, int32_t& handled);
    XUIRESULT OnInitResources(XUIMessage* message, int32_t& handled);
    XUIRESULT OnPlayVisual(XUIMessagePlayVisual* play, int32_t& handled);

    int m_bPlaying = 0;
    int32_t m_bLoop = 1;
    std::string m_AnimationName;

private:
    void PlayRange();
};

XUIRESULT ISAnimation_GetAnimationName(uint32_t id, void* instance, XUIElementPropVal* value);
XUIRESULT ISAnimation_SetAnimationName(uint32_t id, void* instance, const XUIElementPropVal* value);

}  // namespace IStage
