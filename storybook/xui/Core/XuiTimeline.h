// Timelines of UI elements: a clock in frames of 1/60 s, named frames that
// carry play, stop and goto commands, and one subtimeline of key frames per
// animated child, whose values are written into the child's properties as the
// clock advances.
#pragma once

#include <cstdint>

#include "xui/Core/XuiObject.h"
#include "xui/Core/XuiProperty.h"

struct XUIObjectData;

// Milliseconds per frame, as the frame-to-time conversions use it.
constexpr float XUI_FRAME_MS = 16.666668f;

// Run states of the control block; a pause keeps the state in the upper 16
// bits and sets XUI_TIMELINE_PAUSED.
enum : int32_t {
    XUI_TIMELINE_RUNNING = 0,
    XUI_TIMELINE_STOPPED = 1,
    XUI_TIMELINE_START_PENDING = 2,
    XUI_TIMELINE_PAUSED = 0x10,
};

// Settle states: stopped with its end handled, started with its start handled.
enum : int32_t {
    XUI_TIMELINE_SETTLED = 1,
    XUI_TIMELINE_STARTED = 2,
};

// Interpolation toward the next key frame; any other value is linear.
enum : uint32_t {
    XUI_INTERPOLATE_HOLD = 1,
    XUI_INTERPOLATE_EASE = 2,
};

// Commands of named frames.
enum : uint32_t {
    XUI_NAMEDFRAME_PLAY = 0,  // a plain label
    XUI_NAMEDFRAME_STOP = 1,
    XUI_NAMEDFRAME_GOTO = 2,
    XUI_NAMEDFRAME_GOTOANDPLAY = 3,
    XUI_NAMEDFRAME_GOTOANDSTOP = 4,
};

// Flags of property definitions read by the key frames.
constexpr uint32_t XUI_ELEMENT_PROPF_NOINTERPOLATE = 0x8;
constexpr uint32_t XUI_ELEMENT_PROPF_NOREPEAT = 0x20;

struct XUITimelineCtl {
    int32_t nRunState;
    int32_t nStartFrame;          // where a loop goes back to
    int32_t nEndFrame;            // -1 none
    int32_t bLoop;
    int32_t nStartNotifyFrame;    // -1 once announced or when not notifying
    int32_t nEndNotifyFrame;      // -1 when no end announcement is due
};

void XUITimelineCtl_Construct(XUITimelineCtl* ctl);
void XUITimelineCtl_Reset(XUITimelineCtl* ctl);

struct XUINamedFrame {
    const char* szName;
    int32_t nFrame;
    uint32_t nCommand;
    int32_t nTargetFrame;  // of a goto command, -1 none
};

void XUINamedFrame_Construct(XUINamedFrame* frame);

struct XUIKeyFrame {
    int32_t nFrame;
    uint32_t nInterpolation;
    float fEase1X, fEase1Y;  // Bezier control points of the eased curve
    float fEase2X, fEase2Y;
    XUIElementPropVal* pValues;  // one per track, or null when pooled
    uint16_t* pPoolIndices;      // one per track into the scene's value pool
};

// Count zeroed key frames in one array: with an out pointer, with count x
// tracks empty values (returned through it); without, with pool indices all
// unset (0xFFFF). Null for a count of 0.
XUIKeyFrame* XUIKeyFrame_AllocArray(uint32_t count, uint32_t tracks, XUIElementPropVal** values);
void XUIKeyFrame_DeleteArray(XUIKeyFrame* keyFrames, uint32_t count, uint32_t tracks);
void XUIKeyFrame_Construct(XUIKeyFrame* keyFrame);
void XUIKeyFrame_Destruct(XUIKeyFrame* keyFrame);
void XUIKeyFrame_SetPropVals(XUIKeyFrame* keyFrame, XUIElementPropVal* values);

// The property a track writes: the property object of the class part that
// defines it and that part's definition.
struct XUITimelinePropBinding {
    IXUIPropObj* pPropObj;
    const XUIElementPropDef* pDef;
    uint32_t dwIndex;
};

