// Elements that write down each render they get: their id, the absolute
// alpha and the GL viewport at that moment; they fill their box in red. A
// leaf probe is a plain element, an item probe a control.
#pragma once
#include <string>
#include <vector>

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
    static constexpr const char* kClassName = Kind == 0 ? "TestLeafProbe" : "TestItemProbe";
    static constexpr const char* kBaseClassName = Kind == 0 ? "XuiElement" : "XuiControl";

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
        return XUI_S_OK;
    }
};

using LeafProbe = RenderProbe<0>;
using ItemProbe = RenderProbe<1>;

}  // namespace stagetest
