#include "xui/Class/XuiFigureClass.h"

#include "xui/Core/XuiNameTable.h"

const XUIElementPropDef* Xui::XuiFigure::_GetPropDef(uint32_t* count)
{
    static XUIElementPropDef table[4];
    static bool filled = false;
    if (!filled) {
        table[0].szPropName = "<Fill>";
        table[0].dwPropType = XUI_EPT_CUSTOM;
        table[0].pfnSetProp = &SetFillData;
        table[1].szPropName = "<Points>";
        table[1].dwPropType = XUI_EPT_CUSTOM;
        table[1].pfnSetProp = &SetPointsData;
        table[2].szPropName = "<Stroke>";
        table[2].dwPropType = XUI_EPT_CUSTOM;
        table[2].pfnSetProp = &SetStrokeData;
        table[3] = XuiPropDef<XuiFigure>(
            XuiSharedPropName("Closed"), XUI_EPT_BOOL, &XuiFigure::m_Closed, XuiDefault_True(), "checkbox bool");
        XuiSortPropDefs(table, 4);
        filled = true;
    }
    *count = 4;
    return table;
}

namespace {

XUIRESULT StoreOutline(XUIElementPropVal* member, const XUIElementPropVal* value)
{
    if (value->type != XUI_EPT_CUSTOM)
        return XUI_E_PROPERTY_TYPE;
    return XUIElementPropVal_Copy(member, value);
}

} // namespace

Xui::XuiFigure::XuiFigure()
{
    XUIElementPropVal_Construct(&m_Fill);
    XUIElementPropVal_Construct(&m_Points);
    XUIElementPropVal_Construct(&m_Stroke);
}

Xui::XuiFigure::~XuiFigure()
{
    XUIElementPropVal_Destruct(&m_Fill);
    XUIElementPropVal_Destruct(&m_Points);
    XUIElementPropVal_Destruct(&m_Stroke);
}

XUIRESULT Xui::XuiFigure::SetFillData(uint32_t, void* instance, const XUIElementPropVal* value)
{
    return StoreOutline(&static_cast<XuiFigure*>(instance)->m_Fill, value);
}

XUIRESULT Xui::XuiFigure::SetPointsData(uint32_t, void* instance, const XUIElementPropVal* value)
{
    return StoreOutline(&static_cast<XuiFigure*>(instance)->m_Points, value);
}

XUIRESULT Xui::XuiFigure::SetStrokeData(uint32_t, void* instance, const XUIElementPropVal* value)
{
    return StoreOutline(&static_cast<XuiFigure*>(instance)->m_Stroke, value);
}

// The outline blocks are not read yet: the scene reader reports them as
// unknown properties.
bool Xui::XuiFigure::ParseInternalDataFromXML(XUIElementPropVal*, const XUIElementPropDef**, const TiXmlElement*)
{
    return false;
}