struct XUISubtimeline {
    XUITimelineCtl ctl;  // keeps notification frames but announces nothing
    _XUIOBJ* hTarget;
    uint32_t nKeyFrames;
    XUIKeyFrame* pKeyFrames;  // in ascending frame order
    int32_t nLastFrame;
    int32_t nSettleState;
    int32_t nInitialOffset;  // initial frame minus start frame
    int32_t nTime;           // milliseconds
    uint32_t nTracks;
    XUITimelinePropBinding* pTracks;
    int32_t bShared;  // key frames belong to the scene data
    uint32_t reserved;
    XUIObjectData* pRootData;

    // The track's value at the key frame, or null when it has none.
    const XUIElementPropVal* GetKeyFrameValue(const XUIKeyFrame* keyFrame, uint32_t track) const;
};

void XUISubtimeline_Construct(XUISubtimeline* sub);
void XUISubtimeline_Destruct(XUISubtimeline* sub);
void XUISubtimeline_Play(XUISubtimeline* sub, int32_t start, int32_t initial, int32_t end, int32_t loop,
                         int32_t notify);
void XUISubtimeline_Run(XUISubtimeline* sub, int32_t ms);
void XUISubtimeline_GotoFrame(XUISubtimeline* sub, int32_t frame);
int32_t XUISubtimeline_GetAnimLength(XUISubtimeline* sub);
int XUISubtimeline_IsStopped(const XUISubtimeline* sub);
void XUISubtimeline_Reset(XUISubtimeline* sub);
XUIRESULT XUISubtimeline_NotifyOwner(XUISubtimeline* sub, uint32_t message);
// A copy in frame order, replacing one at the same frame; null when shared.
XUIKeyFrame* XUISubtimeline_InsertKeyFrame(XUISubtimeline* sub, const XUIKeyFrame* keyFrame);
void XUISubtimeline_Detach(XUISubtimeline* sub);
void XUISubtimeline_SetKeyFrames(XUISubtimeline* sub, XUIKeyFrame* keyFrames, uint32_t count);
void XUISubtimeline_Clear(XUISubtimeline* sub);

struct XUITimeline {
    _XUIOBJ* hOwner;
    XUITimelineCtl ctl;
    uint32_t nSubtimelines;
    XUISubtimeline* pSubtimelines;
    XUINamedFrame* pNamedFrames;  // in ascending frame order
    uint32_t nNamedFrames;
    int32_t bShared;  // named frames belong to the scene data
    XUIObjectData* pSourceData;
    int32_t nAnimLength;
    int32_t nSettleState;
    int32_t nInitialOffset;
    int32_t nNextNamedFrame;  // index, -1 none
    int32_t bStopAtNext;      // the next named frame reached acts as a stop
    int32_t bPlayThrough;     // a stop at the next named frame is passed over
    int32_t nTime;            // milliseconds
    void* pValuePool;

    const XUINamedFrame* FindNamedFrame(const char* name);
    int IsStopped();
    void GotoFrame(int32_t frame);
    XUIRESULT Play(int32_t start, int32_t initial, int32_t end, int32_t loop, int32_t notify);
    XUIRESULT Stop();
    int32_t GetAnimLength();
};

void XUITimeline_Construct(XUITimeline* timeline);
void XUITimeline_Destruct(XUITimeline* timeline);
XUIRESULT XUITimeline_Play(XUITimeline* timeline, int32_t start, int32_t initial, int32_t end, int32_t loop,
                           int32_t notify);
