// "ISListGroup": a vertical list of item controls that shows a fixed number
// of slots and scrolls by one item at a time; items sliding out fade and
// shrink, and with a "Viewport" child they are drawn cut at its rectangle.
#pragma once
#include <vector>

#include "GEBase/Math/TAnimatedInterpolator.h"
#include "xui/Core/XuiObjectImplBase.h"

namespace IStage {

class ISListGroup : public XuiObjectImplBase<ISListGroup> {
public:
    static constexpr const char* kClassName = "ISListGroup";
    static constexpr const char* kBaseClassName = "XuiGroup";

    // Seconds a scroll by one item takes.
    static constexpr float kScrollTime = 0.3f;

    XUIRESULT OnCreate();
    XUIRESULT OnRender(XUIMessageRender* render, int32_t& handled);
    // Hit tests go on to the group base.
    XUIRESULT OnHittest(XUIMessageHittest* hit, int32_t& handled);
    XUIRESULT OnWantFocus(int32_t* want, int32_t& handled);
    XUIRESULT OnInit(XUIMessageInit* init, int32_t& handled);

    // Start a scroll by one item towards the end or the start; 1 when
    // started, 0 when refused (while scrolling, or at that end of the list).
    int GoNext();
    int GoBack();

    _XUIOBJ* m_hViewport = nullptr;
    int m_nCurrentIndex = 0;
    int m_nVisibleCount = 0;
    // The control children other than the viewport, in child order; not owned.
    std::vector<_XUIOBJ*> m_Items;
    tMath::TAnimatedInterpolator<float> m_Track;
    float m_fTrackTime = 0.0f;
    float m_fPitch = 0.0f;
    float m_fFirstSlotY = 0.0f;
    int m_bAnimating = 0;

private:
    int StartScroll(int to);
    // Forgets items and a viewport that are no longer children of the group,
    // so that nothing freed is reached through them.
    void ForgetUnlinked();
    void ScrollStep();
    void DrawItems(XUIMessageRender* render, int first, int count);
};

}  // namespace IStage
