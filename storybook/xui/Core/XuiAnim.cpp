#include "xui/Core/XuiAnim.h"

#include <algorithm>
#include <deque>
#include <vector>

#include "xui/Class/XuiElementClass.h"
#include "xui/Core/XuiTimeline.h"

namespace {

constexpr int32_t kStepMs = 16;

}  // namespace

namespace Xui {

// Timelines played since the last pass, the newest first.
std::deque<XUITimeline*> g_vTimelines;
// The running list, in the order in which timelines joined it.
std::vector<TimelineNode> g_vTimelineNodes;
// Announcements collected during a pass and sent at its end.
std::vector<TimelineNode> g_vTimelineStartNotifyCache;
std::vector<TimelineNode> g_vTimelineEndNotifyCache;
// The 60 frames per second correction, kept between calls.
int32_t g_nAnimErrorCnt = 0;

}  // namespace Xui

namespace {

void MarkFirst(std::vector<Xui::TimelineNode>& cache, XUITimeline* timeline)
{
    auto it = std::find(cache.begin(), cache.end(), Xui::TimelineNode{timeline, 0});
    if (it != cache.end())
        it->bRemoved = 1;
}

// The owner's children and their subtrees stop silently: settled, no end due.
void SilenceOwnerSubtree(XUITimeline* timeline)
{
    Xui::XuiElement* owner = Xui::XuiElementFromHandle(timeline->hOwner);
    if (!owner || owner->m_DisableTimelineRecursion)
        return;
    for (Xui::XuiElement* child = owner->m_pFirstChild; child; child = child->m_pNext)
        XuiElementStopTimeline_(child->m_hObj, 1);
}

void StepEntry(Xui::TimelineNode node, int32_t ms)
{
    XUITimeline* tl = node.pTimeline;
    switch (tl->ctl.nRunState) {
    case XUI_TIMELINE_STOPPED:
        if (tl->nSettleState == XUI_TIMELINE_SETTLED)
            return;
        tl->nSettleState = XUI_TIMELINE_SETTLED;
        if (tl->ctl.nEndNotifyFrame != -1) {
            tl->ctl.nEndNotifyFrame = -1;
            SilenceOwnerSubtree(tl);
            Xui::g_vTimelineEndNotifyCache.push_back(node);
        }
        return;
    case XUI_TIMELINE_START_PENDING:
        tl->ctl.nRunState = XUI_TIMELINE_RUNNING;
        if (tl->nSettleState == XUI_TIMELINE_STARTED) {
            // A loop restart: back to the start frame, without an announcement.
            XUITimeline_GotoFrame(tl, tl->ctl.nStartFrame);
            return;
        }
        tl->nSettleState = XUI_TIMELINE_STARTED;
        if (tl->ctl.nStartNotifyFrame != -1) {
            tl->ctl.nStartNotifyFrame = -1;
            Xui::g_vTimelineStartNotifyCache.push_back(node);
        }
        return;
    default:
        XUITimeline_Run(tl, ms);
        return;
    }
}

// Handlers may remove timelines while the announcements go out: each entry
// is checked when its turn comes.
void Announce(std::vector<Xui::TimelineNode>& cache, uint32_t id)
{
    for (size_t i = 0; i < cache.size(); ++i) {
        if (!cache[i].bRemoved)
            XUITimeline_NotifyOwner(cache[i].pTimeline, id);
    }
}

// Drops the entries marked removed and those of stopped, settled timelines,
// keeping the others in their order; writes nothing while every entry stays.
void SweepNodes()
{
    auto& nodes = Xui::g_vTimelineNodes;
    size_t kept = 0;
    for (size_t i = 0; i < nodes.size(); ++i) {
        const Xui::TimelineNode node = nodes[i];
        if (node.bRemoved || XUITimeline_IsStopped(node.pTimeline))
            continue;
        if (kept != i)
            nodes[kept] = node;
        ++kept;
    }
    nodes.resize(kept);
}

// One pass over the running timelines.
void _XuiAnimRun(int32_t ms)
{
    if (!Xui::g_vTimelines.empty()) {
        for (XUITimeline* tl : Xui::g_vTimelines)
            Xui::g_vTimelineNodes.push_back(Xui::TimelineNode{tl, 0});
        Xui::g_vTimelines.clear();
    }
    Xui::g_vTimelineStartNotifyCache.clear();
    Xui::g_vTimelineEndNotifyCache.clear();

    // Indexed and sized afresh each time: a step's handlers may mark entries.
    for (size_t i = 0; i < Xui::g_vTimelineNodes.size(); ++i) {
        const Xui::TimelineNode node = Xui::g_vTimelineNodes[i];
        if (!node.bRemoved)
            StepEntry(node, ms);
    }
    Announce(Xui::g_vTimelineStartNotifyCache, XM_TIMELINE_START);
    Announce(Xui::g_vTimelineEndNotifyCache, XM_TIMELINE_END);
    SweepNodes();
}

}  // namespace