XUIRESULT XUITimeline_Stop(XUITimeline* timeline);
void XUITimeline_GotoFrame(XUITimeline* timeline, int32_t frame);
void XUITimeline_Run(XUITimeline* timeline, int32_t ms);
// Stopped and settled; no timeline (a script's nil or destroyed one) runs
// nothing. Inline: the clock's passes ask it of every running timeline.
inline int XUITimeline_IsStopped(const XUITimeline* timeline)
{
    return !timeline ||
           (timeline->ctl.nRunState == XUI_TIMELINE_STOPPED && timeline->nSettleState == XUI_TIMELINE_SETTLED);
}
int XUITimeline_IsPaused(const XUITimeline* timeline);
int XUITimeline_IsPlaying(const XUITimeline* timeline);
int32_t XUITimeline_GetAnimLength(const XUITimeline* timeline);
void XUITimeline_UpdateAnimLength(XUITimeline* timeline);
const XUINamedFrame* XUITimeline_FindNamedFrame(const XUITimeline* timeline, const char* name);
const XUINamedFrame* XUITimeline_FindNamedFrame(const XUITimeline* timeline, unsigned frame);
const XUINamedFrame* XUITimeline_FindNextNamedFrame(const XUITimeline* timeline, int32_t index, uint32_t command);
int32_t XUITimeline_FindNextNamedFrameAtTime(const XUITimeline* timeline, int32_t index, int32_t frame);
XUIRESULT XUITimeline_NotifyOwner(XUITimeline* timeline, uint32_t message);
// Not supported: XUI_E_FAIL.
XUIRESULT XUITimeline_SetSubtimeline(XUITimeline* timeline, uint32_t index, XUISubtimeline* sub);
void XUITimeline_SetTimelines(XUITimeline* timeline, XUISubtimeline* subs, uint32_t count);
void XUITimeline_Clear(XUITimeline* timeline);
void XUITimeline_ClearTimelines(XUITimeline* timeline);

// The frame of a time in milliseconds (t x 0.06, rounded to nearest even).
int32_t XuiTimeToFrame(int32_t ms);
// The milliseconds of a frame (integer part of frame x 16.666668), held to
// +-2^30 (12 days) so that a time plus a step stays in 32 bits.
int32_t XuiFrameToTime(int32_t frame);

namespace Xui {
// Steps 1 to 3 of a subtimeline step without writing properties; 1 while
// the frame is below the end frame, 0 once the end was reached.
int XUISubtimeline_PreRun(XUISubtimeline* sub, int32_t ms, int32_t* previous, int32_t* frame);
void XUIApplyKeyFrame(_XUIOBJ* target, XUISubtimeline* sub, uint32_t index, int all);
void XUIInterpolateKeyFrame(_XUIOBJ* target, XUISubtimeline* sub, int32_t frame, uint32_t a, uint32_t b);
}  // namespace Xui

// Element-level timeline control; handles are the elements' handles.
XUIRESULT XuiElementGetTimeline(_XUIOBJ* hObj, XUITimeline** timeline);
// The element owns the timeline; its previous one is destroyed.
XUIRESULT XuiElementSetTimeline(_XUIOBJ* hObj, XUITimeline* timeline);
XUIRESULT XuiElementSetSubtimeline(_XUIOBJ* hObj, XUISubtimeline* sub, uint32_t index);
XUIRESULT XuiElementFindNamedFrame(_XUIOBJ* hObj, const char* name, int32_t* frame);
XUIRESULT XuiElementDisallowRecursiveTimelineControl(_XUIOBJ* hObj, int32_t value);
XUIRESULT XuiElementPlayTimeline(_XUIOBJ* hObj, int32_t start, int32_t initial, int32_t end, int32_t loop,
                                 int32_t recursive);
XUIRESULT XuiElementStopTimeline(_XUIOBJ* hObj, int32_t recursive);
XUIRESULT XuiElementGotoTimeline(_XUIOBJ* hObj, int32_t frame, int32_t recursive);
// Stops without announcing any end.
XUIRESULT XuiElementStopTimeline_(_XUIOBJ* hObj, int32_t recursive);

namespace Xui {
XUIRESULT XuiElementPlayTimelineB(_XUIOBJ* hObj, const char* from, const char* to, int32_t loop, int32_t recursive);
XUIRESULT XuiElementPlayToNamedFrame(_XUIOBJ* hObj, const char* name, int32_t loop, int32_t recursive);
}  // namespace Xui
