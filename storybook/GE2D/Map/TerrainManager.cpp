/*
 * Loads a level's terrain layers and shapes from XML or a binary block, and tests boxes against
 * them for collision, push-out and ground height. mLayerZ holds the layer depths in descending
 * order; a terrain query turns its layer number into a z through layerZ, and the quad tree returns
 * candidate shapes with exactly that z. The detect and height queries then test the candidates one
 * by one, since sharing a leaf with the box does not mean touching it. Corrections are subtracted
 * from the box position, and y grows downwards, so a smaller y is higher.
 */
#include "GE2D/Map/TerrainManager.h"

#include "GEBase/Math/tGeometry.h"
#include "GEBase/XmlFile.h"
#include "GEBase/trace.h"

#include <tinyxml.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

using Terrain2D::GeoShape;

namespace {

// Shapes of the older level form go into a table of this size.
const unsigned kOriShapeTable = 200;
// Below this the run of a segment counts as vertical.
const float kVerticalRun = 0.000001f;
// A segment counts for the height when it crosses the box grown downwards by
// this; a rectangle when its top lies within kRectangleReach below the box.
const float kSegmentReach = 10.0f;
const float kRectangleReach = 1.0f;

float sign(float v) { return v < 0 ? -1.0f : (v > 0 ? 1.0f : 0.0f); }

tMath::tLineSeg2<float> segmentOf(const float* d)
{
    return tMath::tLineSeg2<float>(tMath::tVector<float, 2>(d[0], d[1]), tMath::tVector<float, 2>(d[2], d[3]));
}

struct Named {
    const char* name;
    int value;
};

int valueOf(const char* text, const Named* table, size_t count)
{
    for (size_t i = 0; text && i < count; ++i) {
        if (std::strcmp(text, table[i].name) == 0)
            return table[i].value;
    }
    return 0;
}

// The height of a segment's line at X; ends both on one side give the
// largest or the lowest float by the way the segment runs.
float heightAt(const float* d, float k, float X)
{
    // FLT_MAX stands for a corner past the lower end of the segment, or past either end of a level
    // one, and drops out of the caller's minimum. -FLT_MAX stands for a corner past the upper end
    // and makes the caller look at the segment's ends.
    if (d[0] < X && d[2] < X)
        return k >= 0 ? FLT_MAX : -FLT_MAX;
    if (d[0] > X && d[2] > X)
        return k <= 0 ? FLT_MAX : -FLT_MAX;
    return d[1] + k * (X - d[0]);
}

} // namespace

// flag is not copied: the target's own is cleared, even on self-assignment.
TerrainInfo& TerrainInfo::operator=(const TerrainInfo& other)
{
    attribute = other.attribute;
    height = other.height;
    direction = other.direction;
    extra[0] = other.extra[0];
    extra[1] = other.extra[1];
    flag = false;
    return *this;
}

// A slope and its reverse share a code, while the two level directions differ: (3, 2) and (-3, -2)
// give 1, (3, -2) gives 4, (3, 0) gives 2 and (-3, 0) gives 8.
int TerrainInfo::getTerrainSlopeDir(const tMath::tVector<float, 2>& v)
{
    if (v.y == 0)
        return v.x > 0 ? 2 : (v.x < 0 ? 8 : 0);
    if (v.x == 0)
        return 0;
    return (v.x > 0) == (v.y > 0) ? 1 : 4;
}

TerrainManager::~TerrainManager() { clear(); }

void TerrainManager::clear()
{
    mLayerZ.clear();
    QuadTree::clear();
}

void TerrainManager::finishLoad()
{
    // NaN has no place in the descending order the layer search relies on.
    auto nan = std::remove_if(mLayerZ.begin(), mLayerZ.end(), [](float z) { return z != z; });
    if (nan != mLayerZ.end()) {
        TRACE_ALWAYS("TerrainManager: a layer z that is not a number is left out");
        mLayerZ.erase(nan, mLayerZ.end());
    }
    std::sort(mLayerZ.begin(), mLayerZ.end(), [](float a, float b) { return a > b; });
    setTerrainOffset(mViewOffsetAngle, mViewOffsetCoefficient);
}

