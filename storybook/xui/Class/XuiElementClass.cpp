#include "xui/Class/XuiElementClass.h"

#include "GEBase/trace.h"
#include "xui/Core/XuiNameTable.h"

namespace {

_XUIOBJ* OwnHandle(Xui::XuiElement* element)
{
    return element ? element->m_hObj : nullptr;
}

}  // namespace

const XUIElementPropDef* Xui::XuiElement::_GetPropDef(uint32_t* count)
{
    static XUIElementPropDef table[16];
    static bool filled = false;
    if (!filled) {
        table[0] = XuiPropDef<XuiElement>(XuiSharedPropName("Anchor"), XUI_EPT_UNSIGNED, &XuiElement::m_Anchor,
                                          XuiDefault_UnsignedZero(), "combobox unsigned anchor");
        table[1] = XuiPropDef<XuiElement>(XuiSharedPropName("BlendMode"), XUI_EPT_UNSIGNED, &XuiElement::m_BlendMode,
                                          XuiDefault_UnsignedZero(), "combobox unsigned blendmode");
        table[2] = XuiPropDef<XuiElement>(XuiSharedPropName("ClipChildren"), XUI_EPT_BOOL, &XuiElement::m_ClipChildren,
                                          XuiDefault_False(), "checkbox bool");
        table[3] = XuiPropDef<XuiElement>(XuiSharedPropName("ColorWriteFlags"), XUI_EPT_UNSIGNED,
                                          &XuiElement::m_ColorWriteFlags, XuiDefault_UnsignedZero(),
                                          "dialog unsigned colorflag");
        table[4] = XuiPropDef<XuiElement>(XuiSharedPropName("DisableFocusRecursion"), XUI_EPT_BOOL,
                                          &XuiElement::m_DisableFocusRecursion, XuiDefault_False(), "checkbox bool");
        table[5] = XuiPropDef<XuiElement>(XuiSharedPropName("DisableTimelineRecursion"), XUI_EPT_BOOL,
                                          &XuiElement::m_DisableTimelineRecursion, XuiDefault_False(), "checkbox bool");
        table[6] = XuiPropDef<XuiElement>(XuiSharedPropName("EnableEffects"), XUI_EPT_BOOL,
                                          &XuiElement::m_EnableEffects, XuiDefault_False(), "checkbox bool");
        table[7] = XuiPropDef<XuiElement>(XuiSharedPropName("Height"), XUI_EPT_FLOAT, &XuiElement::m_Height,
                                          XuiDefault_FloatZero(), "lineedit float");
        table[8] = XuiPropDef<XuiElement>(XuiSharedPropName("Id"), XUI_EPT_STRING, &XuiElement::m_Id,
                                          XuiDefault_EmptyString(), "lineedit string");
        table[9] = XuiPropDef<XuiElement>(XuiSharedPropName("Opacity"), XUI_EPT_FLOAT, &XuiElement::m_Opacity,
                                          XuiDefault_FloatOne(), "lineedit float");
        table[10] = XuiPropDef<XuiElement>(XuiSharedPropName("Pivot"), XUI_EPT_VECTOR, &XuiElement::m_Pivot,
                                           XuiDefault_Vector(), "lineedit vector");
        table[11] = XuiPropDef<XuiElement>(XuiSharedPropName("Position"), XUI_EPT_VECTOR, &XuiElement::m_Position,
                                           XuiDefault_Vector(), "lineedit vector");
        table[12] = XuiPropDef<XuiElement>(XuiSharedPropName("Rotation"), XUI_EPT_QUATERNION,
                                           &XuiElement::m_Rotation, XuiDefault_Quaternion(), "spinbox rotation");
        table[13] = XuiPropDef<XuiElement>(XuiSharedPropName("Scale"), XUI_EPT_VECTOR, &XuiElement::m_Scale,
                                           XuiDefault_ScaleVector(), "lineedit vector");
        table[14] = XuiPropDef<XuiElement>(XuiSharedPropName("Show"), XUI_EPT_BOOL, &XuiElement::m_Show,
                                           XuiDefault_True(), "checkbox bool");
        table[15] = XuiPropDef<XuiElement>(XuiSharedPropName("Width"), XUI_EPT_FLOAT, &XuiElement::m_Width,
                                           XuiDefault_FloatZero(), "lineedit float");
        filled = true;
    }
    XuiSortPropDefs(table, 16);
    *count = 16;
    return table;
}

XUIRESULT Xui::XuiElement::OnCreate()
{
    m_bShowState = 1;
    return XUI_S_OK;
}

XUIRESULT Xui::XuiElement::OnDestroy()
{
    while (XuiElement* child = m_pFirstChild) {
        child->Unlink(false);
        // An unlinked element keeps its parent reference; a child that
        // refuses to go must not point at its destroyed parent.
        child->m_pParent = nullptr;
        XUIRESULT hr = XuiDestroyObject(XuiGetOuter(child->m_hObj));
        if (XUI_FAILED(hr))
            trace(__FILE__, __LINE__, false, false, false, "%s %s XM_DESTROY message not handled!",
                  "[Xui Runtime] Error:", child->m_Id.c_str());
    }
    return XUI_S_OK;
}

