// The entity's questions about the terrain, blocks and dynamic terrain of its
// depth layer, and its moves between depth layers.
#include "BaseFramework/AppGameManager.h"
#include "GE2D/GameObjects/BlockObject.h"
#include "GE2D/GameObjects/GameObjectUtil.h"
#include "GE2D/GameObjects/XEntity.h"
#include "GE2D/Map/DynamicTerrain.h"
#include "GE2D/Map/TerrainManager.h"
#include "GE2D/XBaseGameWorld.h"
#include "GEBase/Math/FloatHack.h"
#include "GEBase/Math/tGeometry.h"
#include "GEBase/trace.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

typedef tMath::tAABB<float, 2> Box;
typedef tMath::tVector<float, 2> Vec2;
typedef std::vector<Terrain2D::GeoShape*> Shapes;

using GameObjectUtil::normalised;
using GameObjectUtil::signOf;

bool overlapsWithLength(int rangeClassValue) { return (rangeClassValue & 2) != 0; }

// The height of a segment's line at x; the largest or lowest float where the
// segment lies wholly to one side, as the terrain heights do.
float segmentHeight(const float* d, float x)
{
    const float k = std::fabs(d[2] - d[0]) > 0.000001f ? (d[3] - d[1]) / (d[2] - d[0]) : 0.000001f;
    if (d[0] < x && d[2] < x)
        return k >= 0 ? FLT_MAX : -FLT_MAX;
    if (d[0] > x && d[2] > x)
        return k <= 0 ? FLT_MAX : -FLT_MAX;
    return d[1] + k * (x - d[0]);
}

Vec2 unit(float x, float y)
{
    const float length = std::sqrt(x * x + y * y);
    return length > 0 ? Vec2(x / length, y / length) : Vec2(0, 0);
}

// The segment's line crosses the box: its two extreme corners along the
// normal lie on either side of it.
bool segmentLineCrosses(const Box& t, const float* d)
{
    const Vec2 n = unit(d[3] - d[1], -(d[2] - d[0]));
    const Vec2 a(n.x < 0 ? t.min.x : t.max.x, n.y < 0 ? t.min.y : t.max.y);
    const Vec2 b(n.x < 0 ? t.max.x : t.min.x, n.y < 0 ? t.max.y : t.min.y);
    const float d1 = n.x * (a.x - d[0]) + n.y * (a.y - d[1]);
    const float d2 = n.x * (b.x - d[0]) + n.y * (b.y - d[1]);
    return (d1 >= 0 && d2 <= 0) || (d1 <= 0 && d2 >= 0);
}

Box segmentBounds(const float* d)
{
    return Box(Vec2(std::min(d[0], d[2]), std::min(d[1], d[3])), Vec2(std::max(d[0], d[2]), std::max(d[1], d[3])));
}

bool segmentMeets(const Box& t, const float* d)
{
    const tMath::tLineSeg2<float> segment(Vec2(d[0], d[1]), Vec2(d[2], d[3]));
    return tMath::tIntersectDetail2D<float>(t, segment, nullptr, nullptr, nullptr, nullptr);
}

int centreCell(const Box& box)
{
    const int row = int((box.min.y + box.max.y) * 0.5f) / std::max(GScreenHeight, 1);
    const int column = int((box.min.x + box.max.x) * 0.5f) / std::max(GScreenWidth, 1);
    return row * kScreenCellColumns + column;
}


// The top strip of a rectangle, one pixel high.
Box topStrip(float x0, float x1, float y0) { return Box(Vec2(x0, y0), Vec2(x1, y0 + 1)); }

// The rectangle rule of the floor query: a floor, a side face or nothing.
void rectangleFloor(const Box& t, const float* r, int32_t attribute, float& best, TerrainInfo& out)
{
    float dx = 0, dy = 0;
    const int cx = XEntity::rangeOverlapClass(t.min.x, t.max.x, r[0], r[2], dx);
    if (XEntity::rangeOverlapClass(t.min.y, t.max.y, r[1], r[3], dy) == 0)
        return;
    if (cx == 0 || !(r[1] < best))
        return;
    out.attribute = attribute;
    if (std::fabs(dy) - 1 < std::fabs(dx)) {
        best = r[1];
        out.direction = Vec2(1, 0);
    } else if (dx != 0) {
        out.direction = Vec2(0, -1);
    }
}

} // namespace

