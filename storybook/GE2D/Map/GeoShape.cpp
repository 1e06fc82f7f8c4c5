/*
 * Implements the line segment and rectangle shapes on top of a shared base that sees either one as
 * four floats. The base helpers reach those floats through the virtual getData and setData, so
 * bounds, point tests and XML reading and writing are written once for both kinds. Corners are
 * stored in the order given and sorted only when bounds are asked for. Property tables describe
 * the fields to the reflection system, and createShape builds a shape from its type number.
 */
#include "GE2D/Map/GeoShape.h"

#include "GEBase/trace.h"

#include <tinyxml.h>

#include <cmath>
#include <cstdlib>

namespace Terrain2D {

namespace {

// The class is deduced from the member pointer, so one helper serves the base and both shapes. No
// default value is passed.
template <class T, class M>
rflx::PropDef prop(M T::*member, unsigned id, const char* name, const char* description, const char* group)
{
    return rflx::_addPropDef(0, member, rflx::_internal::_memberOffset(member), id, name, description, group,
                             nullptr, nullptr);
}

// The seven properties every shape class lists, with the description of
// "geoAttribute" that the class gives.
#define TERRAIN2D_BASE_PROPS(attributeText)                                                                   \
    prop(&GeoShape::ID, 0, "ID", "ID", "Misc"), prop(&GeoShape::Layer, 1, "Layer", "layerID such as: 0,1,2....", "Misc"), \
        prop(&GeoShape::Zoff, 2, "Zoff", "Zoff Auto set the value ", "Misc"),                                    \
        prop(&GeoShape::geoUsage, 3, "geoUsage", "Usage  Terrain = 1  Camera = 2", "Shape"),                     \
        prop(&GeoShape::geoAttribute, 4, "geoAttribute", attributeText, "Shape"),                                \
        prop(&GeoShape::IntParameter, 5, "IntParameter", "Int Parameter", "Shape"),                              \
        prop(&GeoShape::StringParameter, 6, "StringParameter", "String Parameter", "Shape")

// Saved coordinates are whole numbers, cut towards zero.
int truncated(float v)
{
    // NaN is the one value unequal to itself. It is caught first because the limit tests below are
    // false for it, and converting it to int is undefined.
    if (!(v == v))
        return 0;
    // Values outside the int range are pinned to its ends, since that conversion is undefined too.
    // The upper test uses 2147483648 because a float cannot hold 2147483647 exactly. In range,
    // 12.9 gives 12 and -3.7 gives -3.
    if (v <= -2147483648.0f)
        return INT32_MIN;
    if (v >= 2147483648.0f)
        return INT32_MAX;
    return static_cast<int>(v);
}

} // namespace

float xmlFloat(const TiXmlElement* e, const char* name)
{
    const char* text = e ? e->Attribute(name) : nullptr;
    // Text that does not start with a number also reads as 0. strtod follows the decimal point of
    // the current C locale.
    return text ? static_cast<float>(std::strtod(text, nullptr)) : 0.0f;
}

int xmlInt(const TiXmlElement* e, const char* name)
{
    const char* text = e ? e->Attribute(name) : nullptr;
    return text ? tStrToIntClamped(text) : 0;
}

const rflx::PropDef* GeoShape::_getPropDefs(unsigned* count)
{
    // The shape type is no property; its enumeration is registered here.
    ENUM_eGeoShapeType::_InitEnumInfo();
    static const rflx::PropDef defs[] = {TERRAIN2D_BASE_PROPS(
        "Solid =0  Water=1  Snow=2  Slope=3  TerrainEnd=4 ForbidLeft=5 ForbidUp=6  ForbidDown=7   ForbidRight=8  ")};
    if (count)
        *count = sizeof(defs) / sizeof(defs[0]);
    return defs;
}

// Copies the shared fields but no coordinates, which each copy() adds itself. A field added to
// GeoShape must be added here too, or copies will lose it.
void GeoShape::copyBaseTo(GeoShape& other) const
{
    other.geoName = geoName;
    other.shapeType = shapeType;
    other.ID = ID;
    other.Layer = Layer;
    other.Zoff = Zoff;
    other.geoFlag = geoFlag;
    other.geoUsage = geoUsage;
    other.geoAttribute = geoAttribute;
    other.IntParameter = IntParameter;
    other.StringParameter = StringParameter;
}

void GeoShape::dataBounds(Vec2& min, Vec2& max) const
{
    // Sorts each axis on its own, so a shape drawn in any direction gets a proper box: ends (5, 8)
    // and (2, 10) give min (2, 8) and max (5, 10).
    float d[4] = {};
    getData(d);
    min = Vec2(d[0] < d[2] ? d[0] : d[2], d[1] < d[3] ? d[1] : d[3]);
    max = Vec2(d[0] < d[2] ? d[2] : d[0], d[1] < d[3] ? d[3] : d[1]);
}

bool GeoShape::boxHolds(const Vec2& point, float margin) const
{
    Vec2 min, max;
    getBoundingBox(min, max);
    // The edges count as inside. With x from 0 to 100 and a margin of 10, -10 is held and -10.5 is
    // not.
    return min.x - margin <= point.x && point.x <= max.x + margin && min.y - margin <= point.y &&
           point.y <= max.y + margin;
}

void GeoShape::saveData(TiXmlElement* e) const
{
    if (!e)
        return;
    float d[4] = {};
    getData(d);
    // Fractions are lost here, so a shape that is saved and loaded again can shift by just under
    // one unit per coordinate.
    e->SetAttribute("x1", truncated(d[0]));
    e->SetAttribute("y1", truncated(d[1]));
    e->SetAttribute("x2", truncated(d[2]));
    e->SetAttribute("y2", truncated(d[3]));
}

void GeoShape::loadData(const TiXmlElement* e)
{
    // Missing attributes read as 0, and so does a null element, which puts all four coordinates at
    // 0. Going through setData lets each kind store the points in its own fields.
    const Vec2 points[2] = {Vec2(xmlFloat(e, "x1"), xmlFloat(e, "y1")), Vec2(xmlFloat(e, "x2"), xmlFloat(e, "y2"))};
    setData(points);
}

// Line segments.

const rflx::PropDef* LineSegment::_getPropDefs(unsigned* count)
{
    // Only the two end points are listed, with ids starting at 0; Rectangle's table repeats the
    // shared properties before its own.
    static const rflx::PropDef defs[] = {
        prop(&LineSegment::startPoint, 0, "startPoint", "The start Point", "Position"),
        prop(&LineSegment::endPoint, 1, "endPoint", "The end Point", "Position"),
    };
    if (count)
        *count = sizeof(defs) / sizeof(defs[0]);
    return defs;
}

void LineSegment::getBoundingBox(Box2& box) const { getBoundingBox(box.min, box.max); }

void LineSegment::getBoundingBox(Vec2& min, Vec2& max) const { dataBounds(min, max); }

void LineSegment::getData(float* out) const
{
    out[0] = startPoint.x;
    out[1] = startPoint.y;
    out[2] = endPoint.x;
    out[3] = endPoint.y;
}

void LineSegment::getData(Vec2* out) const
{
    out[0] = startPoint;
    out[1] = endPoint;
}

void LineSegment::getData(tMath::tLineSeg2<float>* segment)
{
    startPoint = segment->a;
    endPoint = segment->b;
}

// Gives the sorted bounds, where the Rectangle form returns its corners as stored.
void LineSegment::getData(Box2& box) const { getBoundingBox(box); }

void LineSegment::setData(const Vec2* points)
{
    startPoint = points[0];
    endPoint = points[1];
}

bool LineSegment::isInAABB(const Vec2& point) const
{
    // Near the segment's box, not near its line: a cheap pre-test.
    return boxHolds(point, 10.0f);
}

void LineSegment::move(const Vec2& by)
{
    startPoint += by;
    endPoint += by;
}

void LineSegment::saveOwnDataToXML(TiXmlElement* e) const { saveData(e); }

void LineSegment::loadOwnDataFromXML(const TiXmlElement* e) { loadData(e); }

// Tests the bounding box, not the distance to the line: for a segment from (0, 0) to (10, 10), the
// point (9, 1) counts as inside.
bool LineSegment::IsPointInShape(Vec2 point) const { return boxHolds(point, 0.0f); }

// The caller owns the returned object and must delete it.
GeoShape* LineSegment::copy() const
{
    LineSegment* other = new LineSegment;
    copyBaseTo(*other);
    other->startPoint = startPoint;
    other->endPoint = endPoint;
    return other;
}

Vec2 LineSegment::NormalLine2D() const
{
    const Vec2 d = endPoint - startPoint;
    // From (0, 0) to (3, 4) the length is 5 and the result (0.6, 0.8), along the line and not
    // across it. The ends must differ, because a length of 0 leaves no direction to divide out.
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    return d / length;
}

// Rectangles.

const rflx::PropDef* Rectangle::_getPropDefs(unsigned* count)
{
    // The shared properties hold ids 0 to 6, so the edges continue from 7.
    static const rflx::PropDef defs[] = {
        TERRAIN2D_BASE_PROPS("Solid =0  Water=1  Snow=2  Slope=3  TerrainEnd=4  ForbidUp=5   ForbidDown=6   "
                             "ForbidRight=7    ForbidLeft=8 "),
        prop(&Rectangle::left, 7, "left", "Rect left", "Shape"),
        prop(&Rectangle::top, 8, "top", "Rect top", "Shape"),
        prop(&Rectangle::right, 9, "right", "Rect right", "Shape"),
        prop(&Rectangle::bottom, 10, "bottom", "Rect bottom", "Shape"),
    };
    if (count)
        *count = sizeof(defs) / sizeof(defs[0]);
    return defs;
}

void Rectangle::getBoundingBox(Box2& box) const { getBoundingBox(box.min, box.max); }

void Rectangle::getBoundingBox(Vec2& min, Vec2& max) const { dataBounds(min, max); }

void Rectangle::getData(float* out) const
{
    out[0] = left;
    out[1] = top;
    out[2] = right;
    out[3] = bottom;
}

void Rectangle::getData(Vec2* out) const
{
    out[0] = Vec2(left, top);
    out[1] = Vec2(right, bottom);
}

void Rectangle::getData(Box2& box) const
{
    box.min = Vec2(left, top);
    box.max = Vec2(right, bottom);
}

// The edges may arrive reversed and are kept so; dataBounds sorts them when a box is needed.
void Rectangle::setData(const Vec2* points)
{
    left = points[0].x;
    top = points[0].y;
    right = points[1].x;
    bottom = points[1].y;
}

bool Rectangle::isInAABB(const Box2& box) const
{
    Vec2 min, max;
    getBoundingBox(min, max);
    // True when the whole rectangle lies within the given box, touching edges included. The
    // overload for a point asks the opposite question, whether the rectangle holds the point.
    return box.min.y <= min.y && max.y <= box.max.y && min.x >= box.min.x && max.x <= box.max.x;
}

void Rectangle::move(const Vec2& by)
{
    // All four edges shift together, which keeps the size.
    left += by.x;
    top += by.y;
    right += by.x;
    bottom += by.y;
}

void Rectangle::saveOwnDataToXML(TiXmlElement* e) const { saveData(e); }

void Rectangle::loadOwnDataFromXML(const TiXmlElement* e) { loadData(e); }

GeoShape* Rectangle::copy() const
{
    Rectangle* other = new Rectangle;
    copyBaseTo(*other);
    other->left = left;
    other->top = top;
    other->right = right;
    other->bottom = bottom;
    return other;
}

// Not virtual; code that holds a GeoShape reaches it through isInAABB with a point.
bool Rectangle::isPointInShape(Vec2 point) const { return boxHolds(point, 0.0f); }

GeoShape* createShape(eGeoShapeType type)
{
    // The constructors set shapeType, so the result already carries its type. A new kind of shape
    // needs a case here, or its number gives null.
    switch (type) {
    case eGST_LineSegment: return new LineSegment;
    case eGST_Rectangle: return new Rectangle;
    default: return nullptr;
    }
}

void RenderLine(float, float, float, Vec2, Vec2, float) {}

void RenderRect(float, float, float, Vec2, Vec2, float) {}

} // namespace Terrain2D

// Placed outside the namespace, so the types are written in full, while the registered names leave
// the namespace out.
RFLX_AUTO_REGISTER(Terrain2D_GeoShape, Terrain2D::GeoShape, rflx::RflxDynamicObject, "GeoShape", "RflxDynamicObject")
RFLX_AUTO_REGISTER(Terrain2D_LineSegment, Terrain2D::LineSegment, Terrain2D::GeoShape, "LineSegment", "GeoShape")
RFLX_AUTO_REGISTER(Terrain2D_Rectangle, Terrain2D::Rectangle, Terrain2D::GeoShape, "Rectangle", "GeoShape")
