// Timelines built by hand for the timeline and clock tests: an owner element
// with named frames and subtimelines whose key frames animate child
// properties.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "XuiTestSupport.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Core/XuiAnim.h"
#include "xui/Core/XuiTimeline.h"

namespace xuitest {

class XuiTimelineFixture : public XuiRuntimeTest {
protected:
    static Xui::XuiElement* E(_XUIOBJ* h) { return Xui::XuiElementFromHandle(h); }

    // A timeline owned by the element, with the named frames and empty
    // subtimelines.
    XUITimeline* NewTimeline(_XUIOBJ* owner, uint32_t subtimelines, std::vector<XUINamedFrame> named = {})
    {
        XUITimeline* tl = static_cast<XUITimeline*>(XuiAllocFunc(sizeof(XUITimeline)));
        XUITimeline_Construct(tl);
        tl->hOwner = E(owner)->m_hObj;
        tl->nSubtimelines = subtimelines;
        if (subtimelines) {
            tl->pSubtimelines = static_cast<XUISubtimeline*>(XuiAllocFunc(subtimelines * sizeof(XUISubtimeline)));
            for (uint32_t i = 0; i < subtimelines; ++i)
                XUISubtimeline_Construct(&tl->pSubtimelines[i]);
        }
        if (!named.empty()) {
            tl->pNamedFrames = static_cast<XUINamedFrame*>(XuiAllocFunc(named.size() * sizeof(XUINamedFrame)));
            std::copy(named.begin(), named.end(), tl->pNamedFrames);
            tl->nNamedFrames = uint32_t(named.size());
        }
        EXPECT_EQ(XUI_S_OK, XuiElementSetTimeline(owner, tl));
        return tl;
    }

    // Tracks of the target's element properties and key frames at the
    // frames, with empty values to fill.
    static void SetUpSubtimeline(XUISubtimeline* sub, _XUIOBJ* target, std::vector<const char*> properties,
                                 std::vector<int32_t> frames)
    {
        _XUIOBJ* part = E(target)->m_hObj;
        sub->hTarget = part;
        sub->nTracks = uint32_t(properties.size());
        sub->pTracks = static_cast<XUITimelinePropBinding*>(
            XuiAllocFunc(std::max<size_t>(1, properties.size()) * sizeof(XUITimelinePropBinding)));
        for (size_t t = 0; t < properties.size(); ++t) {
            const XUIElementPropDef* def = nullptr;
            EXPECT_EQ(XUI_S_OK, XuiObjectGetPropertyDef(part, properties[t], &def)) << properties[t];
            sub->pTracks[t] = XUITimelinePropBinding{Xui::XuiPropObjFromHandle(part), def, 0};
        }
        XUIElementPropVal* values = nullptr;
        sub->pKeyFrames = XUIKeyFrame_AllocArray(uint32_t(frames.size()), sub->nTracks, &values);
        sub->nKeyFrames = uint32_t(frames.size());
        for (size_t k = 0; k < frames.size(); ++k)
            sub->pKeyFrames[k].nFrame = frames[k];
        XUISubtimeline_GetAnimLength(sub);
    }

    static XUIElementPropVal* Value(XUISubtimeline* sub, uint32_t key, uint32_t track)
    {
        return &sub->pKeyFrames[key].pValues[track];
    }

    static XUINamedFrame Named(const char* name, int32_t frame, uint32_t command, int32_t target = -1)
    {
        return XUINamedFrame{name, frame, command, target};
    }

    size_t Count(const std::string& entry)
    {
        return size_t(std::count(g_log.begin(), g_log.end(), entry));
    }

    // Runs the clock in 16 ms calls until the timeline stops (at most calls).
    static int RunUntilStopped(XUITimeline* tl, int calls = 400)
    {
        int n = 0;
        while (n < calls && !XUITimeline_IsStopped(tl)) {
            XuiAnimRun(16);
            ++n;
        }
        return n;
    }
};

}  // namespace xuitest
