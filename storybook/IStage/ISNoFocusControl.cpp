/*
 * Turns focus down when asked and, once its own timeline ends, bubbles a record with its outer
 * object as sender, so that parents can react.
 */
#include "IStage/ISNoFocusControl.h"

#include "IStage/ISTimelineStateChanged.h"
#include "xui/Core/XuiMessage.h"

namespace IStage {

XUIRESULT ISNoFocusControl::OnWantFocus(int32_t* want, int32_t& handled)
{
    handled = 1;
    if (want)
        *want = 0;
    return XUI_S_OK;
}

XUIRESULT ISNoFocusControl::OnTimelineEnd(_XUIOBJ*, int32_t& handled)
{
    handled = 1;
    _XUIOBJ* outer = XuiGetOuter(m_hObj);
    ISTimelineStateChanged record = {outer, 1};
    return XuiBubbleNotify(outer, XN_TIMELINE_STATE_CHANGED, outer, sizeof(record), &record);
}

}  // namespace IStage
