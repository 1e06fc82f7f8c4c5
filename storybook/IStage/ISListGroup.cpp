/*
 * Lays the group's control children out as a vertical list, scrolls it one item at a time and
 * draws the items itself. OnInit measures the children and fixes the slot pitch and the number of
 * visible slots; GoNext and GoBack set up a two-key track, and OnRender moves the items along it.
 * A child with the id "Viewport", when present, supplies the window and clips the items. Items and
 * viewport are kept as bare handles, so ForgetUnlinked drops those no longer among the children
 * before GoNext counts them or OnRender draws them.
 */
#include "IStage/ISListGroup.h"

#include <algorithm>
#include <cmath>

#include "GEBase/Math/FloatHack.h"
#include "GEBase/Math/ttyper.h"
#include "GEBase/sys.h"
#include "GERender/GLPort.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Core/XuiRender.h"

using namespace Xui;

namespace IStage {

namespace {

constexpr const char* kViewportId = "Viewport";

// The element's bounds; false when it does not answer.
bool Bounds(_XUIOBJ* hObj, float& width, float& height)
{
    XUIMessageGetBounds bounds = {0.0f, 0.0f};
    if (XUI_FAILED(XuiSendMessageData(hObj, XM_GET_BOUNDS, &bounds, sizeof(bounds))))
        return false;
    width = bounds.width;
    height = bounds.height;
    return true;
}

bool IsControl(_XUIOBJ* hObj)
{
    return XuiControl::s_hClass && XuiIsInstanceOf(hObj, XuiControl::s_hClass);
}

}  // namespace

XUIRESULT ISListGroup::OnCreate()
{
    m_hViewport = nullptr;
    m_nCurrentIndex = 0;
    m_nVisibleCount = 0;
    m_fTrackTime = 0.0f;
    m_fFirstSlotY = 0.0f;
    m_bAnimating = 0;
    m_hObj->renderDelegate.Bind<ISListGroup, &ISListGroup::OnRender>(this);
    return XUI_S_OK;
}

XUIRESULT ISListGroup::OnHittest(XUIMessageHittest*, int32_t&)
{
    return XUI_S_OK;
}

XUIRESULT ISListGroup::OnWantFocus(int32_t* want, int32_t& handled)
{
    handled = 1;
    // The answer is 0 every time, so the group itself does not take the focus.
    if (want)
        *want = 0;
    return XUI_S_OK;
}

XUIRESULT ISListGroup::OnInit(XUIMessageInit*, int32_t&)
{
    _XUIOBJ* outer = XuiGetOuter(m_hObj);
    XuiElement* group = XuiElementFromHandle(m_hObj);
    if (!group)
        return XUI_S_OK;
    float groupWidth = 0.0f, groupHeight = 0.0f;
    Bounds(outer, groupWidth, groupHeight);
    // Kept as the outer object: its later checks compare handles only.
    m_hViewport = XuiFindChild(outer, kViewportId, nullptr);
    if (m_hViewport)
        m_hViewport = XuiGetOuter(m_hViewport);

    // A later Init lays the same children out again.
    m_Items.clear();
    std::vector<_XUIOBJ*> items;
    float itemWidth = 0.0f, itemHeight = 0.0f;
    float widest = 0.0f, tallest = 0.0f;
    for (XuiElement* child = group->m_pFirstChild; child; child = child->m_pNext) {
        _XUIOBJ* item = XuiGetOuter(child->m_hObj);
        // Children that are not controls stay out of the list and are drawn in place by OnRender;
        // the viewport is the window, not an item.
        if (!IsControl(item) || item == m_hViewport)
            continue;
        // A failed query keeps the previous item's size.
        Bounds(item, itemWidth, itemHeight);
        // A pivot in the middle makes the scaling in ScrollStep shrink an item about its centre.
        const XUIVector pivot = {itemWidth / 2.0f, itemHeight / 2.0f, 0.0f};
        XuiElementSetPivot(item, &pivot);
        widest = std::max(widest, itemWidth);
        tallest = std::max(tallest, itemHeight);
        items.push_back(item);
    }

    float originX = 0.0f, originY = 0.0f;
    float windowWidth = groupWidth, windowHeight = groupHeight;
    if (m_hViewport) {
        XUIVector position = {0.0f, 0.0f, 0.0f};
        XuiElementGetPosition(m_hViewport, &position);
        originX = position.x;
        originY = position.y;
        if (!Bounds(m_hViewport, windowWidth, windowHeight)) {
            windowWidth = groupWidth;
            windowHeight = groupHeight;
        }
    }

    // The float-to-unsigned conversion of the count is kept in range: a
    // window of no height or a negative one holds one slot.
    const float slots = tallest > 0.0f ? windowHeight / tallest : 0.0f;
    // Whole slots count, and the pitch is stretched to fill the window: a height of 300 with a
    // tallest item of 90 gives 3.33, so 3 slots at a pitch of 100.
    m_nVisibleCount = slots >= 1.0f ? int(std::min(slots, 1.0e6f)) : 1;
    m_fPitch = tallest < windowHeight ? windowHeight / float(m_nVisibleCount) : windowHeight;
    m_fFirstSlotY = (windowHeight - m_fPitch * float(m_nVisibleCount)) / 2.0f + originY;

    // The widest item is centred and the others share its left edge: 200 wide in a window of 260
    // gives x = 30 plus the window's origin.
    const float x = (windowWidth - widest) / 2.0f + originX;
    for (size_t k = 0; k < items.size(); ++k) {
        const XUIVector position = {x, m_fFirstSlotY + float(k) * m_fPitch, 0.0f};
        XuiElementSetPosition(items[k], &position);
        m_Items.push_back(items[k]);
    }
    m_Track.mMode = tMath::TAnimatedInterpolator<float>::kLinear;
    return XUI_S_OK;
}

int ISListGroup::StartScroll(int to)
{
    m_Track.mKeys.clear();
    // Offsets are negative because going forward moves the items up: at a pitch of 100, going from
    // index 2 to 3 runs from -200 to -300.
    m_Track.mKeys.push_back({-float(m_nCurrentIndex) * m_fPitch, 0.0f, 0});
    m_Track.mKeys.push_back({-float(to) * m_fPitch, kScrollTime, 0});
    // The index takes its target value at once, so drawing already uses the new range while the
    // items are still sliding.
    m_nCurrentIndex = to;
    m_fTrackTime = 0.0f;
    m_bAnimating = 1;
    return 1;
}

int ISListGroup::GoNext()
{
    ForgetUnlinked();
    // The cast to int matters when items are fewer than slots: 2 - 3 must give -1, not wrap round.
    // With 8 items and 3 slots the last index is 5.
    if (m_bAnimating || m_nCurrentIndex >= int(m_Items.size()) - m_nVisibleCount)
        return 0;
    return StartScroll(m_nCurrentIndex + 1);
}

int ISListGroup::GoBack()
{
    if (m_bAnimating || m_nCurrentIndex <= 0)
        return 0;
    return StartScroll(m_nCurrentIndex - 1);
}

void ISListGroup::ForgetUnlinked()
{
    XuiElement* group = XuiElementFromHandle(m_hObj);
    std::vector<_XUIOBJ*> children;
    for (XuiElement* child = group ? group->m_pFirstChild : nullptr; child; child = child->m_pNext)
        children.push_back(XuiGetOuter(child->m_hObj));
    // Handles are compared and never followed, so one whose object is gone can be tested too.
    auto gone = [&children](_XUIOBJ* hObj) {
        return std::find(children.begin(), children.end(), hObj) == children.end();
    };
    m_Items.erase(std::remove_if(m_Items.begin(), m_Items.end(), gone), m_Items.end());
    if (m_hViewport && gone(m_hViewport))
        m_hViewport = nullptr;
}

void ISListGroup::ScrollStep()
{
    // Without a start and an end key there is no scroll under way, and the items stay where they
    // are.
    if (m_Track.mKeys.size() < 2) {
        m_Track.mKeys.clear();
        m_bAnimating = 0;
        return;
    }
    float offset = 0.0f;
    const int where = m_Track.getValue(m_fTrackTime, offset, nullptr);
    const float lastSlotY = m_fFirstSlotY + float(m_nVisibleCount - 1) * m_fPitch;
    for (size_t i = 0; i < m_Items.size(); ++i) {
        _XUIOBJ* item = m_Items[i];
        XUIVector position = {0.0f, 0.0f, 0.0f};
        XuiElementGetPosition(item, &position);
        // Worked out from the index each time rather than added to the old position, so rounding
        // errors do not build up.
        position.y = float(i) * m_fPitch + m_fFirstSlotY + offset;
        XuiElementSetPosition(item, &position);

        // d: how far outside the window, in pitches (at most one).
        float d = 0.0f;
        if (position.y < m_fFirstSlotY)
            d = std::min(m_fFirstSlotY - position.y, m_fPitch) / m_fPitch;
        else if (position.y > lastSlotY)
            d = std::min(position.y - lastSlotY, m_fPitch) / m_fPitch;
        // With a pitch of 100, an item 50 above the first slot has d = 0.5, so its scale is 0.75
        // and its opacity 0.125; a full pitch outside, it is invisible at half size.
        const float s = 0.5f + 0.5f * (1.0f - d);
        const XUIVector scale = {s, s, 1.0f};
        XuiElementSetOpacity(item, (1.0f - d) * (1.0f - d) * (1.0f - d));
        XuiElementSetScale(item, &scale);
    }
    // The end offset has been applied above by now, so the track can go and GoNext and GoBack work
    // again.
    if (where == tMath::TAnimatedInterpolator<float>::kAfter) {
        m_Track.mKeys.clear();
        m_bAnimating = 0;
    } else {
        m_fTrackTime += sys::getElapsedTime();
    }
}

void ISListGroup::DrawItems(XUIMessageRender* render, int first, int count)
{
    XuiElement* group = XuiElementFromHandle(m_hObj);
    // Stops at the end of the list, so callers may ask for more items than exist; first must not
    // be negative.
    for (int i = first; i < first + count && i < int(m_Items.size()); ++i) {
        XUIMessageRender data;
        XUIMessage message;
        XuiMessageRender(&message, &data, render ? render->hDC : nullptr, 0, group->m_BlendMode);
        XuiInvokeRender(m_Items[i], &message);
    }
}

XUIRESULT ISListGroup::OnRender(XUIMessageRender* render, int32_t& handled)
{
    handled = 1;
    XuiElement* group = XuiElementFromHandle(m_hObj);
    if (!group)
        return XUI_S_OK;
    group->UpdateXForm(nullptr, 0, nullptr);
    // Returning here also skips ScrollStep, so a scroll pauses while the group is hidden and goes
    // on when it is drawn again.
    if (!group->m_Show || !group->m_bShowState ||
        FloatHack::LessThan(FloatHack::FastAbs(group->m_Opacity), ttyper<float>::Epsilon))
        return XUI_S_OK;
    ForgetUnlinked();
    ScrollStep();

    _XUIDC* dc = render ? static_cast<_XUIDC*>(render->hDC) : nullptr;
    // These are drawn ahead of the items, so they lie beneath them, and before the group's opacity
    // is pushed.
    for (XuiElement* child = group->m_pFirstChild; child; child = child->m_pNext) {
        _XUIOBJ* other = XuiGetOuter(child->m_hObj);
        if (IsControl(other))
            continue;
        XUIMessageRender data;
        XUIMessage message;
        XuiMessageRender(&message, &data, dc, 0, group->m_BlendMode);
        XuiInvokeRender(other, &message);
    }

    GLPort::tglPushMulAlpha(group->m_Opacity);
    XuiElement* viewport = XuiElementFromHandle(m_hViewport);
    if (!viewport) {
        DrawItems(render, m_nCurrentIndex, m_nVisibleCount);
    } else {
        viewport->UpdateXForm(nullptr, 0, nullptr);
        XuiClipRect clip;
        if (XuiBeginClipRect(dc, viewport->m_FullXForm, viewport->m_Width, viewport->m_Height, RHI::MM_View,
                             &clip)) {
            // The clip is ended while deferral is still on, and the collected commands are
            // executed once it is off.
            XuiEnableDeferredRender(dc, 1);
            // The items sliding in and out on either side are drawn too.
            DrawItems(render, std::max(m_nCurrentIndex - 1, 0), m_nVisibleCount + 2);
            XuiEndClipRect(clip);
            XuiEnableDeferredRender(dc, 0);
            XuiExecuteDeferredRenderCommand(dc);
        }
    }
    // Reached from both branches, even when the clip could not be set up, so the pushed alpha is
    // always popped.
    GLPort::tglPopAlpha();
    return XUI_S_OK;
}

}  // namespace IStage
