// A figure: a filled and stroked outline through its points.
#pragma once

#include "xui/Core/XuiObjectImplBase.h"
#include "xui/Core/XuiProperty.h"

class TiXmlElement;

namespace Xui {

class XuiFigure : public XuiObjectImplBase<XuiFigure> {
public:
    static constexpr const char* kClassName = "XuiFigure";
    static constexpr const char* kBaseClassName = "XuiElement";

    static const XUIElementPropDef* _GetPropDef(uint32_t* count);

    // The outline data arrive as custom values from the scene files.
    static XUIRESULT SetFillData(uint32_t id, void* instance, const XUIElementPropVal* value);
    static XUIRESULT SetPointsData(uint32_t id, void* instance, const XUIElementPropVal* value);
    static XUIRESULT SetStrokeData(uint32_t id, void* instance, const XUIElementPropVal* value);

    // Turns a "Stroke", "Fill" or "Points" block of a scene file into a
    // custom value and the definition it is stored under; false for any
    // other element.
    static bool ParseInternalDataFromXML(XUIElementPropVal* value, const XUIElementPropDef** def,
                                         const TiXmlElement* element);

    XuiFigure();
    ~XuiFigure();
    XuiFigure(const XuiFigure&) = delete;
    XuiFigure& operator=(const XuiFigure&) = delete;

    XUIElementPropVal m_Fill;
    XUIElementPropVal m_Points;
    XUIElementPropVal m_Stroke;

    int32_t m_Closed = 1;
};

}  // namespace Xui
