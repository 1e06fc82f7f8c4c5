// Terrain shapes of a GE2D level: line segments and rectangles with a usage
// (terrain or camera limit), an attribute (solid, slope, camera-forbid side)
// and a depth layer. Reflected, so that levels and tools name them by class.
#pragma once
#include "GEBase/Math/tAABB.h"
#include "GEBase/Math/tLineSeg2.h"
#include "GEBase/RflxBind.h"

#include <cstdint>
#include <string>

class TiXmlElement;

// Fixed 32-bit types: loaders store whatever number the data holds.
enum eGeoShapeType : int32_t { eGST_UnDefine = 0, eGST_LineSegment = 1, eGST_Rectangle = 2 };
enum eGeoUsage : int32_t { eGU_Default = 0, eGU_Terrain = 1, eGU_Camera = 2 };
enum eGeoAttribute : int32_t {
    eGA_EntityBlock = 0,
    eGA_EntityTerrain = 1,
    eGA_Default = 0,
    eGA_TerrainSolid = 1,
    eGA_TerrainSlope = 2,
    eGA_TerrainWater = 3,
    eGA_TerrainEnd = 4,
    eGA_CameraForbidLeft = 5,
    eGA_CameraForbidUp = 6,
    eGA_CameraForbidRight = 7,
    eGA_CameraForbidDown = 8,
};

RFLX_ENUM_REGISTRAR(eGeoShapeType, "eGeoShapeType", {"eGST_UnDefine", eGST_UnDefine},
                    {"eGST_LineSegment", eGST_LineSegment}, {"eGST_Rectangle", eGST_Rectangle});
RFLX_ENUM_TYPE(eGeoShapeType, ENUM_eGeoShapeType);
RFLX_ENUM_REGISTRAR(eGeoUsage, "eGeoUsage", {"eGU_Default", eGU_Default}, {"eGU_Terrain", eGU_Terrain},
                    {"eGU_Camera", eGU_Camera});
RFLX_ENUM_TYPE(eGeoUsage, ENUM_eGeoUsage);
RFLX_ENUM_REGISTRAR(eGeoAttribute, "eGeoAttribute", {"eGA_EntityBlock", eGA_EntityBlock},
                    {"eGA_EntityTerrain", eGA_EntityTerrain}, {"eGA_Default", eGA_Default},
                    {"eGA_TerrainSolid", eGA_TerrainSolid}, {"eGA_TerrainSlope", eGA_TerrainSlope},
                    {"eGA_TerrainWater", eGA_TerrainWater}, {"eGA_TerrainEnd", eGA_TerrainEnd},
                    {"eGA_CameraForbidLeft", eGA_CameraForbidLeft}, {"eGA_CameraForbidUp", eGA_CameraForbidUp},
                    {"eGA_CameraForbidRight", eGA_CameraForbidRight},
                    {"eGA_CameraForbidDown", eGA_CameraForbidDown});
RFLX_ENUM_TYPE(eGeoAttribute, ENUM_eGeoAttribute);

namespace Terrain2D {

typedef tMath::tVector<float, 2> Vec2;
typedef tMath::tAABB<float, 2> Box2;

// The shape data of both kinds is four floats x1, y1, x2, y2: a segment's two
// ends, or a rectangle's left, top, right and bottom edges.
class GeoShape : public rflx::RttiBind<GeoShape, rflx::RflxDynamicObject> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(GeoShape)
    static const rflx::PropDef* _getPropDefs(unsigned* count);

    virtual void getBoundingBox(Box2&) const {}
    virtual void getBoundingBox(Vec2&, Vec2&) const {}
    virtual void getData(float*) const {}
    virtual void getData(Vec2*) const {}
    // A line segment takes the given segment's ends: this form writes.
    virtual void getData(tMath::tLineSeg2<float>*) {}
    virtual void getData(Box2&) const {}
    virtual void setData(const Vec2*) {}
    virtual bool isInAABB(const Box2&) const { return false; }
    virtual bool isInAABB(const Vec2&) const { return false; }
    virtual void render(float, float, float) {}
    virtual void move(const Vec2&) {}
    virtual void saveOwnDataToXML(TiXmlElement*) const {}
    virtual void loadOwnDataFromXML(const TiXmlElement*) {}
    virtual bool IsPointInShape(Vec2) const { return false; }
    virtual GeoShape* copy() const { return nullptr; }