int XEntity::rangeOverlapClass(float t0, float t1, float s0, float s1, float& depth)
{
    const float a = t0 - s1, b = s0 - t1;
    const float shorter = std::fabs(a) > std::fabs(b) ? b : a;
    if (t0 <= s0 && s0 <= t1 && t1 >= s1)
        return depth = shorter, 7;
    if (t0 <= s0 && s0 < t1 && t1 < s1)
        return depth = shorter, 3;
    if (t0 <= s0 && s0 == t1)
        return depth = shorter, 1;
    if (s0 < t0 && t0 < s1 && s1 <= t1)
        return depth = s1 - t0, 6;
    if (s0 < t0 && t0 < t1 && t1 < s1)
        return depth = s1 - t0, 2;
    if (t0 == s1)
        return depth = 0, 4;
    return 0;
}

void XEntity::blockBoxes(int cell, unsigned layer, std::vector<Box>& out) const
{
    if (!mWorld || !mWorld->getEntityManager())
        return;
    tSimpleArray<XObjectID, 200> found;
    mWorld->getEntityManager()->getSpecialKindOfObject(VisitKey{cell, true}, gDefaultBlockObjectFilterFunction,
                                                       *XEntity::_class(), found);
    const TerrainManager& ground = mWorld->getTerrainManager();
    for (int i = 0; i < found.size(); ++i) {
        if (found[i].mSlot == mObjID.mSlot)
            continue;
        XEntity* block = found[i].getTypedObj2<XEntity>();
        if (!block)
            continue;
        Box box = normalised(block->getCollisionBox());
        if (found[i].getTypedObj2<AllLayerBlockObject>()) {
            const float depth = block->getModel().m_fZ - mModel.m_fZ;
            const Vec2 shift(depth * ground.mViewOffsetX, depth * ground.mViewOffsetY);
            box.min += shift;
            box.max += shift;
        } else if (!isEntityCollisionNeedDetect(block, &layer)) {
            continue;
        }
        out.push_back(box);
    }
}

namespace {

// The dynamic terrain of a cell on the entity's layer.
template <class Visit>
void forDynamicTerrain(XBaseGameWorld* world, const XEntity& self, int cell, Visit visit)
{
    if (!world || !world->getEntityManager())
        return;
    tSimpleArray<XObjectID, 200> found;
    world->getEntityManager()->getSpecialKindOfObject(VisitKey{cell, true}, *DynamicTerrain::_class(), found);
    for (int i = 0; i < found.size(); ++i) {
        DynamicTerrain* terrain = found[i].getTypedObj2<DynamicTerrain>();
        if (terrain && self.isEntityCollisionNeedDetect(terrain, nullptr))
            visit(*terrain);
    }
}

} // namespace

bool XEntity::terrainShapeGroundTest(const Box& box, unsigned layer) const
{
    if (!mWorld)
        return false;
    Box t = normalised(box);
    t.max.y += 1;
    // The search covers the pixel below the box that the test reaches.
    Shapes shapes;
    mWorld->getTerrainManager().getTerrainCollisionData(t, layer, nullptr, shapes);
    for (Terrain2D::GeoShape* shape : shapes) {
        float d[4];
        shape->getData(d);
        if (shape->shapeType == eGST_LineSegment) {
            if (XEntity::boxesTouch(segmentBounds(d), t) && segmentLineCrosses(t, d))
                return true;
        } else if (shape->shapeType == eGST_Rectangle) {
            if (XEntity::boxesTouch(topStrip(d[0], d[2], d[1]), t))
                return true;
        }
    }
    return false;
}

