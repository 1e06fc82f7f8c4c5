/*
 * Plays key frame animations on UI elements. A timeline belongs to one element and owns
 * subtimelines, each of which writes a set of property tracks to one target. XUITimeline_Play sets
 * the range, places everything at the initial frame and hands the timeline to the animation list;
 * XUITimeline_Run then moves it on by milliseconds, acts on named frames and steps the
 * subtimelines. Positions are kept as times and converted to frames for comparison. Each
 * subtimeline has its own run state, so it can end before its timeline does. The element functions
 * at the end apply these operations to an element or its whole subtree.
 */
#include "xui/Core/XuiTimeline.h"

#include <cstring>
#include <new>

#include "GEBase/LiveObjects.h"
#include "GEBase/Math/FloatHack.h"
#include "GEBase/Math/tQuaternion.h"
#include "GEBase/trace.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Class/XuiVisualClass.h"
#include "xui/Core/XUIObjectData.h"
#include "xui/Core/XuiAlloc.h"
#include "xui/Core/XuiAnim.h"
#include "xui/Core/XuiNameTable.h"

using Xui::XuiElement;

namespace {

// Marks a track without a pooled value. GetKeyFrameValue has no special test for it and relies on
// its range check, which rejects this index as long as the pool holds no more than 65535 values.
constexpr uint16_t kUnsetPoolIndex = 0xFFFF;

int32_t Clamp(int32_t value, int32_t low, int32_t high)
{
    return value < low ? low : value > high ? high : value;
}

// The change bit a key frame's track marks, by the shared name pointer.
uint32_t ChangeBitOf(const XUIElementPropDef* def)
{
    // The shared names are looked up once, on the first call. Comparing pointers afterwards is
    // enough only because property definitions take their names from the same table; an equal text
    // at another address would not match.
    static const char* const position = Xui::XuiSharedPropName("Position");
    static const char* const scale = Xui::XuiSharedPropName("Scale");
    static const char* const rotation = Xui::XuiSharedPropName("Rotation");
    static const char* const pivot = Xui::XuiSharedPropName("Pivot");
    const char* name = def->szPropName;
    if (name == position)
        return Xui::XUI_XFORM_POSITION;
    if (name == scale)
        return Xui::XUI_XFORM_SCALE;
    if (name == rotation)
        return Xui::XUI_XFORM_ROTATION;
    if (name == pivot)
        return Xui::XUI_XFORM_PIVOT;
    return 0;
}

// A "Show" track set to false ends the key frame's work for this step.
bool HidesTarget(const XUIElementPropDef* def, const XUIElementPropVal* value)
{
    static const char* const show = Xui::XuiSharedPropName("Show");
    // The value's first word is read as the flag, so this is meaningful only after the name has
    // matched.
    return def->szPropName == show && value->words[0] == 0;
}

void FinishKeyFrame(_XUIOBJ* target, uint32_t bits)
{
    // A target that is not an element needs no notice. For an element the commit notice goes out
    // even when no transform bit was collected, since other properties may have changed.
    XuiElement* element = Xui::XuiElementFromHandle(target);
    if (!element)
        return;
    if (bits)
        element->SetTransfromInfoChangeBits(bits);
    element->PropertiesCommitPerFrameNotify();
}

float Lerp(float a, float b, float t)
{
    // From 10 to 20 at t = 0.25 this gives 12.5. The factor is not limited to 0 to 1: easing can
    // push it outside, and the result then goes beyond a or b.
    return a + (b - a) * t;
}

// Colours and vectors are runs of floats, interpolated channel by channel.
void LerpChannels(float* out, const float* a, const float* b, int count, float t)
{
    for (int i = 0; i < count; ++i)
        out[i] = Lerp(a[i], b[i], t);
}

// The interpolated value written straight into the property's storage.
void WriteInterpolated(void* storage, uint32_t type, const XUIElementPropVal* a, const XUIElementPropVal* b, float t)
{
    // Writes past the property's setter, so the element learns of the change only through
    // FinishKeyFrame. The caller must have made sure that both values and the property have this
    // same type.
    switch (type) {
    case XUI_EPT_FLOAT:
        *static_cast<float*>(storage) = Lerp(a->floatVal, b->floatVal, t);
        break;
    case XUI_EPT_COLOR:
        // The address of the first channel stands for all of them, so the colour's four floats
        // must lie next to each other, as must the vector's three.
        LerpChannels(static_cast<float*>(storage), &a->colorVal.r, &b->colorVal.r, 4, t);
        break;
    case XUI_EPT_VECTOR:
        LerpChannels(static_cast<float*>(storage), &a->vecVal.x, &b->vecVal.x, 3, t);
        break;
    case XUI_EPT_QUATERNION: {
        XUIQuaternion* q = static_cast<XUIQuaternion*>(storage);
        // Equal rotations are copied as they are, which saves the slerp and keeps the value exact.
        if (memcmp(&a->quatVal, &b->quatVal, sizeof(XUIQuaternion)) == 0) {
            *q = a->quatVal;
            break;
        }
        tMath::tVector<float, 4> qa(a->quatVal.x, a->quatVal.y, a->quatVal.z, a->quatVal.w);
        tMath::tVector<float, 4> qb(b->quatVal.x, b->quatVal.y, b->quatVal.z, b->quatVal.w);
        tMath::tVector<float, 4> r = tMath::tQuaternionSlerp(qa, qb, t);
        *q = XUIQuaternion{r.x, r.y, r.z, r.w};
        break;
    }
    default:
        break;
    }
}

bool Interpolable(uint32_t type)
{
    // Must agree with the cases of WriteInterpolated: a type listed here but not handled there
    // would leave its property unwritten.
    return type == XUI_EPT_FLOAT || type == XUI_EPT_COLOR || type == XUI_EPT_VECTOR || type == XUI_EPT_QUATERNION;
}

// Binary search: the last key frame whose frame is below f, 0 when none.
uint32_t KeyBelow(const XUISubtimeline* sub, int32_t f)
{
    // Needs key frames in ascending order. With keys at 0, 10 and 20, frame 15 ends with lo = 2
    // and returns 1. Frame 10 returns 0, since the key must lie strictly below, so callers have to
    // check the next key for an exact hit.
    uint32_t lo = 0, hi = sub->nKeyFrames;
    while (lo < hi) {
        uint32_t mid = (lo + hi) / 2;
        if (sub->pKeyFrames[mid].nFrame < f)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo ? lo - 1 : 0;
}

// Positions the subtimeline at frame f. A key frame hit exactly is applied
// ("all" decides whether tracks skipped on repeated frames are written);
// between two key frames the values are interpolated.
void Position(XUISubtimeline* sub, int32_t f, bool all)
{
    // The time is stored before the test for key frames, so a subtimeline without any still has a
    // position.
    sub->nTime = XuiFrameToTime(f);
    if (!sub->nKeyFrames || !sub->pKeyFrames)
        return;
    // With keys at 0, 10 and 20: frame 0 hits key 0 as lo, frame 10 hits key 1 as hi, frame 15 is
    // interpolated between keys 1 and 2, and frame 25 has no key above it and takes key 2.
    uint32_t lo = KeyBelow(sub, f);
    uint32_t hi = lo + 1;
    if (sub->pKeyFrames[lo].nFrame == f)
        Xui::XUIApplyKeyFrame(sub->hTarget, sub, lo, all);
    else if (hi < sub->nKeyFrames && sub->pKeyFrames[hi].nFrame == f)
        Xui::XUIApplyKeyFrame(sub->hTarget, sub, hi, all);
    else if (hi < sub->nKeyFrames)
        Xui::XUIInterpolateKeyFrame(sub->hTarget, sub, f, lo, hi);
    else
        // Before a single key frame, or past the last one: its values hold.
        Xui::XUIApplyKeyFrame(sub->hTarget, sub, lo, all);
}

// The message, with the element's handle as its data, to the element.
XUIRESULT SendOwnHandle(_XUIOBJ* element, uint32_t id)
{
    // The data is the address of this function's own parameter, so a receiver must copy the handle
    // and not keep the pointer.
    return XuiSendMessageData(XuiGetOuter(element), id, &element, sizeof(element));
}

int32_t Min(int32_t a, int32_t b)
{
    return a < b ? a : b;
}

// Steps 1 to 3 of a subtimeline step; false when the step ends at once.
bool BeginStep(XUISubtimeline* sub, int32_t ms, int32_t& previous, int32_t& frame)
{
    XUITimelineCtl& ctl = sub->ctl;
    // A stopped subtimeline gets one more step, in which it is marked settled; the step after that
    // ends here. A pending one starts running with this same step, so no time is lost at the
    // start.
    if (ctl.nRunState == XUI_TIMELINE_STOPPED) {
        if (sub->nSettleState == XUI_TIMELINE_SETTLED)
            return false;
        sub->nSettleState = XUI_TIMELINE_SETTLED;
    } else if (ctl.nRunState == XUI_TIMELINE_START_PENDING) {
        ctl.nRunState = XUI_TIMELINE_RUNNING;
        sub->nSettleState = XUI_TIMELINE_STARTED;
    }
    // Both frames are returned so that the caller can tell whether the step reached a new frame or
    // stayed on the old one.
    previous = XuiTimeToFrame(sub->nTime);
    sub->nTime += ms;
    frame = XuiTimeToFrame(sub->nTime);
    return true;
}

// The end of a play: the last frame with all tracks, then a loop or a stop.
void EndStep(XUISubtimeline* sub)
{
    // All tracks are written, including those normally skipped on repeated frames, so the end
    // state is complete. The last key frame limits the position when the end frame lies beyond it.
    Position(sub, Min(sub->ctl.nEndFrame, sub->nLastFrame), true);
    if (sub->ctl.bLoop) {
        // The rewind changes only the time and the state. The start frame's values are not written
        // here; the next step begins from that time.
        sub->ctl.nRunState = XUI_TIMELINE_START_PENDING;
        sub->nTime = XuiFrameToTime(sub->ctl.nStartFrame);
    } else {
        sub->ctl.nRunState = XUI_TIMELINE_STOPPED;
    }
}

bool BelowEnd(const XUISubtimeline* sub, int32_t frame)
{
    // Compared unsigned: an end frame of -1 is never reached.
    return uint32_t(frame) < uint32_t(sub->ctl.nEndFrame);
}

}  // namespace

namespace {

// Frames come from scene files and may be any 32-bit number.
constexpr int64_t kMaxTimelineMs = int64_t(1) << 30;

// Takes 64 bits because the difference of two 32-bit frame numbers may not fit in 32. The fraction
// of a millisecond is cut off towards zero.
int64_t TimeOfFrames(int64_t frames)
{
    return int64_t(float(frames) * XUI_FRAME_MS);
}

}  // namespace

// The result is held within 2^30 milliseconds either way. That is half of what 32 bits can hold,
// which leaves room for a step to be added to a stored time without overflow.
int32_t XuiFrameToTime(int32_t frame)
{
    const int64_t ms = TimeOfFrames(frame);
    return int32_t(ms < -kMaxTimelineMs ? -kMaxTimelineMs : ms > kMaxTimelineMs ? kMaxTimelineMs : ms);
}

int32_t XuiTimeToFrame(int32_t ms)
{
    // 0.06 frames per millisecond are 60 frames a second, so 500 ms is frame 30.
    return FloatHack::FloatToInt(float(ms) * 0.06f);
}

// Control blocks, named frames and key frames

void XUITimelineCtl_Construct(XUITimelineCtl* ctl)
{
    XUITimelineCtl_Reset(ctl);
}

void XUITimelineCtl_Reset(XUITimelineCtl* ctl)
{
    *ctl = XUITimelineCtl{XUI_TIMELINE_STOPPED, 0, 0, 1, -1, -1};
}

void XUINamedFrame_Construct(XUINamedFrame* frame)
{
    memset(frame, 0, sizeof(*frame));
    frame->szName = "";
}

// Allocates the key frames and one block for all their tracks. With a values pointer the block
// holds constructed values that the key frames own; without one it holds pool indices, all unset.
// A count of 0 or a failed allocation returns null, and nothing is left allocated then. Without
// tracks the key frames come back with no block.
XUIKeyFrame* XUIKeyFrame_AllocArray(uint32_t count, uint32_t tracks, XUIElementPropVal** values)
{
    if (values)
        *values = nullptr;
    if (!count)
        return nullptr;
    XUIKeyFrame* keys = static_cast<XUIKeyFrame*>(
        XuiAllocTaggedFunc(count * sizeof(XUIKeyFrame), "Core/XUIKeyFrame", "XUIKeyFrame_AllocArray", __LINE__));
    if (!keys)
        return nullptr;
    memset(keys, 0, count * sizeof(XUIKeyFrame));
    const size_t total = size_t(count) * tracks;
    if (!total)
        return keys;
    if (values) {
        XUIElementPropVal* block = static_cast<XUIElementPropVal*>(XuiAllocTaggedFunc(
            total * sizeof(XUIElementPropVal), "Core/XUIKeyFrame", "XUIKeyFrame_AllocArray", __LINE__));
        if (!block) {
            XuiFree(keys);
            return nullptr;
        }
        // Each value is constructed before anyone copies into it, as the destruct loop in
        // XUIKeyFrame_DeleteArray expects.
        for (size_t i = 0; i < total; ++i)
            XUIElementPropVal_Construct(&block[i]);
        // Key frame k gets the slice starting at k * tracks: with 2 tracks, key frame 2 starts at
        // value 4.
        for (uint32_t k = 0; k < count; ++k)
            keys[k].pValues = block + size_t(k) * tracks;
        *values = block;
    } else {
        uint16_t* indices = static_cast<uint16_t*>(
            XuiAllocTaggedFunc(total * sizeof(uint16_t), "Core/XUIKeyFrame", "XUIKeyFrame_AllocArray", __LINE__));
        if (!indices) {
            XuiFree(keys);
            return nullptr;
        }
        for (size_t i = 0; i < total; ++i)
            indices[i] = kUnsetPoolIndex;
        for (uint32_t k = 0; k < count; ++k)
            keys[k].pPoolIndices = indices + size_t(k) * tracks;
    }
    return keys;
}

void XUIKeyFrame_DeleteArray(XUIKeyFrame* keyFrames, uint32_t count, uint32_t tracks)
{
    if (!keyFrames)
        return;
    // The first key frame's pointer is the start of the shared block, so it must still be the one
    // set at allocation. Count and tracks must be those of the allocation too, or values would be
    // missed or read past the end.
    if (XUIElementPropVal* block = keyFrames[0].pValues) {
        for (size_t i = 0; i < size_t(count) * tracks; ++i)
            XUIElementPropVal_Destruct(&block[i]);
        XuiFree(block);
    }
    XuiFree(keyFrames[0].pPoolIndices);
    XuiFree(keyFrames);
}

void XUIKeyFrame_Construct(XUIKeyFrame* keyFrame)
{
    memset(keyFrame, 0, sizeof(*keyFrame));
}

void XUIKeyFrame_Destruct(XUIKeyFrame*)
{
}

void XUIKeyFrame_SetPropVals(XUIKeyFrame*, XUIElementPropVal*)
{
}

// Subtimelines

const XUIElementPropVal* XUISubtimeline::GetKeyFrameValue(const XUIKeyFrame* keyFrame, uint32_t track) const
{
    // Null means that this key frame has nothing for the track. Values the key frame owns come
    // before pooled ones, and a pooled value is returned only if its index lies inside the pool.
    if (!keyFrame || track >= nTracks)
        return nullptr;
    if (keyFrame->pValues)
        return &keyFrame->pValues[track];
    // Pooled values belong to the scene data the key frames were read from.
    if (keyFrame->pPoolIndices && pRootData && keyFrame->pPoolIndices[track] < uint32_t(pRootData->nPoolValues))
        return &pRootData->pPool[keyFrame->pPoolIndices[track]];
    return nullptr;
}

void XUISubtimeline_Construct(XUISubtimeline* sub)
{
    memset(sub, 0, sizeof(*sub));
}

void XUISubtimeline_Destruct(XUISubtimeline* sub)
{
    // Shared key frames belong to someone else and are left alone; the track bindings are freed
    // either way. The fields are cleared afterwards, but the structure's own memory stays with the
    // caller.
    if (!sub->bShared)
        XUIKeyFrame_DeleteArray(sub->pKeyFrames, sub->nKeyFrames, sub->nTracks);
    XuiFree(sub->pTracks);
    sub->pKeyFrames = nullptr;
    sub->nKeyFrames = 0;
    sub->pTracks = nullptr;
    sub->nTracks = 0;
}

void XUISubtimeline_Play(XUISubtimeline* sub, int32_t start, int32_t initial, int32_t end, int32_t loop,
                         int32_t notify)
{
    // Also refreshes nLastFrame, which EndStep relies on later.
    const int32_t last = XUISubtimeline_GetAnimLength(sub);
    XUITimelineCtl& ctl = sub->ctl;
    // An end outside 0 to the last key frame means the last key frame: with a last frame of 40,
    // both -1 and 60 give 40.
    ctl.nEndFrame = (end >= 0 && end <= last) ? end : last;
    ctl.bLoop = loop;
    ctl.nStartNotifyFrame = notify ? start : -1;
    ctl.nEndNotifyFrame = notify ? ctl.nEndFrame : -1;
    ctl.nStartFrame = start;
    // Pending and settled is the state that the first step turns into running and started.
    ctl.nRunState = XUI_TIMELINE_START_PENDING;
    sub->nSettleState = XUI_TIMELINE_SETTLED;
    sub->nInitialOffset = initial - start;
    // The initial values are written at once, so the target does not show old ones until the first
    // step.
    Position(sub, Min(initial, last), true);
}

void XUISubtimeline_Run(XUISubtimeline* sub, int32_t ms)
{
    int32_t previous = 0, frame = 0;
    if (!BeginStep(sub, ms, previous, frame))
        return;
    // While several short steps fall on one frame, the tracks marked as not repeating are written
    // only on the step that enters it.
    if (BelowEnd(sub, frame))
        Position(sub, frame, frame != previous);
    else
        EndStep(sub);
}

// The step without the drawing work: it moves time and state on but leaves the values between
// frames unwritten, and returns 1 when the caller may still position the subtimeline at the
// reported frame. The end of a play is handled in full even here, so its last values are not lost.
int Xui::XUISubtimeline_PreRun(XUISubtimeline* sub, int32_t ms, int32_t* previous, int32_t* frame)
{
    // Set before the step, so that both outputs hold the current frame even when a settled
    // subtimeline does not move.
    int32_t p = XuiTimeToFrame(sub->nTime), f = p;
    const bool stepped = BeginStep(sub, ms, p, f);
    if (previous)
        *previous = p;
    if (frame)
        *frame = f;
    if (!stepped)
        return 0;
    if (BelowEnd(sub, f))
        return 1;
    EndStep(sub);
    return 0;
}

void XUISubtimeline_GotoFrame(XUISubtimeline* sub, int32_t frame)
{
    // A frame past the end shows the last key frame. The run state is not touched, so a running
    // subtimeline goes on from here.
    Position(sub, Min(frame, XUISubtimeline_GetAnimLength(sub)), true);
}

int32_t XUISubtimeline_GetAnimLength(XUISubtimeline* sub)
{
    // The last array entry is taken as the end, which holds only while the key frames are sorted.
    // The result is stored in the subtimeline, and the call is needed again after its key frames
    // change.
    sub->nLastFrame = (sub->nKeyFrames && sub->pKeyFrames) ? sub->pKeyFrames[sub->nKeyFrames - 1].nFrame : 0;
    return sub->nLastFrame;
}

int XUISubtimeline_IsStopped(const XUISubtimeline* sub)
{
    // Both states are needed: right after its last frame a subtimeline is stopped but not yet
    // settled, and it still has one step to make.
    return sub->ctl.nRunState == XUI_TIMELINE_STOPPED && sub->nSettleState == XUI_TIMELINE_SETTLED;
}

void XUISubtimeline_Reset(XUISubtimeline* sub)
{
    XUITimelineCtl_Reset(&sub->ctl);
}

XUIRESULT XUISubtimeline_NotifyOwner(XUISubtimeline* sub, uint32_t id)
{
    return SendOwnHandle(sub->hTarget, id);
}

XUIKeyFrame* XUISubtimeline_InsertKeyFrame(XUISubtimeline* sub, const XUIKeyFrame* keyFrame)
{
    // Shared key frames are used by others too, so they can't be changed through this subtimeline.
    if (sub->bShared || !keyFrame)
        return nullptr;
    const uint32_t n = sub->nKeyFrames;
    uint32_t at = 0;
    // Finds the place that keeps the array sorted. Inserting 15 into 0, 10, 20 stops at index 2
    // and moves the old entry 2 to index 3; inserting 10 finds an equal frame and overwrites entry
    // 1 in place.
    while (at < n && sub->pKeyFrames[at].nFrame < keyFrame->nFrame)
        ++at;
    const bool replace = at < n && sub->pKeyFrames[at].nFrame == keyFrame->nFrame;
    XUIKeyFrame* keys = sub->pKeyFrames;
    if (!replace) {
        XUIElementPropVal* block = nullptr;
        keys = XUIKeyFrame_AllocArray(n + 1, sub->nTracks, &block);
        if (!keys)
            return nullptr;
        for (uint32_t i = 0; i < n; ++i) {
            XUIKeyFrame& to = keys[i < at ? i : i + 1];
            const XUIKeyFrame& from = sub->pKeyFrames[i];
            // The structure copy overwrites the new entry's value pointer, so it is saved and put
            // back. The pool pointer is cleared, because the old indices are freed with the old
            // array.
            XUIElementPropVal* values = to.pValues;
            to = from;
            to.pValues = values;
            to.pPoolIndices = nullptr;
            for (uint32_t t = 0; t < sub->nTracks && from.pValues; ++t)
                XUIElementPropVal_Copy(&values[t], &from.pValues[t]);
        }
        // The old array goes only after its values have been copied, and a failed allocation above
        // leaves it in use unchanged.
        XUIKeyFrame_DeleteArray(sub->pKeyFrames, n, sub->nTracks);
        sub->pKeyFrames = keys;
        sub->nKeyFrames = n + 1;
    }
    XUIKeyFrame& stored = keys[at];
    XUIElementPropVal* values = stored.pValues;
    stored.nFrame = keyFrame->nFrame;
    stored.nInterpolation = keyFrame->nInterpolation;
    stored.fEase1X = keyFrame->fEase1X;
    stored.fEase1Y = keyFrame->fEase1Y;
    stored.fEase2X = keyFrame->fEase2X;
    stored.fEase2Y = keyFrame->fEase2Y;
    for (uint32_t t = 0; t < sub->nTracks && values && keyFrame->pValues; ++t)
        XUIElementPropVal_Copy(&values[t], &keyFrame->pValues[t]);
    // The new key frame may be the last one, so the stored length is brought up to date. The
    // owning timeline's length is separate and needs XUITimeline_UpdateAnimLength.
    XUISubtimeline_GetAnimLength(sub);
    // Points into the array, so it is valid only until another insertion replaces that array.
    return &stored;
}

void XUISubtimeline_Detach(XUISubtimeline*)
{
}

void XUISubtimeline_SetKeyFrames(XUISubtimeline*, XUIKeyFrame*, uint32_t)
{
}

void XUISubtimeline_Clear(XUISubtimeline*)
{
}

// Applying and interpolating key frames

void Xui::XUIApplyKeyFrame(_XUIOBJ* target, XUISubtimeline* sub, uint32_t index, int all)
{
    if (index >= sub->nKeyFrames)
        return;
    const XUIKeyFrame* key = &sub->pKeyFrames[index];
    uint32_t bits = 0;
    for (uint32_t t = 0; t < sub->nTracks; ++t) {
        const XUITimelinePropBinding& track = sub->pTracks[t];
        if (!track.pPropObj || !track.pDef)
            continue;
        // Without "all", tracks marked as not repeating keep what an earlier application wrote.
        if (!all && (track.pDef->dwFlags & XUI_ELEMENT_PROPF_NOREPEAT))
            continue;
        const XUIElementPropVal* value = sub->GetKeyFrameValue(key, t);
        if (!value)
            continue;
        track.pPropObj->SetProperty(track.pDef->dwId, track.dwIndex, value);
        // Returns without the commit notice and the change bits. The order of the tracks matters
        // here: those before "Show" have been written, those after it are not.
        if (HidesTarget(track.pDef, value))
            return;
        bits |= ChangeBitOf(track.pDef);
    }
    FinishKeyFrame(target, bits);
}

void Xui::XUIInterpolateKeyFrame(_XUIOBJ* target, XUISubtimeline* sub, int32_t, uint32_t a, uint32_t b)
{
    if (a >= sub->nKeyFrames || b >= sub->nKeyFrames)
        return;
    const XUIKeyFrame* ka = &sub->pKeyFrames[a];
    const XUIKeyFrame* kb = &sub->pKeyFrames[b];
    // A hold keeps the first key frame's values until the next one. They count as a repeat, so the
    // tracks marked as not repeating are left out.
    if (ka->nInterpolation == XUI_INTERPOLATE_HOLD) {
        XUIApplyKeyFrame(target, sub, a, 0);
        return;
    }
    // Progress comes from the subtimeline's time and not from the frame argument, which is unused.
    // Between keys at 10 and 20, a time at frame 15 gives t of about 0.5.
    const int64_t span = TimeOfFrames(int64_t(kb->nFrame) - ka->nFrame);
    const int64_t since = int64_t(sub->nTime) - XuiFrameToTime(ka->nFrame);
    // Two key frames at one frame hold the first one's values.
    float t = span ? float(since) / float(span) : 0.0f;
    if (ka->nInterpolation == XUI_INTERPOLATE_EASE) {
        // A cubic Bezier from 0 to 1 over the control points' y values.
        const float u = 1.0f - t;
        // The linear t serves directly as the curve's parameter, and the control points' x values
        // play no part. With y values 0 and 1, t = 0.25 becomes 0.140625 + 0.015625 = 0.15625, a
        // slow start.
        t = 3.0f * ka->fEase1Y * t * u * u + 3.0f * ka->fEase2Y * u * t * t + t * t * t;
    }
    uint32_t bits = 0;
    for (uint32_t i = 0; i < sub->nTracks; ++i) {
        const XUITimelinePropBinding& track = sub->pTracks[i];
        if (!track.pPropObj || !track.pDef)
            continue;
        bits |= ChangeBitOf(track.pDef);
        const XUIElementPropVal* va = sub->GetKeyFrameValue(ka, i);
        const XUIElementPropVal* vb = sub->GetKeyFrameValue(kb, i);
        if (!va)
            continue;
        void* storage = nullptr;
        // The direct write is allowed only if both values and the property share one type that can
        // be interpolated and the property gives out its storage. Otherwise the first key frame's
        // value is set in the normal way and held. The null test of vb must stay ahead of the type
        // comparisons.
        if ((track.pDef->dwFlags & XUI_ELEMENT_PROPF_NOINTERPOLATE) || !Interpolable(track.pDef->dwPropType) || !vb ||
            va->type != vb->type || va->type != track.pDef->dwPropType ||
            XUI_FAILED(track.pPropObj->GetPropertyRef(track.pDef->dwId, &storage)) || !storage) {
            track.pPropObj->SetProperty(track.pDef->dwId, track.dwIndex, va);
        } else {
            WriteInterpolated(storage, track.pDef->dwPropType, va, vb, t);
        }
        // The first key frame's value decides, as between the two keys that one is in force.
        if (HidesTarget(track.pDef, va))
            return;
    }
    FinishKeyFrame(target, bits);
}

// Timelines

void XUITimeline_Construct(XUITimeline* timeline)
{
    memset(timeline, 0, sizeof(*timeline));
    XUITimelineCtl_Construct(&timeline->ctl);
    timeline->nSettleState = XUI_TIMELINE_SETTLED;
    // Zero would be the index of the first named frame, so "none" has to be written after the
    // memset.
    timeline->nNextNamedFrame = -1;
    // Scripts hold timelines by pointer: they are looked up before each use.
    LiveObjects::Add(timeline);
}

void XUITimeline_Destruct(XUITimeline* timeline)
{
    // Taken out of the live objects and the animation list before anything is freed, so that
    // neither can reach a half-destroyed timeline. The timeline's own memory is left to the
    // caller.
    LiveObjects::Remove(timeline);
    XuiAnimRemoveTimeline(timeline);
    if (!timeline->bShared)
        XuiFree(timeline->pNamedFrames);
    timeline->pNamedFrames = nullptr;
    timeline->nNamedFrames = 0;
    for (uint32_t i = 0; i < timeline->nSubtimelines; ++i)
        XUISubtimeline_Destruct(&timeline->pSubtimelines[i]);
    XuiFree(timeline->pSubtimelines);
    timeline->pSubtimelines = nullptr;
    timeline->nSubtimelines = 0;
}

XUIRESULT XUITimeline_Play(XUITimeline* tl, int32_t start, int32_t initial, int32_t end, int32_t loop, int32_t notify)
{
    const int32_t length = tl->nAnimLength;
    // From here on -1 means that no usable end was given, and the named frames decide where the
    // play ends. With a length of 50, an end of 60 is treated this way and not cut to 50.
    if (end < 0 || end > length)
        end = -1;
    start = Clamp(start, 0, length);
    initial = Clamp(initial, 0, length);

    XUITimelineCtl& ctl = tl->ctl;
    ctl.nStartNotifyFrame = notify ? start : -1;
    ctl.nEndNotifyFrame = -1;
    ctl.bLoop = loop;
    ctl.nStartFrame = start;
    ctl.nEndFrame = end;
    // Any value but -1 means that the owner wants to hear of the end. The 0 only holds that place
    // until the real frame is known, either in the scan below or in StopAt.
    if (notify)
        ctl.nEndNotifyFrame = end >= 0 ? end : 0;
    tl->nInitialOffset = initial - start;
    ctl.nRunState = XUI_TIMELINE_START_PENDING;
    tl->nNextNamedFrame = -1;
    tl->nSettleState = XUI_TIMELINE_SETTLED;
    tl->bStopAtNext = 0;
    tl->bPlayThrough = 0;

    // Without an end, looks for the first named frame from the initial one on that is more than a
    // "play" label. With PLAY at 0 and STOP at 10, a play from 0 passes the first, takes the
    // second as the next named frame and sets bStopAtNext. If only play labels follow, the last of
    // them is kept.
    if (end < 0) {
        bool inRange = false;
        for (uint32_t i = 0; i < tl->nNamedFrames; ++i) {
            const XUINamedFrame& nf = tl->pNamedFrames[i];
            if (nf.nFrame < initial || nf.nFrame > length)
                continue;
            inRange = true;
            tl->nNextNamedFrame = int32_t(i);
            if (nf.nCommand == XUI_NAMEDFRAME_PLAY) {
                tl->bPlayThrough = 1;
                continue;
            }
            if (nf.nCommand == XUI_NAMEDFRAME_STOP) {
                tl->bStopAtNext = 1;
                if (notify)
                    ctl.nEndNotifyFrame = nf.nFrame;
            }
            break;
        }
        // No named frame can end this play, so the timeline's length does.
        if (!inRange)
            ctl.nEndFrame = length;
    } else {
        // With a given end, only a named frame exactly there matters; others on the way are passed
        // without effect.
        for (uint32_t i = 0; i < tl->nNamedFrames; ++i) {
            if (tl->pNamedFrames[i].nFrame == end) {
                tl->nNextNamedFrame = int32_t(i);
                break;
            }
        }
    }

    tl->nTime = XuiFrameToTime(initial);
    // Can happen when the end lies before the initial frame: the named frame there is already
    // behind.
    if (tl->nNextNamedFrame >= 0 && tl->pNamedFrames[tl->nNextNamedFrame].nFrame < initial)
        tl->nNextNamedFrame = -1;

    for (uint32_t i = 0; i < tl->nSubtimelines; ++i)
        XUISubtimeline_GotoFrame(&tl->pSubtimelines[i], initial);
    // Without an end frame the subtimelines run once to their own last key
    // frame, whatever the timeline's loop flag.
    for (uint32_t i = 0; i < tl->nSubtimelines; ++i) {
        // Played after the positioning above, because each play sets up the subtimeline's range
        // and state anew.
        if (end >= 0)
            XUISubtimeline_Play(&tl->pSubtimelines[i], start, initial, end, loop, notify);
        else
            XUISubtimeline_Play(&tl->pSubtimelines[i], start, initial, -1, 0, notify);
    }
    return XuiAnimAddTimeline(tl);
}

XUIRESULT XUITimeline_Stop(XUITimeline* tl)
{
    tl->nSettleState = XUI_TIMELINE_SETTLED;
    tl->ctl.nRunState = XUI_TIMELINE_STOPPED;
    // No notice was asked for, or it has already been sent.
    if (tl->ctl.nEndNotifyFrame == -1)
        return XUI_S_OK;
    // Cleared before the message goes out, so a handler that stops the timeline again does not
    // cause a second notice.
    tl->ctl.nEndNotifyFrame = -1;
    return XUITimeline_NotifyOwner(tl, XM_TIMELINE_END);
}

void XUITimeline_GotoFrame(XUITimeline* tl, int32_t frame)
{
    tl->nTime = XuiFrameToTime(frame);
    // While the timeline runs, a subtimeline shorter than the frame has played to its end and is
    // left as it is: one ending at 20 is not touched by a jump to 30. When not running, all are
    // positioned.
    const bool running = tl->ctl.nRunState == XUI_TIMELINE_RUNNING;
    for (uint32_t i = 0; i < tl->nSubtimelines; ++i) {
        XUISubtimeline* sub = &tl->pSubtimelines[i];
        if (!running || XUISubtimeline_GetAnimLength(sub) >= frame)
            XUISubtimeline_GotoFrame(sub, frame);
    }
}

namespace {

// Shown when the owner's visual (its own, else the nearest ancestor that is
// one) is shown, or when there is no visual.
bool TimelineShown(const XUITimeline* tl)
{
    _XUIOBJ* visual = XuiDynamicCast(tl->hOwner, Xui::XuiVisual::s_hClass);
    if (!visual)
        visual = Xui::XuiFindParent(tl->hOwner, Xui::XuiVisual::s_hClass);
    if (!visual)
        return true;
    int32_t show = 0;
    XUIMessage message;
    XuiMessage(&message, XM_GET_SHOW_STATE);
    message.cbData = sizeof(show);
    message.pvData = &show;
    XUIRESULT hr = XuiSendMessage(XuiGetOuter(visual), &message);
    // A visual that fails or does not handle the message counts as hidden, in contrast to a
    // missing visual, which counts as shown.
    return XUI_SUCCEEDED(hr) && message.bHandled && show;
}

// Only records the stop and the frame it happened at. Unlike XUITimeline_Stop it sends no message,
// and it leaves the end notice pending if one was wanted.
void StopAt(XUITimeline* tl, int32_t frame)
{
    tl->ctl.nRunState = XUI_TIMELINE_STOPPED;
    if (tl->ctl.nEndNotifyFrame != -1)
        tl->ctl.nEndNotifyFrame = frame;
}

int32_t FirstNamedFrameFrom(const XUITimeline* tl, int32_t frame, int32_t upTo)
{
    // Returns the first match in array order, so it is the nearest frame only when the named
    // frames are sorted.
    for (uint32_t i = 0; i < tl->nNamedFrames; ++i) {
        if (tl->pNamedFrames[i].nFrame >= frame && tl->pNamedFrames[i].nFrame <= upTo)
            return int32_t(i);
    }
    return -1;
}

// Acts on the named frame that was reached; true when the step ends here.
bool ActOnNamedFrame(XUITimeline* tl, const XUINamedFrame& reached)
{
    const int32_t length = tl->nAnimLength;
    XUITimelineCtl& ctl = tl->ctl;
    uint32_t command = reached.nCommand;
    // The flags set by the play or by an earlier jump override the frame's own command. A wanted
    // stop wins over playing through, which in turn makes a stop harmless.
    if (tl->bStopAtNext)
        command = XUI_NAMEDFRAME_STOP;
    else if (tl->bPlayThrough && command == XUI_NAMEDFRAME_STOP)
        command = XUI_NAMEDFRAME_PLAY;
    // The step may have jumped past the named frame, so everything is put exactly on it first. The
    // flags apply to this one frame and are cleared before a jump below can set them for the next.
    XUITimeline_GotoFrame(tl, reached.nFrame);
    tl->bStopAtNext = 0;
    tl->bPlayThrough = 0;

    // Starts one frame on, or the same named frame would be found again; the limit avoids
    // overflow.
    int32_t searchFrame = reached.nFrame < INT32_MAX ? reached.nFrame + 1 : reached.nFrame;
    bool beyond = false;
    switch (command) {
    case XUI_NAMEDFRAME_STOP:
        StopAt(tl, reached.nFrame);
        return true;
    case XUI_NAMEDFRAME_GOTO:
    case XUI_NAMEDFRAME_GOTOANDPLAY:
    case XUI_NAMEDFRAME_GOTOANDSTOP:
        // A GOTOANDPLAY at 30 with target 10 sets the time and the loop start to frame 10 and
        // searches from 10 on, target included. The flag it sets then lets the play run through a
        // stop found there.
        searchFrame = reached.nTargetFrame;
        if (reached.nTargetFrame > length) {
            // A target beyond the end leaves the timeline at its last frame, yet a named frame at
            // or after the target is still searched for.
            tl->nTime = XuiFrameToTime(length);
            beyond = true;
        } else {
            ctl.nStartFrame = reached.nTargetFrame;
            tl->nTime = XuiFrameToTime(reached.nTargetFrame);
            if (command == XUI_NAMEDFRAME_GOTOANDPLAY)
                tl->bPlayThrough = 1;
            else if (command == XUI_NAMEDFRAME_GOTOANDSTOP)
                tl->bStopAtNext = 1;
        }
        break;
    default:
        break;
    }

    if (searchFrame < length || beyond) {
        const int32_t next = FirstNamedFrameFrom(tl, searchFrame, INT32_MAX);
        // The step ends here without adding its time, so the next step carries on from the frame
        // just set.
        if (next >= 0) {
            tl->nNextNamedFrame = next;
            return true;
        }
    }
    // Starts again from the start frame, which a jump may have moved. The next named frame and its
    // flags are found afresh, as they were for the old position.
    if (ctl.bLoop) {
        tl->nTime = XuiFrameToTime(ctl.nStartFrame);
        ctl.nRunState = XUI_TIMELINE_START_PENDING;
        tl->bStopAtNext = 0;
        tl->bPlayThrough = 0;
        tl->nNextNamedFrame = FirstNamedFrameFrom(tl, ctl.nStartFrame, length);
        if (tl->nNextNamedFrame >= 0) {
            const XUINamedFrame& first = tl->pNamedFrames[tl->nNextNamedFrame];
            if (first.nCommand == XUI_NAMEDFRAME_PLAY) {
                tl->bPlayThrough = 1;
            } else if (first.nCommand == XUI_NAMEDFRAME_STOP) {
                tl->bStopAtNext = 1;
                if (ctl.nStartNotifyFrame != -1)
                    ctl.nEndNotifyFrame = first.nFrame;
                // A stop found this way is dropped again.
                ctl.nEndFrame = length;
                tl->nNextNamedFrame = -1;
            }
        }
        return true;
    }
    // Played to an end frame, a plain label there ends the play: kept as
    // the next named frame it would be reached again on every step, and the
    // timeline would neither move on nor ever announce its end.
    if (searchFrame > length || ctl.nEndFrame != -1) {
        StopAt(tl, reached.nFrame);
    } else {
        // The rest of the animation still has to play: it now runs to the length with no further
        // named frames, and a wanted end notice moves there too.
        ctl.nEndFrame = length;
        tl->nNextNamedFrame = -1;
        if (ctl.nEndNotifyFrame != -1)
            ctl.nEndNotifyFrame = length;
    }
    return true;
}

}  // namespace

void XUITimeline_Run(XUITimeline* tl, int32_t ms)
{
    const int32_t run = tl->ctl.nRunState;
    // A pending timeline is not moved here either. Its state has to become running first, unlike a
    // subtimeline, which starts itself in its first step.
    if ((run & XUI_TIMELINE_PAUSED) || (tl->nSettleState & XUI_TIMELINE_PAUSED) || run == XUI_TIMELINE_STOPPED ||
        run == XUI_TIMELINE_START_PENDING)
        return;
    // Worked out before the time is changed, because the steps that end early set the time
    // themselves.
    const int32_t frame = XuiTimeToFrame(tl->nTime + ms);
    const int32_t length = tl->nAnimLength;

    if (tl->nNextNamedFrame < 0) {
        const int32_t end = tl->ctl.nEndFrame < 0 ? length : tl->ctl.nEndFrame;
        // The end frame itself is still played as a normal step; only a step beyond it ends the
        // play. An end of -1 stands for the length.
        if (end < frame) {
            XUITimeline_GotoFrame(tl, end);
            if (tl->ctl.bLoop) {
                tl->nTime = XuiFrameToTime(tl->ctl.nStartFrame);
                tl->ctl.nRunState = XUI_TIMELINE_START_PENDING;
            } else {
                StopAt(tl, end);
            }
            return;
        }
    } else {
        const XUINamedFrame& next = tl->pNamedFrames[tl->nNextNamedFrame];
        // No step can reach a named frame behind the last key frame, so the timeline stops at its
        // length instead of waiting for it.
        if (next.nFrame > length) {
            XUITimeline_GotoFrame(tl, length);
            StopAt(tl, length);
            return;
        }
        if (next.nFrame <= frame && ActOnNamedFrame(tl, next))
            return;
    }

    tl->nTime += ms;
    // Asked only here, where it is used: the steps that end above (a loop's
    // end, a named frame) need no answer, and nothing before changes it.
    const bool shown = tl->nSubtimelines != 0 && TimelineShown(tl);
    // Hidden timelines keep time as well but skip writing values between frames, so they are in
    // the right place when shown again.
    for (uint32_t i = 0; i < tl->nSubtimelines; ++i) {
        if (shown)
            XUISubtimeline_Run(&tl->pSubtimelines[i], ms);
        else
            Xui::XUISubtimeline_PreRun(&tl->pSubtimelines[i], ms, nullptr, nullptr);
    }
}

int XUITimeline_IsPaused(const XUITimeline* tl)
{
    return (tl->ctl.nRunState & XUI_TIMELINE_PAUSED) || (tl->nSettleState & XUI_TIMELINE_PAUSED);
}

int XUITimeline_IsPlaying(const XUITimeline* tl)
{
    return tl->ctl.nRunState == XUI_TIMELINE_RUNNING;
}

int32_t XUITimeline_GetAnimLength(const XUITimeline* tl)
{
    return tl->nAnimLength;
}

void XUITimeline_UpdateAnimLength(XUITimeline* tl)
{
    // The longest subtimeline sets the length, and without any it is 0. Play and Run use this
    // stored value, so it must be updated whenever subtimelines or their key frames change.
    int32_t length = 0;
    for (uint32_t i = 0; i < tl->nSubtimelines; ++i) {
        const int32_t last = XUISubtimeline_GetAnimLength(&tl->pSubtimelines[i]);
        if (last > length)
            length = last;
    }
    tl->nAnimLength = length;
}

const XUINamedFrame* XUITimeline_FindNamedFrame(const XUITimeline* tl, const char* name)
{
    if (!tl || !name)
        return nullptr;
    for (uint32_t i = 0; i < tl->nNamedFrames; ++i) {
        const char* own = tl->pNamedFrames[i].szName;
        // Equal pointers settle it without reading the text. With duplicate names the first one
        // wins.
        if (own == name || (own && strcmp(own, name) == 0))
            return &tl->pNamedFrames[i];
    }
    return nullptr;
}

const XUINamedFrame* XUITimeline_FindNamedFrame(const XUITimeline* tl, unsigned frame)
{
    for (uint32_t i = 0; i < tl->nNamedFrames; ++i) {
        if (tl->pNamedFrames[i].nFrame == int32_t(frame))
            return &tl->pNamedFrames[i];
    }
    return nullptr;
}

const XUINamedFrame* XUITimeline_FindNextNamedFrame(const XUITimeline* tl, int32_t index, uint32_t command)
{
    // The search includes the index itself, and a negative index starts at the beginning. To go on
    // after a hit, pass its index plus one.
    for (uint32_t i = index < 0 ? 0 : uint32_t(index); i < tl->nNamedFrames; ++i) {
        if (tl->pNamedFrames[i].nCommand == command)
            return &tl->pNamedFrames[i];
    }
    return nullptr;
}

int32_t XUITimeline_FindNextNamedFrameAtTime(const XUITimeline* tl, int32_t index, int32_t frame)
{
    for (uint32_t i = index < 0 ? 0 : uint32_t(index); i < tl->nNamedFrames; ++i) {
        // Strictly after the given frame: with named frames at 0 and 10, frame 0 gives index 1 and
        // frame 10 gives -1.
        if (tl->pNamedFrames[i].nFrame > frame)
            return int32_t(i);
    }
    return -1;
}

XUIRESULT XUITimeline_NotifyOwner(XUITimeline* tl, uint32_t id)
{
    return SendOwnHandle(tl->hOwner, id);
}

XUIRESULT XUITimeline_SetSubtimeline(XUITimeline*, uint32_t, XUISubtimeline*)
{
    return XUI_E_FAIL;
}

void XUITimeline_SetTimelines(XUITimeline*, XUISubtimeline*, uint32_t)
{
}

void XUITimeline_Clear(XUITimeline*)
{
}

void XUITimeline_ClearTimelines(XUITimeline*)
{
}

const XUINamedFrame* XUITimeline::FindNamedFrame(const char* name)
{
    return XUITimeline_FindNamedFrame(this, name);
}

int XUITimeline::IsStopped()
{
    return XUITimeline_IsStopped(this);
}

void XUITimeline::GotoFrame(int32_t frame)
{
    XUITimeline_GotoFrame(this, frame);
}

XUIRESULT XUITimeline::Play(int32_t start, int32_t initial, int32_t end, int32_t loop, int32_t notify)
{
    return XUITimeline_Play(this, start, initial, end, loop, notify);
}

XUIRESULT XUITimeline::Stop()
{
    return XUITimeline_Stop(this);
}

int32_t XUITimeline::GetAnimLength()
{
    return XUITimeline_GetAnimLength(this);
}

// Element-level control

namespace {

// The operation on the element, then, when recursive and the element allows
// it, on each descendant depth first (no descent below an element that has
// "DisableTimelineRecursion").
template <class F>
XUIRESULT TimelineWalk(XuiElement* element, bool recursive, F& op)
{
    // The operation comes before the test, so an element that blocks recursion is still handled
    // itself and only its children are left out. The operation is passed by reference, so one
    // object serves the whole walk.
    op(element);
    if (!recursive || element->m_DisableTimelineRecursion)
        return XUI_S_OK;
    for (XuiElement* child = element->m_pFirstChild; child; child = child->m_pNext)
        TimelineWalk(child, true, op);
    return XUI_S_OK;
}

template <class F>
XUIRESULT TimelineWalk(_XUIOBJ* hObj, int32_t recursive, F op)
{
    XuiElement* element = Xui::XuiElementFromHandle(hObj);
    if (!element)
        return XUI_E_INVALID_OBJECT;
    // The result tells only whether the handle was valid; what the operation returned for single
    // elements is not passed on.
    return TimelineWalk(element, recursive != 0, op);
}

}  // namespace

XUIRESULT XuiElementGetTimeline(_XUIOBJ* hObj, XUITimeline** timeline)
{
    XuiElement* element = Xui::XuiElementFromHandle(hObj);
    if (!element)
        return XUI_E_INVALID_OBJECT;
    if (timeline)
        *timeline = element->m_pTimeline;
    return XUI_S_OK;
}

XUIRESULT XuiElementSetTimeline(_XUIOBJ* hObj, XUITimeline* timeline)
{
    XuiElement* element = Xui::XuiElementFromHandle(hObj);
    if (!element)
        return XUI_E_INVALID_OBJECT;
    // The element owns its timeline, so the former one is destroyed and freed, which also means
    // that it must come from the UI allocator. Setting the same pointer again must not free it,
    // and null simply removes it.
    if (element->m_pTimeline && element->m_pTimeline != timeline) {
        XUITimeline_Destruct(element->m_pTimeline);
        XuiFree(element->m_pTimeline);
    }
    element->m_pTimeline = timeline;
    return XUI_S_OK;
}

XUIRESULT XuiElementSetSubtimeline(_XUIOBJ* hObj, XUISubtimeline* sub, uint32_t index)
{
    XuiElement* element = Xui::XuiElementFromHandle(hObj);
    if (!element)
        return XUI_E_INVALID_OBJECT;
    XUITimeline* tl = element->m_pTimeline;
    if (!tl || !sub)
        return XUI_S_OK;
    if (index >= tl->nSubtimelines)
        return XUI_E_FAIL;
    XUISubtimeline* slot = &tl->pSubtimelines[index];
    // Putting a slot's own subtimeline back would destroy it before the copy, so that case does
    // nothing.
    if (slot != sub) {
        XUISubtimeline_Destruct(slot);
        *slot = *sub;
        slot->bShared = 0;
        // Only the timeline's copy owns the key frames now.
        sub->bShared = 1;
    }
    return XUI_S_OK;
}

XUIRESULT XuiElementFindNamedFrame(_XUIOBJ* hObj, const char* name, int32_t* frame)
{
    XuiElement* element = Xui::XuiElementFromHandle(hObj);
    if (!element)
        return XUI_E_INVALID_OBJECT;
    const XUINamedFrame* nf = element->m_pTimeline ? XUITimeline_FindNamedFrame(element->m_pTimeline, name) : nullptr;
    // A missing name or timeline shows only in this -1; the call itself still succeeds.
    if (frame)
        *frame = nf ? nf->nFrame : -1;
    return XUI_S_OK;
}

XUIRESULT XuiElementDisallowRecursiveTimelineControl(_XUIOBJ* hObj, int32_t value)
{
    XuiElement* element = Xui::XuiElementFromHandle(hObj);
    if (!element)
        return XUI_E_INVALID_OBJECT;
    element->m_DisableTimelineRecursion = value;
    return XUI_S_OK;
}

XUIRESULT XuiElementPlayTimeline(_XUIOBJ* hObj, int32_t start, int32_t initial, int32_t end, int32_t loop,
                                 int32_t recursive)
{
    // The flag also counts for the element the call names, even without recursion: its end and
    // loop arguments are then replaced by -1 and 1. In each case the end notice is requested.
    return TimelineWalk(hObj, recursive, [&](XuiElement* e) {
        if (!e->m_pTimeline)
            return;
        // An element that keeps its timeline to itself plays its whole range
        // looping when played as part of a subtree.
        if (e->m_DisableTimelineRecursion)
            XUITimeline_Play(e->m_pTimeline, start, initial, -1, 1, 1);
        else
            XUITimeline_Play(e->m_pTimeline, start, initial, end, loop, 1);
    });
}

XUIRESULT XuiElementStopTimeline(_XUIOBJ* hObj, int32_t recursive)
{
    // Each timeline with a pending end notice tells its owner, so handlers can run in the middle
    // of the walk.
    return TimelineWalk(hObj, recursive, [](XuiElement* e) {
        if (e->m_pTimeline)
            XUITimeline_Stop(e->m_pTimeline);
    });
}

XUIRESULT XuiElementGotoTimeline(_XUIOBJ* hObj, int32_t frame, int32_t recursive)
{
    // Only the position changes; a running timeline goes on from the new frame.
    return TimelineWalk(hObj, recursive, [&](XuiElement* e) {
        if (e->m_pTimeline)
            XUITimeline_GotoFrame(e->m_pTimeline, frame);
    });
}

XUIRESULT XuiElementStopTimeline_(_XUIOBJ* hObj, int32_t recursive)
{
    return TimelineWalk(hObj, recursive, [](XuiElement* e) {
        if (!e->m_pTimeline)
            return;
        // Sets the same stopped and settled state as XUITimeline_Stop, but drops the end notice
        // without sending it, so owners do not hear of this stop.
        e->m_pTimeline->ctl.nRunState = XUI_TIMELINE_STOPPED;
        e->m_pTimeline->nSettleState = XUI_TIMELINE_SETTLED;
        e->m_pTimeline->ctl.nEndNotifyFrame = -1;
    });
}

XUIRESULT Xui::XuiElementPlayTimelineB(_XUIOBJ* hObj, const char* from, const char* to, int32_t loop,
                                       int32_t recursive)
{
    XuiElement* element = XuiElementFromHandle(hObj);
    if (!element)
        return XUI_E_INVALID_OBJECT;
    const XUINamedFrame* start = element->m_pTimeline ? XUITimeline_FindNamedFrame(element->m_pTimeline, from) : nullptr;
    if (!start) {
        trace(__FILE__, __LINE__, false, false, false, "XuiElementPlayTimelineB: \"%s\" has no named frame \"%s\"",
              element->m_Id.c_str(), from ? from : "(null)");
        return XUI_E_FAIL;
    }
    const XUINamedFrame* end = XUITimeline_FindNamedFrame(element->m_pTimeline, to);
    // The frame numbers come from this element's timeline and are used for its descendants as
    // well, whatever names those have. A missing end name becomes -1, so the named frames decide
    // where the play ends.
    return XuiElementPlayTimeline(hObj, start->nFrame, start->nFrame, end ? end->nFrame : -1, loop, recursive);
}

XUIRESULT Xui::XuiElementPlayToNamedFrame(_XUIOBJ* hObj, const char* name, int32_t loop, int32_t recursive)
{
    XuiElement* element = XuiElementFromHandle(hObj);
    if (!element)
        return XUI_E_INVALID_OBJECT;
    if (!element->m_pTimeline)
        return XUI_E_FAIL;
    // Start and initial are both the present frame, so the play continues without a jump, and a
    // loop comes back to this point and not to frame 0.
    const int32_t current = XuiTimeToFrame(element->m_pTimeline->nTime);
    const XUINamedFrame* end = XUITimeline_FindNamedFrame(element->m_pTimeline, name);
    return XuiElementPlayTimeline(hObj, current, current, end ? end->nFrame : -1, loop, recursive);
}