// Missing layers or a missing tree are only traced and still give true; false means that the file
// could not be read or has no Level element.
bool TerrainManager::loadFromXML(const char* path)
{
    clear();
    TiXmlDocument doc;
    if (!path || !LoadXmlFile(doc, path)) {
        TRACE_ALWAYS("TerrainManager: level %s %s", path ? path : "(null)", XmlFileError(doc).c_str());
        return false;
    }
    TiXmlElement* level = doc.FirstChildElement("Level");
    if (!level) {
        TRACE_ALWAYS("TerrainManager: level %s has no Level element", path);
        return false;
    }
    const TiXmlElement* terrains = level->FirstChildElement("Terrains");
    Terrain2D::xmlInt(terrains, "id");
    mViewOffsetCoefficient = Terrain2D::xmlFloat(terrains, "TerrainViewOffsetCoefficient");
    mViewOffsetAngle = Terrain2D::xmlFloat(terrains, "TerrainViewOffsetDegree");

    if (const TiXmlElement* layers = level->FirstChildElement("LayerZValue")) {
        for (const TiXmlElement* e = layers->FirstChildElement(); e; e = e->NextSiblingElement())
            mLayerZ.push_back(Terrain2D::xmlFloat(e, "z"));
    } else {
        TRACE_ALWAYS("TerrainManager: level %s has no LayerZValue: no terrain layers", path);
    }

    if (TiXmlElement* tree = level->FirstChildElement("QuatTree"))
        LoadFromXML(tree);
    else
        TRACE_ALWAYS("TerrainManager: level %s has no QuatTree: no terrain", path);
    buildQuadTree();
    finishLoad();
    return true;
}

bool TerrainManager::loadFromOriXML(const char* path)
{
    clear();
    TiXmlDocument doc;
    if (!path || !LoadXmlFile(doc, path)) {
        TRACE_ALWAYS("TerrainManager: level %s %s", path ? path : "(null)", XmlFileError(doc).c_str());
        return false;
    }
    const TiXmlElement* top = doc.RootElement();
    Terrain2D::xmlInt(top, "id");
    mViewOffsetCoefficient = Terrain2D::xmlFloat(top, "TerrainViewOffsetCoefficient");
    mViewOffsetAngle = Terrain2D::xmlFloat(top, "TerrainViewOffsetDegree");
    mShapeData.assign(kOriShapeTable, Shape());

    static const Named kUsages[] = {{"Terrain", eGU_Terrain}, {"Camera", eGU_Camera}};
    static const Named kAttributes[] = {
        {"Solid", eGA_TerrainSolid},          {"Slope", eGA_TerrainSlope},        {"ForbidLeft", eGA_CameraForbidLeft},
        {"ForbidUp", eGA_CameraForbidUp},     {"ForbidRight", eGA_CameraForbidRight},
        {"ForbidDown", eGA_CameraForbidDown}};
    unsigned index = 0;
    const TiXmlElement* terrains = top ? top->FirstChildElement("Terrains") : nullptr;
    for (const TiXmlElement* layer = terrains ? terrains->FirstChildElement() : nullptr; layer;
         layer = layer->NextSiblingElement()) {
        const float z = Terrain2D::xmlFloat(layer, "z");
        if (!isZValueExist(z))
            mLayerZ.push_back(z);
        for (const TiXmlElement* e = layer->FirstChildElement("Terrain"); e; e = e->NextSiblingElement()) {
            const char* kind = e->Attribute("shapeType");
            GeoShape* shape = nullptr;
            if (kind && std::strcmp(kind, "Rectangle") == 0)
                shape = Terrain2D::createShape(eGST_Rectangle);
            else if (kind && std::strcmp(kind, "LineSegment") == 0)
                shape = Terrain2D::createShape(eGST_LineSegment);
            if (!shape)
                continue;
            const Terrain2D::Vec2 points[2] = {
                Terrain2D::Vec2(static_cast<float>(Terrain2D::xmlInt(e, "x1")),
                                static_cast<float>(Terrain2D::xmlInt(e, "y1"))),
                Terrain2D::Vec2(static_cast<float>(Terrain2D::xmlInt(e, "x2")),
                                static_cast<float>(Terrain2D::xmlInt(e, "y2")))};
            // All fields are set before pushData, which takes the shape over and deletes it once
            // index reaches 200, the size of the table.
            shape->setData(points);
            shape->geoUsage = static_cast<eGeoUsage>(valueOf(e->Attribute("usage"), kUsages, 2));
            shape->geoAttribute = static_cast<eGeoAttribute>(valueOf(e->Attribute("attribute"), kAttributes, 6));
            if (const char* text = e->Attribute("geoParameter"))
                shape->StringParameter = text;
            // A shape past the table is refused with a trace.
            pushData(index++, z, shape);
        }
    }
    buildQuadTree();
    finishLoad();
    return true;
}