bool XEntity::onGroundTest(const Box& box, unsigned layer, Vec2* move)
{
    if (!mWorld)
        return false;
    if (terrainShapeGroundTest(box, layer))
        return true;
    Box t = normalised(box);
    t.max.y += 1;
    const int cell = centreCell(box);
    std::vector<Box> blocks;
    blockBoxes(cell, layer, blocks);
    for (const Box& block : blocks) {
        if (XEntity::boxesTouch(topStrip(block.min.x, block.max.x, block.min.y), t))
            return true;
    }
    bool grounded = false;
    const Vec2 none(0, 0);
    forDynamicTerrain(mWorld, *this, cell, [&](DynamicTerrain& terrain) {
        grounded = grounded || terrain.onSpecialGroudTest(t, move ? *move : none);
    });
    return grounded;
}

void XEntity::getWallInfo(const Box& box, unsigned layer, Vec2& move, TerrainInfo* info)
{
    TerrainInfo ignored;
    TerrainInfo& out = info ? *info : ignored;
    out.direction = Vec2(1, 0);
    if (!mWorld)
        return;
    Box t = normalised(box);
    t.min -= Vec2(1, 1);
    t.max += Vec2(1, 1);
    Shapes shapes;
    mWorld->getTerrainManager().getTerrainCollisionData(t, layer, &move, shapes);
    // The rectangle rule: true when the rectangle decides the query.
    auto rectangleDecides = [&](float x0, float y0, float x1, float y1) {
        float depth = 0, ignoredDepth = 0;
        const int cls = XEntity::rangeOverlapClass(t.min.x, t.max.x, x0, x1, depth);
        if (cls == 0 || XEntity::rangeOverlapClass(t.min.y, t.max.y, y0, y1, ignoredDepth) == 0)
            return false;
        if (overlapsWithLength(cls))
            out.direction = Vec2(0, 1);
        return true;
    };
    for (Terrain2D::GeoShape* shape : shapes) {
        float d[4];
        shape->getData(d);
        if (shape->shapeType == eGST_LineSegment) {
            if (segmentMeets(t, d)) {
                out.direction = Vec2(0, 1);
                return;
            }
        } else if (shape->shapeType == eGST_Rectangle) {
            if (rectangleDecides(d[0], d[1], d[2], d[3]))
                return;
        }
    }
    const int cell = centreCell(box);
    std::vector<Box> blocks;
    blockBoxes(cell, layer, blocks);
    for (const Box& block : blocks) {
        if (rectangleDecides(block.min.x, block.min.y, block.max.x, block.max.y))
            return;
    }
    forDynamicTerrain(mWorld, *this, cell, [&](DynamicTerrain& terrain) {
        Vec2 v(1, 0);
        if (terrain.getSpecialWallInfo(box, move, v))
            out.direction = v;
    });
}

void XEntity::getFloorInfo(const Box& box, unsigned layer, const Vec2* move, TerrainInfo* current,
                           TerrainInfo* result)
{
    floorInfo(box, layer, move, current, result, false);
}