XUIRESULT Xui::XuiElement::OnGetShowState(int32_t* show, int32_t& handled)
{
    if (show)
        *show = (m_Show && m_bShowState) ? 1 : 0;
    handled = 1;
    return XUI_S_OK;
}

XUIRESULT Xui::XuiElement::OnSetShowState(int32_t show, int32_t& handled)
{
    if (show)
        m_Show = show;
    m_bShowState = show;
    handled = 1;
    return XUI_S_OK;
}

XUIRESULT Xui::XuiElement::OnInit(XUIMessageInit*, int32_t& handled)
{
    handled = 1;
    return XUI_S_OK;
}

XUIRESULT Xui::XuiElement::OnInitResources(XUIMessage*, int32_t& handled)
{
    handled = 1;
    return XUI_S_OK;
}

XUIRESULT Xui::XuiElement::OnGetDisableFocusRecursion(int32_t* disable, int32_t& handled)
{
    if (disable)
        *disable = m_DisableFocusRecursion;
    handled = 1;
    return XUI_S_OK;
}

XUIRESULT Xui::XuiElement::OnSetDisableFocusRecursion(int32_t disable, int32_t& handled)
{
    m_DisableFocusRecursion = disable;
    handled = 1;
    return XUI_S_OK;
}

bool Xui::XuiElement::IsChild(const XuiElement* element) const
{
    for (const XuiElement* child = m_pFirstChild; child; child = child->m_pNext) {
        if (child == element)
            return true;
    }
    return false;
}

XUIRESULT Xui::XuiElement::AddChildEnd(XuiElement* child, bool notify)
{
    if (!child)
        return XUI_E_POINTER;
    if (IsChild(child))
        return XUI_E_FAIL;
    child->Unlink(notify);
    child->m_pParent = this;
    child->m_pPrev = m_pLastChild;
    child->m_pNext = nullptr;
    if (m_pLastChild)
        m_pLastChild->m_pNext = child;
    else
        m_pFirstChild = child;
    m_pLastChild = child;
    return XUI_S_OK;
}

XUIRESULT Xui::XuiElement::Unlink(bool)
{
    if (!m_pParent || !m_pParent->m_pFirstChild)
        return XUI_S_OK;
    if (!m_pParent->IsChild(this))
        return static_cast<XUIRESULT>(0x80300017u);
    if (m_pPrev)
        m_pPrev->m_pNext = m_pNext;
    else
        m_pParent->m_pFirstChild = m_pNext;
    if (m_pNext)
        m_pNext->m_pPrev = m_pPrev;
    else
        m_pParent->m_pLastChild = m_pPrev;
    return XUI_S_OK;
}

Xui::XuiElement* Xui::XuiElementFromHandle(_XUIOBJ* hObj)
{
    return hObj ? hObj->pElement : nullptr;
}

XUIRESULT XuiElementGetId(_XUIOBJ* hObj, const char** id)
{
    Xui::XuiElement* element = Xui::XuiElementFromHandle(hObj);
    if (!element || !id)
        return XUI_E_INVALID_OBJECT;
    *id = element->m_Id.c_str();
    return XUI_S_OK;
}

XUIRESULT XuiElementAddChild(_XUIOBJ* hParent, _XUIOBJ* hChild)
{
    Xui::XuiElement* parent = Xui::XuiElementFromHandle(hParent);
    Xui::XuiElement* child = Xui::XuiElementFromHandle(hChild);
    if (!parent || !child)
        return XUI_E_INVALID_OBJECT;
    return parent->AddChildEnd(child, true);
}

XUIRESULT XuiElementUnlink(_XUIOBJ* hObj)
{
    Xui::XuiElement* element = Xui::XuiElementFromHandle(hObj);
    if (!element)
        return XUI_E_INVALID_OBJECT;
    return element->Unlink(true);
}

XUIRESULT XuiElementGetParent(_XUIOBJ* hObj, _XUIOBJ** hParent)
{
    Xui::XuiElement* element = Xui::XuiElementFromHandle(hObj);
    if (!element || !hParent)
        return XUI_E_INVALID_OBJECT;
    *hParent = OwnHandle(element->m_pParent);
    return XUI_S_OK;
}

XUIRESULT XuiElementGetFirstChild(_XUIOBJ* hObj, _XUIOBJ** hChild)
{
    Xui::XuiElement* element = Xui::XuiElementFromHandle(hObj);
    if (!element || !hChild)
        return XUI_E_INVALID_OBJECT;
    *hChild = OwnHandle(element->m_pFirstChild);
    return XUI_S_OK;
}

XUIRESULT XuiElementGetNext(_XUIOBJ* hObj, _XUIOBJ** hNext)
{
    Xui::XuiElement* element = Xui::XuiElementFromHandle(hObj);
    if (!element || !hNext)
        return XUI_E_INVALID_OBJECT;
    *hNext = OwnHandle(element->m_pNext);
    return XUI_S_OK;
}