// Layout: coefficient, angle and layer count at 4 bytes each, the layer depths, then the tree.
// Reading goes through a copy, so cursor moves only on success, and a failure leaves no layers
// behind. The depths are used in stored order, which has to be descending already, because
// finishLoad is not run here.
bool TerrainManager::loadFromBin(char*& cursor, const char* end)
{
    clear();
    if (!cursor || !end || end < cursor || end - cursor < 12) {
        TRACE_ALWAYS("TerrainManager: the binary terrain is shorter than its header");
        return false;
    }
    char* at = cursor;
    uint32_t count = 0;
    std::memcpy(&mViewOffsetCoefficient, at, 4);
    std::memcpy(&mViewOffsetAngle, at + 4, 4);
    std::memcpy(&count, at + 8, 4);
    at += 12;
    // Dividing the bytes left, instead of multiplying count by 4, cannot overflow: 20 bytes left
    // admit at most 5 layers.
    if (count > static_cast<size_t>(end - at) / 4) {
        TRACE_ALWAYS("TerrainManager: %u layers do not fit in the binary terrain", count);
        return false;
    }
    mLayerZ.resize(count);
    if (count) {
        std::memcpy(mLayerZ.data(), at, count * 4u);
        at += count * 4u;
    }
    for (float z : mLayerZ) {
        if (z != z) {
            TRACE_ALWAYS("TerrainManager: a layer z of the binary terrain is not a number");
            clear();
            return false;
        }
    }
    if (!LoadFromBin(at, end)) {
        clear();
        return false;
    }
    cursor = at;
    setTerrainOffset(mViewOffsetAngle, mViewOffsetCoefficient);
    return true;
}

// Writes its header and depths in the layout loadFromBin reads. The buffer's size is not passed
// in, so the caller has to provide 12 bytes plus 4 for each layer.
bool TerrainManager::ExportToBin(char*& cursor)
{
    const uint32_t count = static_cast<uint32_t>(mLayerZ.size());
    std::memcpy(cursor, &mViewOffsetCoefficient, 4);
    std::memcpy(cursor + 4, &mViewOffsetAngle, 4);
    std::memcpy(cursor + 8, &count, 4);
    cursor += 12;
    if (count) {
        std::memcpy(cursor, mLayerZ.data(), count * 4u);
        cursor += count * 4u;
    }
    return QuadTree::ExportToBin(cursor);
}

// The offset is the coefficient laid out along the angle, which std::cos and std::sin take in
// radians: angle 0 and coefficient 5 give (5, 0).
void TerrainManager::setTerrainOffset(float angle, float coefficient)
{
    mViewOffsetAngle = angle;
    mViewOffsetCoefficient = coefficient;
    mViewOffsetX = coefficient * std::cos(angle);
    mViewOffsetY = coefficient * std::sin(angle);
}

bool TerrainManager::isZValueExist(float z) const
{
    return std::find(mLayerZ.begin(), mLayerZ.end(), z) != mLayerZ.end();
}

