// Elements that write down each render they get: their id, the absolute
// alpha and the GL viewport at that moment; they fill their box in red. A
// leaf probe is a plain element, an item probe a control; a failing probe is
// a leaf whose render fails after drawing.
#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include "CameraSceneTestSupport.h"
#include "GEBase/sys.h"
#include "Selk/HostControl.h"
#include "StageScreenSupport.h"

#include "GERender/GLPort.h"
#include "GERender/RHI.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Core/XuiObjectImplBase.h"
#include "xui/Core/XuiRender_GL.h"

namespace stagetest {

struct RenderSeen {
    std::string id;
    float alpha;
    RHI::Viewport viewport;
};

inline std::vector<RenderSeen>& RendersSeen()
{
    static std::vector<RenderSeen> seen;
    return seen;
}

// The ids of the renders seen, in order.
inline std::vector<std::string> RenderedIds()
{
    std::vector<std::string> ids;
    for (const RenderSeen& r : RendersSeen())
        ids.push_back(r.id);
    return ids;
}

template <int Kind>
class RenderProbe : public XuiObjectImplBase<RenderProbe<Kind>> {
public:
    static constexpr const char* kClassName =
        Kind == 0 ? "TestLeafProbe" : Kind == 1 ? "TestItemProbe" : "TestFailingProbe";
    static constexpr const char* kBaseClassName = Kind == 1 ? "XuiControl" : "XuiElement";

    XUIRESULT OnCreate()
    {
        this->m_hObj->renderDelegate.template Bind<RenderProbe, &RenderProbe::OnRender>(this);
        return XUI_S_OK;
    }

    XUIRESULT OnRender(XUIMessageRender*, int32_t& handled)
    {
        handled = 1;
        Xui::XuiElement* e = Xui::XuiElementFromHandle(this->m_hObj);
        // Renders at alpha 0 are the sorted group's unseen passes.
        if (GLPort::tglGetAlpha() == 0.0f)
            return XUI_S_OK;
        RenderSeen seen{e->m_Id, GLPort::tglGetAlpha(), {}};
        RHI::GetViewport(&seen.viewport);
        RendersSeen().push_back(seen);
        e->UpdateXForm(nullptr, 0, nullptr);
        RHI::SetMatrix(RHI::MM_World, e->m_FullXForm.data());
        Xui::XuiDrawQuad(0, 0, e->m_Width, e->m_Height, 0xFF0000FFu);
        RHI::SetMatrixIdentity(RHI::MM_World);
        return Kind == 2 ? XUI_E_FAIL : XUI_S_OK;
    }
};

using LeafProbe = RenderProbe<0>;
using ItemProbe = RenderProbe<1>;
using FailingProbe = RenderProbe<2>;

// The stage module on the GL pbuffer and the host's virtual clock, with the
// probe classes registered.
class ProbeSceneTest : public CameraSceneTest {
protected:
    void SetUp() override
    {
        gltest::makeCurrent();
        gltest::initDynamicRender();
        Quorvel::Selk::Host::UseVirtualClock(true);
        CameraSceneTest::SetUp();
        ASSERT_EQ(XUI_S_OK, LeafProbe::Register());
        ASSERT_EQ(XUI_S_OK, ItemProbe::Register());
        ASSERT_EQ(XUI_S_OK, FailingProbe::Register());
        XuiBuildInheritingTree();
        RendersSeen().clear();
    }

    void TearDown() override
    {
        for (auto it = mRoots.rbegin(); it != mRoots.rend(); ++it)
            XuiDestroyObject(*it);
        mRoots.clear();
        FailingProbe::Unregister();
        ItemProbe::Unregister();
        LeafProbe::Unregister();
        CameraSceneTest::TearDown();
    }

    // Names the root object and makes it the parent's last child (children
    // are found by the id they had when linked); the child.
    _XUIOBJ* Link(_XUIOBJ* parent, _XUIOBJ* child, const std::string& id)
    {
        Xui::XuiElementFromHandle(child)->m_Id = id;
        mRoots.erase(std::find(mRoots.begin(), mRoots.end(), child));
        EXPECT_EQ(XUI_S_OK, XuiElementAddChild(parent, child));
        return child;
    }

    // An object of the class at (x, y, z) of the size, linked under the
    // parent with the id.
    _XUIOBJ* MakeChild(_XUIOBJ* parent, const char* className, const std::string& id, float x, float y, float z,
                       float w, float h)
    {
        _XUIOBJ* child = Link(parent, Make(className, x, y, w, h), id);
        const XUIVector position = {x, y, z};
        XuiElementSetPosition(child, &position);
        return child;
    }

    // One frame that lasts `seconds` on the clock, drawn from the root; the
    // renders seen are those of this frame.
    static XUIRESULT Frame(_XUIOBJ* root, float seconds, int32_t* handled = nullptr)
    {
        Quorvel::Selk::Host::AdvanceClock(uint64_t(seconds * 1e6f));
        sys::updateGlobalTimer();
        RendersSeen().clear();
        return DrawOnScreen(root, handled);
    }
};

}  // namespace stagetest