void XEntity::floorInfo(const Box& box, unsigned layer, const Vec2* move, TerrainInfo* current, TerrainInfo* result,
                        bool characterForm)
{
    float best = FLT_MAX;
    TerrainInfo r;
    r.direction = Vec2(1, 0);
    const Box b = normalised(box);
    if (mWorld) {
        // The search covers the 10 px below the box that segments are
        // looked for in.
        Box reach = b;
        reach.max.y += 10;
        Shapes shapes;
        mWorld->getTerrainManager().getTerrainCollisionData(reach, layer, move, shapes);
        for (Terrain2D::GeoShape* shape : shapes) {
            float d[4];
            shape->getData(d);
            Box t = b;
            if (shape->shapeType == eGST_LineSegment) {
                if (move) {
                    t.min += *move;
                    t.max += *move;
                }
                t.max.y += 10;
                const bool accepted = characterForm
                                          ? XEntity::boxesTouch(segmentBounds(d), t) && segmentLineCrosses(t, d)
                                          : segmentMeets(t, d);
                if (!accepted)
                    continue;
                const float left = segmentHeight(d, t.min.x), right = segmentHeight(d, t.max.x);
                const bool leftLow = left == -FLT_MAX, rightLow = right == -FLT_MAX;
                if (leftLow && rightLow)
                    continue;
                float c;
                Vec2 direction;
                if (leftLow || rightLow) {
                    c = std::min({d[1], d[3], leftLow ? right : left});
                    direction = Vec2(1, 0);
                } else {
                    c = std::min(left, right);
                    direction = unit(d[0] - d[2], d[1] - d[3]);
                }
                if (c < best) {
                    best = c;
                    r.attribute = int32_t(shape->geoAttribute);
                    r.direction = direction;
                }
            } else if (shape->shapeType == eGST_Rectangle) {
                if (move) {
                    t.min.x += 0.5f * signOf(move->x);
                    t.max.x += 0.5f * signOf(move->x);
                }
                t.max.y += 1;
                rectangleFloor(t, d, int32_t(shape->geoAttribute), best, r);
            }
        }
        const int cell = centreCell(box);
        if (characterForm) {
            std::vector<Box> blocks;
            blockBoxes(cell, layer, blocks);
            for (const Box& block : blocks) {
                if (!FloatHack::LessThan(block.min.x, block.max.x) || !FloatHack::LessThan(block.min.y, block.max.y))
                    continue;
                Box t = b;
                t.max.y += 1;
                if (move) {
                    t.min.x += 0.5f * signOf(move->x);
                    t.max.x += 0.5f * signOf(move->x);
                }
                const float rect[4] = {block.min.x, block.min.y, block.max.x, block.max.y};
                rectangleFloor(t, rect, 0, best, r);
            }
        }
        const Vec2 none(0, 0);
        forDynamicTerrain(mWorld, *this, cell, [&](DynamicTerrain& terrain) {
            TerrainInfo special;
            if (terrain.getSpecialFloorInfo(box, move ? *move : none, special)) {
                r.attribute = special.attribute;
                r.direction = special.direction;
                r.extra[0] = special.extra[0];
                r.extra[1] = special.extra[1];
            }
        });
    }
    r.height = best;
    TerrainInfo ignored;
    TerrainInfo& out = result ? *result : ignored;
    if (!current || !move) {
        out = r;
        return;
    }
    // The direction of travel decides between the new floor and the current.
    TerrainInfo& c = *current;
    if (move->x > 0) {
        if (c.direction.x > 0)
            c.direction = Vec2(-c.direction.x, -c.direction.y);
        if (r.direction.x < 0)
            r.direction = Vec2(-r.direction.x, -r.direction.y);
    } else if (move->x < 0) {
        if (c.direction.x < 0)
            c.direction = Vec2(-c.direction.x, -c.direction.y);
        if (r.direction.x > 0)
            r.direction = Vec2(-r.direction.x, -r.direction.y);
    }
    const TerrainInfo chosen = c.direction.y + r.direction.y < 0 ? r : c;
    out = chosen;
    c = chosen;
}

bool XEntity::getTerrainLayerSwitchable(int from, int to, const Box& box, const Vec2& move, LayerSwitchInfo* info)
{
    LayerSwitchInfo ignored;
    LayerSwitchInfo& out = info ? *info : ignored;
    const int count = mWorld ? int(mWorld->getTerrainManager().getLayerCount()) : 0;
    if (to < 0 || to > count - 1 || from < 0 || from > count - 1) {
        out.code = 1;
        return false;
    }
    TerrainManager& ground = mWorld->getTerrainManager();
    const float heightFrom = ground.getTerrainHeight(box, unsigned(from), move);
    const float heightTo = ground.getTerrainHeight(box, unsigned(to), move);
    if (heightTo != FLT_MAX && std::fabs(heightFrom - heightTo) < 1) {
        out.code = 0;
        return true;
    }
    out.code = heightTo != FLT_MAX ? 3 : 2;
    return false;
}