// Picks the layer nearest in z and clamps beyond both ends. With layers 30, 20, 10 and z = 26 the
// search narrows to 30 and 20, whose midpoint is 25, so layer 0 wins; z = 25 exactly goes to layer
// 1. A z that is not a number ends on the last layer.
unsigned TerrainManager::getLegalLayerIndex(const float& z) const
{
    if (mLayerZ.empty()) {
        TRACE_ALWAYS("TerrainManager: no terrain layers to place z %g on", z);
        return 0;
    }
    const std::vector<float>& p = mLayerZ;
    const unsigned n = static_cast<unsigned>(p.size());
    if (z >= p[0])
        return 0;
    if (z <= p[n - 1])
        return n - 1;
    unsigned lo = 0;
    unsigned hi = n - 1;
    unsigned mid = hi / 2;
    while (hi - lo > 1) {
        if (p[mid] > z) {
            lo = mid;
            mid = (mid + hi) / 2;
        } else if (p[mid] < z) {
            hi = mid;
            mid = (mid + lo) / 2;
        } else if (p[mid] == z) {
            return mid;
        } else {
            break; // z is not a number
        }
    }
    return z > (p[lo] + p[hi]) / 2 ? lo : hi;
}

float TerrainManager::getLegalLayerZValue(const float& z) const
{
    return mLayerZ.empty() ? 0.0f : mLayerZ[getLegalLayerIndex(z)];
}

float TerrainManager::getLegalLayerZValue(unsigned index) const
{
    if (mLayerZ.empty()) {
        TRACE_ALWAYS("Layer Index Overflow! (no terrain layers)");
        return 0.0f;
    }
    if (index >= mLayerZ.size()) {
        TRACE_ALWAYS("Layer Index Overflow!");
        return mLayerZ.back();
    }
    return mLayerZ[index];
}

// False only without layers: a layer number that is too high falls back to the last layer's z,
// with a trace.
bool TerrainManager::layerZ(unsigned layer, float& z) const
{
    if (mLayerZ.empty()) {
        TRACE_ALWAYS("TerrainManager: no terrain layers; layer %u has no terrain", layer);
        return false;
    }
    z = getLegalLayerZValue(layer);
    return true;
}

void TerrainManager::constructBoundingBox(Box& box, const Vec& move) const
{
    // A negative component lowers the minimum, so that the box reaches
    // towards the move on that side too.
    for (int i = 0; i < 2; ++i) {
        // A box from (0, 0) to (10, 10) with the move (-5, 3) becomes (-5, 0) to (10, 13), so the
        // start and the end position both lie inside.
        if (move[i] > 0)
            box.max[i] += move[i];
        else
            box.min[i] += move[i];
    }
}

// Adds candidates to out without emptying it first. They come from the leaves that the swept box
// touches, so the caller still has to test each one.
void TerrainManager::getTerrainCollisionData(const Box& box, unsigned layer, const Vec* move,
                                             std::vector<GeoShape*>& out)
{
    float z;
    if (!layerZ(layer, z))
        return;
    Box search(box);
    if (move)
        constructBoundingBox(search, *move);
    getTerrainData(search, z, out);
}

void TerrainManager::getCameraCollisionData(const Box& box, const Vec* move, std::vector<GeoShape*>& out)
{
    Box search(box);
    if (move)
        constructBoundingBox(search, *move);
    getCameraData(search, out);
}

// For ranges that partly overlap, the result is the signed shift that brings the box's edge onto
// the shape's edge: 0 to 10 against 8 to 20 gives -2, and against -5 to 4 gives 4. Ranges that
// just touch give 0 and still count as true. Each range needs its lower bound first.
bool TerrainManager::rangeOverlap(float b0, float b1, float s0, float s1, float& overlap)
{
    if (b0 <= s0 && s0 <= b1)
        overlap = std::fabs(s0 - b1) < std::fabs(b0 - s1) ? s0 - b1 : b0 - s1;
    else if (s0 < b0 && b0 < s1)
        overlap = s1 - b0;
    else if (b0 == s1)
        overlap = 0;
    else
        return false;
    return true;
}