    std::string geoName;
    eGeoShapeType shapeType = eGST_UnDefine;
    uint32_t ID = 0;
    int32_t Layer = 0;
    double Zoff = 0.0;
    int32_t geoFlag = 1;
    eGeoUsage geoUsage = eGU_Terrain;
    eGeoAttribute geoAttribute = eGA_Default;
    int32_t IntParameter = 0;
    std::string StringParameter;

protected:
    // What both kinds do with their four floats of shape data.
    void copyBaseTo(GeoShape& other) const;
    void dataBounds(Vec2& min, Vec2& max) const;
    // The point lies in the bounding box grown by margin on every side.
    bool boxHolds(const Vec2& point, float margin) const;
    void saveData(TiXmlElement* e) const;
    void loadData(const TiXmlElement* e);
};

class LineSegment : public rflx::RttiBind<LineSegment, GeoShape> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(LineSegment)
    static const rflx::PropDef* _getPropDefs(unsigned* count);

    LineSegment() { shapeType = eGST_LineSegment; }

    using GeoShape::getBoundingBox;
    using GeoShape::getData;
    using GeoShape::isInAABB;

    void getBoundingBox(Box2& box) const override;
    void getBoundingBox(Vec2& min, Vec2& max) const override;
    void getData(float* out) const override;
    void getData(Vec2* out) const override;
    void getData(tMath::tLineSeg2<float>* segment) override;
    void getData(Box2& box) const override;
    void setData(const Vec2* points) override;
    bool isInAABB(const Vec2& point) const override;
    void move(const Vec2& by) override;
    void saveOwnDataToXML(TiXmlElement* e) const override;
    void loadOwnDataFromXML(const TiXmlElement* e) override;
    bool IsPointInShape(Vec2 point) const override;
    GeoShape* copy() const override;

    // The unit direction from the start towards the end.
    Vec2 NormalLine2D() const;

    Vec2 startPoint{0.0f, 0.0f};
    Vec2 endPoint{0.0f, 0.0f};
};

class Rectangle : public rflx::RttiBind<Rectangle, GeoShape> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(Rectangle)
    static const rflx::PropDef* _getPropDefs(unsigned* count);

    Rectangle() { shapeType = eGST_Rectangle; }

    using GeoShape::getBoundingBox;
    using GeoShape::getData;
    using GeoShape::isInAABB;

    void getBoundingBox(Box2& box) const override;
    void getBoundingBox(Vec2& min, Vec2& max) const override;
    void getData(float* out) const override;
    void getData(Vec2* out) const override;
    // The corners as stored, not reordered.
    void getData(Box2& box) const override;
    void setData(const Vec2* points) override;
    bool isInAABB(const Box2& box) const override;
    bool isInAABB(const Vec2& point) const override { return isPointInShape(point); }
    void move(const Vec2& by) override;
    void saveOwnDataToXML(TiXmlElement* e) const override;
    void loadOwnDataFromXML(const TiXmlElement* e) override;
    GeoShape* copy() const override;

    bool isPointInShape(Vec2 point) const;

    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
};

// Attributes of the terrain XML forms: a decimal number, or an integer whose
// fraction is cut off (brought into int range); a missing one reads as 0.
float xmlFloat(const TiXmlElement* e, const char* name);
int xmlInt(const TiXmlElement* e, const char* name);

// A new shape of the kind, owned by the caller; null for any other type.
GeoShape* createShape(eGeoShapeType type);

// Debug drawing hooks; the release title draws no terrain.
void RenderLine(float, float, float, Vec2, Vec2, float);
void RenderRect(float, float, float, Vec2, Vec2, float);

} // namespace Terrain2D