bool XEntity::getEntityLayerSwitchable(int to, const Box&, const Collision2DInput& input, LayerSwitchInfo* info)
{
    if (!mWorld || !mWorld->getEntityManager())
        return true;
    const TerrainManager& ground = mWorld->getTerrainManager();
    tSimpleArray<XObjectID, 200> found;
    mWorld->getEntityManager()->getSpecialKindOfObject(VisitKey{mScreenID, true}, *BlockObject::_class(), found);
    const Box own = normalised(mCollisionBox);
    for (int i = 0; i < found.size(); ++i) {
        BlockObject* block = found[i].getTypedObj2<BlockObject>();
        if (!block || block == this)
            continue;
        Box box = normalised(block->getCollisionBox());
        if (found[i].getTypedObj2<AllLayerBlockObject>()) {
            const float depth = block->getModel().m_fZ - ground.getLegalLayerZValue(unsigned(std::max(to, 0)));
            const Vec2 shift(depth * ground.mViewOffsetX, depth * ground.mViewOffsetY);
            box.min += shift;
            box.max += shift;
        } else if (block->getLayerIndex() != to) {
            continue;
        }
        if (collision_AABB_AABB(own, box, input, nullptr)) {
            if (info)
                info->code = 4;
            return false;
        }
    }
    return true;
}

Collision2DInput XEntity::layerTestInput() const { return Collision2DInput{getOffset(), Vec2(0, 0), mFrameTime}; }

bool XEntity::getLayerSwitchInfo(int, int to, LayerSwitchInfo* info)
{
    if (!getEntityLayerSwitchable(to, mCollisionBox, layerTestInput(), info))
        return false;
    return getTerrainLayerSwitchable(mLayerIndex, to, normalised(mCollisionBox), getOffset(), info);
}

int XEntity::layerStepCode(int n)
{
    LayerSwitchInfo info;
    if (!getEntityLayerSwitchable(n, mCollisionBox, layerTestInput(), &info))
        return 4;
    getTerrainLayerSwitchable(mLayerIndex, n, normalised(mCollisionBox), getOffset(), &info);
    return info.code;
}

void XEntity::startLayerSwitch(unsigned layer, eSwitchWay way, float value)
{
    const float to = mWorld->getTerrainManager().getLegalLayerZValue(layer);
    if (way == eSW_ByTime)
        mLayerSwitcher.switchLayerByTime(mModel.m_fZ, to, value);
    else if (way == eSW_ByVelocity)
        mLayerSwitcher.switchLayerByVelocity(mModel.m_fZ, to, value);
    mLayerIndex = int(layer);
}

bool XEntity::switchToPreLayer(unsigned layer, eSwitchWay way, float value)
{
    if (mLayerSwitcher.isSwitching() || !mWorld)
        return false;
    const int count = int(mWorld->getTerrainManager().getLayerCount());
    for (int n = int(layer) + 1; n < count; ++n) {
        const int code = layerStepCode(n);
        if (code == 0) {
            startLayerSwitch(unsigned(n), way, value);
            return true;
        }
        if (code != 2)
            return false;
    }
    return false;
}

bool XEntity::switchToBackLayer(unsigned layer, eSwitchWay way, float value)
{
    if (mLayerSwitcher.isSwitching() || !mWorld)
        return false;
    for (int n = int(layer) - 1; n >= 0; --n) {
        const int code = layerStepCode(n);
        if (code == 0) {
            startLayerSwitch(unsigned(n), way, value);
            return true;
        }
        if (code != 2)
            return false;
    }
    return false;
}

bool XEntity::switchToLayer(unsigned from, unsigned to, eSwitchWay way, float value, bool direct)
{
    if (mLayerSwitcher.isSwitching() || from == to || !mWorld)
        return false;
    // Scripts name the layer: one past the last is refused, not fatal.
    if (to >= mWorld->getTerrainManager().getLayerCount()) {
        TRACE_ALWAYS("switchToLayer: DestLayer < layerCount fails (layer %u)\n", to);
        return false;
    }
    LayerSwitchInfo info;
    if (!getLayerSwitchInfo(int(from), int(to), &info))
        return false;
    if (!direct) {
        const int step = to > from ? 1 : -1;
        for (int n = int(from) + step; n != int(to); n += step) {
            const int code = layerStepCode(n);
            if (code != 0 && code != 2)
                return false;
        }
    }
    startLayerSwitch(to, way, value);
    return true;
}