bool TerrainManager::segmentPushOut(const Box& box, const float* d, Vec& correction, float& depth)
{
    Vec normal, axis;
    float across = 0.0f;
    float along = 0.0f;
    if (!tMath::tIntersectDetail2D(box, segmentOf(d), &normal, &axis, &across, &along))
        return false;
    // The shorter of the two ways out is taken, the one along normal on a tie; depth is its size
    // without the sign.
    if (std::fabs(across) <= std::fabs(along)) {
        correction = normal * across;
        depth = std::fabs(across);
    } else {
        correction = axis * -along;
        depth = std::fabs(along);
    }
    return true;
}

bool TerrainManager::detectTerrainIntersection(const Box& box, unsigned layer, Vec& correction)
{
    correction = Vec(0.0f, 0.0f);
    float z;
    if (!layerZ(layer, z))
        return false;
    std::vector<GeoShape*> shapes;
    getTerrainData(box, z, shapes);
    float depth = 0.0f;
    for (const GeoShape* shape : shapes) {
        float d[4] = {};
        shape->getData(d);
        if (shape->shapeType == eGST_LineSegment) {
            // A later hit replaces an earlier one, whatever its depth.
            Vec push;
            float pushDepth;
            if (segmentPushOut(box, d, push, pushDepth)) {
                correction = push;
                depth = pushDepth;
            }
        } else if (shape->shapeType == eGST_Rectangle) {
            float l, r;
            if (!rangeOverlap(box.min.x, box.max.x, d[0], d[2], l) || !rangeOverlap(box.min.y, box.max.y, d[1], d[3], r))
                continue;
            // One pixel past the overlap, so that the box ends up apart.
            if (std::fabs(l) <= std::fabs(r) && depth < std::fabs(l)) {
                // For l = -2 and r = 5 the correction is 2 + 1 = 3 on x, and subtracting it moves
                // the box 3 to the left. depth becomes 3, so a later rectangle needs an overlap
                // above 3 to take over. An overlap of 0 never beats depth, so mere contact with a
                // rectangle causes no push.
                correction = Vec(-l - sign(l), 0.0f);
                depth = std::fabs(l + sign(l));
            } else if (std::fabs(l) > std::fabs(r) && depth < std::fabs(r)) {
                correction = Vec(0.0f, -r - sign(r));
                depth = std::fabs(r + sign(r));
            }
        }
    }
    return depth != 0;
}

// Works in three ways. Without input it is a plain overlap test that leaves output alone; with
// input but no output it stops at the first shape hit; with both it keeps the hit with the largest
// t, then pushes the box out of what it still overlaps.
bool TerrainManager::detectTerrainCollision(const Box& box, unsigned layer, Collision2DInput* input,
                                            Collision2DOutput* output)
{
    if (output && input) {
        output->correctionA = Vec(0.0f, 0.0f);
        output->correctionB = Vec(0.0f, 0.0f);
        output->t = 0.0f;
    }
    float z;
    if (!layerZ(layer, z))
        return false;
    const Box ordered(box);
    std::vector<GeoShape*> shapes;

    if (!input) {
        getTerrainData(ordered, z, shapes);
        for (const GeoShape* shape : shapes) {
            float d[4] = {};
            shape->getData(d);
            if (shape->shapeType == eGST_LineSegment && segmentTouchesBox(d, ordered))
                return true;
            if (shape->shapeType == eGST_Rectangle) {
                Vec min, max;
                shape->getBoundingBox(min, max);
                if (min.x <= ordered.max.x && ordered.min.x <= max.x && min.y <= ordered.max.y &&
                    ordered.min.y <= max.y)
                    return true;
            }
        }
        return false;
    }

    Box search(ordered);
    // Shapes met only during moveA have to be candidates too, hence the swept box; the collision
    // tests below still get the unswept one.
    constructBoundingBox(search, input->moveA);
    getTerrainData(search, z, shapes);
    for (const GeoShape* shape : shapes) {
        float d[4] = {};
        shape->getData(d);
        Collision2DOutput hit = {};
        bool touched = false;
        if (shape->shapeType == eGST_LineSegment)
            touched = collision_AABB_Line(ordered, segmentOf(d), *input, output ? &hit : nullptr);
        else if (shape->shapeType == eGST_Rectangle)
            touched = collision_AABB_AABB(ordered, Box(Vec(d[0], d[1]), Vec(d[2], d[3])), *input,
                                          output ? &hit : nullptr);
        if (!output) {
            if (touched)
                return true;
            continue;
        }
        // The hit that takes the box back the longest wins.
        if (touched && hit.t > output->t)
            *output = hit;
    }
    if (!output)
        return false;

    // Taking the box back may leave it overlapping a shape, so the corrected position is tested
    // again in place. The push is added on top: corrections (4, 0) and (0, 3) make (4, 3). A box
    // that overlaps at rest can be reported this way even when no hit had a t above 0.
    bool result = output->t != 0;
    const Box moved(ordered.min - output->correctionA, ordered.max - output->correctionA);
    Vec correction;
    if (detectTerrainIntersection(moved, layer, correction)) {
        output->correctionA += correction;
        result = true;
    }
    return result;
}

