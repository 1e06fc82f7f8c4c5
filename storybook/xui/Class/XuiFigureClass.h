// A figure: a vector shape whose points are joined by cubic Bezier segments,
// optionally closed, with a stroke colour and width and a fill description.
// Scene files describe it by three blocks of its property list, "Stroke",
// "Fill" and "Points", which the scene reader hands to the figure's parser;
// each becomes a custom value (a byte block, also kept in the ".xub" cache)
// of the properties "<Stroke>", "<Fill>" and "<Points>", which the figure's
// setters unpack. The outline is drawn as adaptively tessellated line strips;
// the fill, the stroke width and the point flags are kept, not drawn.
#pragma once

#include <string>
#include <vector>

#include "xui/Core/XuiObjectImplBase.h"
#include "xui/Core/XuiProperty.h"

class TiXmlElement;
struct XUIMessageDiscardResources;

// One point of the outline with the two control points of the segment that
// starts at it, and a flag that is stored only.
struct XUIFigurePoint {
    float x, y;
    float c1x, c1y;
    float c2x, c2y;
    uint32_t flag;
};
static_assert(sizeof(XUIFigurePoint) == 28, "a point is 28 bytes in the \"<Points>\" value");

struct XUIGradientStop {
    uint32_t colour;
    float position;
};

namespace Xui {

// The custom values "<Fill>" and "<Points>" hold at most this many bytes
// after their byte count.
constexpr uint32_t kFigureValueMaxBytes = 10240;
// The most points a "<Points>" value holds.
constexpr uint32_t kFigureMaxPoints = (kFigureValueMaxBytes - 4) / sizeof(XUIFigurePoint);

class XuiFigure : public XuiObjectImplBase<XuiFigure> {
public:
    static constexpr const char* kClassName = "XuiFigure";
    static constexpr const char* kBaseClassName = "XuiElement";

    struct Fill {
        uint8_t fillType = 0;
        uint8_t wrapX = 0;
        uint8_t wrapY = 0;
        uint8_t transformVersion = 1;
        std::string textureFileName;
        uint32_t numStops = 0;
        std::vector<XUIGradientStop> stops;
        float translation[3] = {0.0f, 0.0f, 0.0f};
        float scale[3] = {1.0f, 1.0f, 1.0f};
        float rotation = 0.0f;
    };

    static const XUIElementPropDef* _GetPropDef(uint32_t* count);

    // The outline data arrive as custom values; 0x80004005 for a value
    // without data or shorter than its own fields.
    static XUIRESULT SetFillData(uint32_t id, void* instance, const XUIElementPropVal* value);
    static XUIRESULT SetPointsData(uint32_t id, void* instance, const XUIElementPropVal* value);
    static XUIRESULT SetStrokeData(uint32_t id, void* instance, const XUIElementPropVal* value);

    // Turns a "Stroke", "Fill" or "Points" block of a scene file into a
    // custom value and the definition it is stored under; false for any
    // other element.
    static bool ParseInternalDataFromXML(XUIElementPropVal* value, const XUIElementPropDef** def,
                                         const TiXmlElement* element);

    XUIRESULT OnCreate();
    XUIRESULT OnRender(XUIMessageRender* render, int32_t& handled);
    XUIRESULT OnDiscardResources(XUIMessageDiscardResources* discard, int32_t& handled);
    XUIRESULT OnGetDiscardFlags(XUIMessageDiscardResources* flags, int32_t& handled);

    int32_t m_Closed = 1;
    Fill m_Fill;
    float m_StrokeWidth = 0.0f;
    uint32_t m_StrokeColor = 0xFFFFFFFFu;  // alpha, blue, green, red (red in the low byte)
    std::vector<XUIFigurePoint> m_Points;
};

// The definitions the parser hands back with a parsed value.
extern const XUIElementPropDef InternalData_Stroke_PropDef;
extern const XUIElementPropDef InternalData_Fill_PropDef;
extern const XUIElementPropDef InternalData_Points_PropDef;

// The vertices of the segment from p to q: the first point, the points where
// the direction has turned far enough since the last one, and q; at most
// 102 points (x, y pairs). Returns how many were written.
constexpr int kBezierMaxVertices = 102;
int XuiTessellateCubicBezier(const XUIFigurePoint& p, const XUIFigurePoint& q, float xy[2 * kBezierMaxVertices]);

// Draws one segment as a line strip in the colour (bytes red, green, blue,
// alpha in memory).
void _Draw_Tessellated_CubicBezier(const XUIFigurePoint& p, const XUIFigurePoint& q, uint32_t colour);

}  // namespace Xui
