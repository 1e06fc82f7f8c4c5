// What the owner of a motion track hears from it: the track's animation
// changes and its key-frame events.
#pragma once

#include "GE2D/Map/RealTimeCurveMovement.h"

class IMotionEvent {
public:
    virtual bool HandleMotionEvent(eMotionEvent event, const char* text) = 0;
    // The animation index to start (the key frame's id minus one).
    virtual bool HandleMotionAnimation(int animation) = 0;

protected:
    ~IMotionEvent() = default;
};