XUIRESULT XuiAnimRun(int32_t ms)
{
    int32_t& errorCnt = Xui::g_nAnimErrorCnt;
    int32_t passes = 0;
    if (ms > kStepMs) {
        passes = ms / kStepMs;  // the remainder is dropped
        errorCnt += passes;
    } else {
        errorCnt += 1;
        if (ms == kStepMs)
            passes = 1;
        else
            _XuiAnimRun(ms);
    }
    for (int32_t pass = 1; pass <= passes; ++pass) {
        _XuiAnimRun(kStepMs);
        if (pass >= 4 && (pass - 4) % 3 == 0)
            errorCnt -= 3;
    }
    // 16 ms steps run behind 60 frames per second by 2 ms every three steps.
    if (errorCnt >= 3) {
        const int32_t q = errorCnt / 3;
        _XuiAnimRun(2 * q);
        errorCnt -= 3 * q;
    }
    return XUI_S_OK;
}

XUIRESULT XuiAnimAddTimeline(XUITimeline* timeline)
{
    auto& nodes = Xui::g_vTimelineNodes;
    auto node = std::find(nodes.begin(), nodes.end(), Xui::TimelineNode{timeline, 0});
    if (node != nodes.end()) {
        if (!node->bRemoved)
            return XUI_E_FAIL;
        node->bRemoved = 0;
        return XUI_S_OK;
    }
    auto& waiting = Xui::g_vTimelines;
    if (std::find(waiting.begin(), waiting.end(), timeline) != waiting.end())
        return XUI_E_FAIL;
    waiting.push_front(timeline);
    return XUI_S_OK;
}

XUIRESULT XuiAnimRemoveTimeline(XUITimeline* timeline)
{
    auto& waiting = Xui::g_vTimelines;
    auto queued = std::find(waiting.begin(), waiting.end(), timeline);
    if (queued != waiting.end())
        waiting.erase(queued);
    auto& nodes = Xui::g_vTimelineNodes;
    auto node = std::find(nodes.begin(), nodes.end(), Xui::TimelineNode{timeline, 0});
    if (node != nodes.end())
        node->bRemoved = 1;
    MarkFirst(Xui::g_vTimelineStartNotifyCache, timeline);
    MarkFirst(Xui::g_vTimelineEndNotifyCache, timeline);
    return XUI_S_OK;
}

uint32_t XuiGetSleepInterval()
{
    return kStepMs;
}

XUIRESULT Xui::XuiAnimRemoveObjectTimeline(_XUIOBJ* hObj)
{
    XuiElement* element = XuiElementFromHandle(hObj);
    if (element && element->m_pTimeline) {
        XuiAnimRemoveTimeline(element->m_pTimeline);
        element->m_pTimeline = nullptr;
    }
    return XUI_S_OK;
}

void Xui::XuiClearTimeline()
{
    g_vTimelines.clear();
    g_vTimelineNodes.clear();
    g_vTimelineStartNotifyCache.clear();
    g_vTimelineEndNotifyCache.clear();
    // A restarted UI runtime starts its clock afresh.
    g_nAnimErrorCnt = 0;
}

uint32_t Xui::XuiGetTimelineCount()
{
    return uint32_t(g_vTimelineNodes.size());
}

XUITimeline* Xui::XuiGetTimeline(uint32_t index)
{
    if (index >= g_vTimelineNodes.size() || g_vTimelineNodes[index].bRemoved)
        return nullptr;
    return g_vTimelineNodes[index].pTimeline;
}
