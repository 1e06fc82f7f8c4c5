/*
 * Draws a subtree by depth in two passes. The first walks the tree, adds up z values and inherited
 * alpha, and files the shown elements in a table ordered by depth; the second draws the leaves
 * from that table. Both tables are rebuilt on each render that gets past the visibility checks, so
 * the element pointers in them are meant for that render alone.
 */
#include "IStage/ISSortedRenderGroup.h"

#include "GEBase/Math/FloatHack.h"
#include "GEBase/Math/ttyper.h"
#include "GERender/GLPort.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiElementClass.h"

using namespace Xui;

namespace IStage {

namespace {

bool IsShown(XuiElement* element)
{
    // The preset 0 makes an element that leaves the value unanswered count as hidden.
    int32_t show = 0;
    XuiSendMessageData(XuiGetOuter(element->m_hObj), XM_GET_SHOW_STATE, &show, sizeof(show));
    return show != 0;
}

bool IsControl(XuiElement* element)
{
    return XuiControl::s_hClass && XuiIsInstanceOf(element->m_hObj, XuiControl::s_hClass);
}

XUIRESULT Render(XuiElement* element, XUIMessageRender* render)
{
    // A fresh message is built for each element because it carries that element's own blend mode;
    // the device context is shared.
    XUIMessageRender data;
    XUIMessage message;
    XuiMessageRender(&message, &data, render ? render->hDC : nullptr, 0, element->m_BlendMode);
    return XuiInvokeRender(XuiGetOuter(element->m_hObj), &message);
}

}  // namespace

XUIRESULT ISSortedRenderGroup::OnCreate()
{
    m_hObj->renderDelegate.Bind<ISSortedRenderGroup, &ISSortedRenderGroup::OnRender>(this);
    return XUI_S_OK;
}

XUIRESULT ISSortedRenderGroup::OnKeyDown(XUIMessageInput* input, int32_t& handled)
{
    handled = 1;
    return XuiHandOutInputKeyMessage(XuiGetOuter(m_hObj), input, 1);
}

XUIRESULT ISSortedRenderGroup::OnKeyUp(XUIMessageInput* input, int32_t& handled)
{
    handled = 1;
    return XuiHandOutInputKeyMessage(XuiGetOuter(m_hObj), input, 0);
}

XUIRESULT ISSortedRenderGroup::OnRender(XUIMessageRender* render, int32_t& handled)
{
    handled = 1;
    XuiElement* group = XuiElementFromHandle(m_hObj);
    if (!group || !group->m_Show || !group->m_bShowState ||
        FloatHack::LessThan(FloatHack::FastAbs(group->m_Opacity), ttyper<float>::Epsilon))
        return XUI_S_OK;
    group->UpdateXForm(nullptr, 0, nullptr);
    if (!XuiIsElementVisible(render, m_hObj))
        return XUI_S_OK;
    GLPort::tglPushMulAlpha(group->m_Opacity);
    m_DepthTable.clear();
    // Entries of earlier renders are never read again; dropping them keeps
    // destroyed elements out of the table.
    m_AlphaTable.clear();
    m_AlphaTable[group] = GLPort::tglGetAlpha();
    GetSortedElement(group, render, 0.0f);
    // The map sorts ascending, so walking it backwards draws the largest depth first: 12, then 5,
    // then 0. Elements of equal depth keep their collection order.
    for (auto depth = m_DepthTable.rbegin(); depth != m_DepthTable.rend(); ++depth) {
        for (XuiElement* element : depth->second) {
            // Containers and controls were already rendered at alpha 0 while collecting, and what
            // lies below them has entries of its own.
            if (element->m_pFirstChild || IsControl(element))
                continue;
            GLPort::tglPushAlpha(m_AlphaTable[element]);
            Render(element, render);
            GLPort::tglPopAlpha();
        }
    }
    GLPort::tglPopAlpha();
    return XUI_S_OK;
}

int ISSortedRenderGroup::GetSortedElement(XuiElement* element, XUIMessageRender* render, float depth)
{
    if (!element || !IsShown(element))
        return 0;
    const bool control = IsControl(element);
    if ((element->m_pFirstChild || control) && element != XuiElementFromHandle(m_hObj)) {
        GLPort::tglPushAlpha(0.0f);
        const XUIRESULT hr = Render(element, render);
        GLPort::tglPopAlpha();
        // The recursive calls below ignore this result, so a failure drops one branch while its
        // siblings are still collected.
        if (XUI_FAILED(hr))
            return hr;
    }
    // An entry holds the alpha inherited from above, without the element's own opacity: an entry
    // of 0.8 and an opacity of 0.5 give the children 0.4.
    const float alpha = m_AlphaTable[element] * element->m_Opacity;
    for (XuiElement* child = element->m_pFirstChild; child; child = child->m_pNext) {
        if (!IsShown(child))
            continue;
        // Depth is a running sum: below a parent at 5, a child with z -2 lands at 3.
        float childDepth = depth + child->m_Position.z;
        // A depth that is not a number would break the table's order.
        if (childDepth != childDepth)
            childDepth = depth;
        m_DepthTable[childDepth].push_back(child);
        m_AlphaTable[child] = alpha;
        GetSortedElement(child, render, childDepth);
    }
    if (control) {
        XuiControl* part = XuiControlFromHandle(element->m_hObj);
        // A control's visual is reached through its handle and walked as a further branch. The
        // visual gets an alpha entry but no depth entry here; the elements below it are what this
        // call queues.
        if (XuiElement* visual = part ? XuiElementFromHandle(part->m_hVisual) : nullptr) {
            m_AlphaTable[visual] = alpha;
            GetSortedElement(visual, render, depth + visual->m_Position.z);
        }
    }
    return 0;
}

}  // namespace IStage