float TerrainManager::getTerrainHeight(const Box& box, unsigned layer, const Vec& move)
{
    float height = FLT_MAX;
    float z;
    if (!layerZ(layer, z))
        return height;
    const Box ordered(box);
    Box search(ordered);
    constructBoundingBox(search, move);
    std::vector<GeoShape*> shapes;
    getTerrainData(search, z, shapes);
    for (const GeoShape* shape : shapes) {
        float d[4] = {};
        shape->getData(d);
        if (shape->shapeType == eGST_LineSegment) {
            const Box reach(ordered.min, Vec(ordered.max.x, ordered.max.y + kSegmentReach));
            if (!tMath::tIntersectDetail2D<float>(reach, segmentOf(d), nullptr, nullptr, nullptr, nullptr))
                continue;
            const float run = d[2] - d[0];
            // A vertical segment has no finite slope, so a tiny positive k takes its place. For
            // one between the corners heightAt then gives -FLT_MAX on the left and FLT_MAX on the
            // right, and the segment counts by its upper end.
            const float k = std::fabs(run) > kVerticalRun ? (d[3] - d[1]) / run : kVerticalRun;
            const float left = heightAt(d, k, ordered.min.x);
            const float right = heightAt(d, k, ordered.max.x);
            if (left == -FLT_MAX && right == -FLT_MAX)
                continue;
            float contribution;
            // One corner is past the upper end. A segment from (0, 10) to (10, 20) with corners at
            // x = -5 and 5 gives -FLT_MAX and 15, and the minimum with both ends is 10, the
            // segment's highest point above the box. With corners at 5 and 15 the other branch
            // takes 15.
            if (left == -FLT_MAX || right == -FLT_MAX)
                contribution = std::min({d[1], d[3], left == -FLT_MAX ? right : left});
            else
                contribution = std::min(left, right);
            height = std::min(height, contribution);
        } else if (shape->shapeType == eGST_Rectangle) {
            // Rectangles are tested where the box stands after the horizontal part of the move;
            // the vertical part is left out.
            const Box test(Vec(ordered.min.x + move.x, ordered.min.y),
                           Vec(ordered.max.x + move.x, ordered.max.y + kRectangleReach));
            Vec min, max;
            shape->getBoundingBox(min, max);
            const float top = d[1];
            const bool across = min.x <= test.max.x && test.min.x <= max.x;
            // Either the top edge lies in the extended y range or the box starts inside the
            // rectangle. For a box from y = 0 to 10 a top at 11 counts and one at 12 does not.
            const bool topWithin = (test.min.y <= top && top <= test.max.y) || (top <= test.min.y && test.min.y <= d[3]);
            if (across && topWithin)
                height = std::min(height, top);
        }
    }
    return height;
}
