// The data of the timeline notification that stage elements bubble to their
// parents (XM_NOTIFY, XN_TIMELINE_STATE_CHANGED), on its own so that an
// element can send it without the scene's declarations.
#pragma once
#include <cstdint>

struct _XUIOBJ;

struct ISTimelineStateChanged {
    _XUIOBJ* hObj;  // the element whose timeline changed
    int32_t state;  // 1 ended, 2 started
};
