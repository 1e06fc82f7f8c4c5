// The terrain of a GE2D level: its quad tree of shapes, the z values of its
// depth layers (descending, index 0 the back layer) and the view offset of
// depth. Answers where the ground is, what a moving box hits and how far it
// must be pushed out of the terrain of a layer.
#pragma once
#include "GE2D/Collision2D.h"
#include "GE2D/Map/QuadTreeStructure.h"

#include <cstdint>
#include <vector>

// The floor record of the entity terrain queries.
struct TerrainInfo {
    TerrainInfo() = default;
    // A copy clears the flag.
    TerrainInfo(const TerrainInfo& other) { *this = other; }
    TerrainInfo& operator=(const TerrainInfo& other);

    // Direction code of a slope vector: 2 level rightwards, 8 level
    // leftwards, 1 when x and y share a sign, 4 when they do not, else 0.
    static int getTerrainSlopeDir(const tMath::tVector<float, 2>& v);

    int32_t attribute = 0; // eGeoAttribute of the floor's shape; 0 for a block
    float height = 0.0f;
    tMath::tVector<float, 2> direction{0.0f, 0.0f};
    uint32_t extra[2] = {0, 0};
    bool flag = false;
};

class TerrainManager : public QuadTree {
public:
    typedef tMath::tAABB<float, 2> Box;
    typedef tMath::tVector<float, 2> Vec;

    TerrainManager() = default;
    ~TerrainManager();

    void clear();
    void render() { QuadTree::render(); }

    // The "Level" element of a level file; false, with a trace and an empty
    // manager, for a file that does not parse or has no "Level".
    bool loadFromXML(const char* path);
    // The older level form: layers of "Terrain" elements.
    bool loadFromOriXML(const char* path);
    // View offset, z values and the quad tree's binary block, read from
    // cursor up to end; false, with a trace and an empty manager, for data
    // that does not hold what its counts say.
    bool loadFromBin(char*& cursor, const char* end);
    bool ExportToBin(char*& cursor);

    void setTerrainOffset(float angle, float coefficient);
    bool isZValueExist(float z) const;
    // The layer nearest z; a z half-way between two goes to the smaller.
    unsigned getLegalLayerIndex(const float& z) const;
    float getLegalLayerZValue(const float& z) const;
    // Past the last layer: traced, and the last layer's z.
    float getLegalLayerZValue(unsigned index) const;
    unsigned getLayerCount() const { return static_cast<unsigned>(mLayerZ.size()); }

    // Widens the box towards the move on each axis.
    void constructBoundingBox(Box& box, const Vec& move) const;
    void getTerrainCollisionData(const Box& box, unsigned layer, const Vec* move,
                                 std::vector<Terrain2D::GeoShape*>& out);
    void getCameraCollisionData(const Box& box, const Vec* move, std::vector<Terrain2D::GeoShape*>& out);
    // True when the box overlaps the layer's terrain; correction is what to
    // subtract from the box to leave it, one pixel past a rectangle.
    bool detectTerrainIntersection(const Box& box, unsigned layer, Vec& correction);
    // With input and output: the swept test, the latest hit wins, then any
    // remaining overlap pushed out. With input only: whether the move hits.
    // Without input: whether the box overlaps the terrain.
    bool detectTerrainCollision(const Box& box, unsigned layer, Collision2DInput* input, Collision2DOutput* output);
    // The smallest y of the layer's terrain at the box, or FLT_MAX.
    float getTerrainHeight(const Box& box, unsigned layer, const Vec& move);

    // The overlap of a box range [b0, b1] with a shape range [s0, s1]: the
    // signed distance that separates them the shorter way; false when apart.
    static bool rangeOverlap(float b0, float b1, float s0, float s1, float& overlap);
    // How a box leaves a segment (x1, y1, x2, y2) it crosses: along the
    // segment's normal or along the box axis of least overlap, whichever is
    // shorter (the normal on a tie); false when they do not cross.
    static bool segmentPushOut(const Box& box, const float* d, Vec& correction, float& depth);

    std::vector<float> mLayerZ;
    float mViewOffsetCoefficient = 0.0f;
    float mViewOffsetAngle = 0.0f;
    float mViewOffsetX = 0.0f;
    float mViewOffsetY = 0.0f;

private:
    // The layer's z, or false with a trace when the level has no layers.
    bool layerZ(unsigned layer, float& z) const;
    void finishLoad();
};
