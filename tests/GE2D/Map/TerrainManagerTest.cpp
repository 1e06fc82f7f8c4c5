/*
 * Checks terrain queries on levels built in memory and on levels loaded from XML, the older XML
 * form and binary. In-memory cases go through setUp, which replaces whatever the manager held, so
 * one manager serves several set-ups; loading cases write a scratch file or a byte string and then
 * ask the same height, overlap and shape queries. Queries address a layer by its index in mLayerZ.
 * Y grows downwards, so a higher place has a smaller y, and a height of FLT_MAX means that no
 * ground was found.
 */
#include "GE2D/Map/TerrainTestSupport.h"
#include "ScratchDir.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Box = TerrainManager::Box;
using TerrainVec = TerrainManager::Vec;
using Terrain2D::GeoShape;

// Takes left, top, right, bottom. The y1 edge is the one that lands on terrain, so height cases
// are chosen by its distance to the ground.
Box terrainBoxAt(float x0, float y0, float x1, float y1) { return terrainBox(x0, y0, x1, y1); }

void setUp(TerrainManager& terrain, const std::vector<float>& layers, const std::vector<TerrainShapeSpec>& shapes)
{
    setUpTerrain(terrain, layers, shapes);
}

// The shape lies at z 0, so a set-up must list 0 among its layers for terrain queries to reach it.
TerrainShapeSpec segment(float x1, float y1, float x2, float y2)
{
    return {eGST_LineSegment, x1, y1, x2, y2, 0, eGU_Terrain, eGA_TerrainSolid};
}
// The first point is the top-left corner: y1 is the edge a box stands on.
TerrainShapeSpec rectangle(float x1, float y1, float x2, float y2)
{
    return {eGST_Rectangle, x1, y1, x2, y2, 0, eGU_Terrain, eGA_TerrainSolid};
}

std::string writeFile(const scratch::ScratchDir& dir, const char* name, const std::string& text)
{
    const std::string path = dir.path(name);
    // The temporary stream closes at the end of this statement, so the text is fully on disk
    // before a caller loads the returned path. An existing file of that name is replaced.
    std::ofstream(path) << text;
    return path;
}

TEST(TerrainManager, LayerIndicesRoundToTheNearestLayer)
{
    TerrainManager terrain;
    // With no layers loaded even z 0 does not exist.
    EXPECT_FALSE(terrain.isZValueExist(0));
    terrain.mLayerZ = {10, 5, 0};
    struct Case {
        float z;
        unsigned index;
    };
    // A tie goes to the lower z, which is the later index: 7.5 lies 2.5 from both 10 and 5 and
    // gives 1, while 7.6 gives 0. Values beyond either end take the end layer, and NAN must still
    // yield a valid index, the last one.
    const Case cases[] = {{7.5f, 1}, {7.6f, 0}, {100, 0}, {-3, 2}, {5, 1}, {2.5f, 2}, {2.6f, 1}, {10, 0}, {NAN, 2}};
    for (const Case& c : cases) {
        EXPECT_EQ(terrain.getLegalLayerIndex(c.z), c.index) << c.z;
        EXPECT_EQ(terrain.getLegalLayerZValue(c.z), terrain.mLayerZ[c.index]) << c.z;
    }
    terrain.mLayerZ = {40, 30, 20, 10, 0};
    EXPECT_EQ(terrain.getLegalLayerIndex(12.0f), 3u);
    EXPECT_EQ(terrain.getLegalLayerIndex(28.0f), 1u);
    EXPECT_EQ(terrain.getLegalLayerIndex(20.0f), 2u);
    // Existence is exact, unlike the index lookup: 30.5 would round to layer 30 but is not itself
    // a layer.
    EXPECT_TRUE(terrain.isZValueExist(30));
    EXPECT_FALSE(terrain.isZValueExist(30.5f));

    terrain.mLayerZ = {10, 5, 0};
    float z = -1;
    // The u suffix picks the overload taking an index instead of a z. Index 3 is one past the last
    // of three layers, so the last layer's z, 0, comes back along with a trace; z starts at -1 so
    // that 0 can only come from the call.
    const std::string text = traced([&] { z = terrain.getLegalLayerZValue(3u); });
    EXPECT_EQ(z, 0.0f);
    EXPECT_NE(text.find("Layer Index Overflow!"), std::string::npos);
    EXPECT_EQ(terrain.getLegalLayerZValue(1u), 5.0f);

    terrain.setTerrainOffset(0.5f, 8);
    EXPECT_FLOAT_EQ(terrain.mViewOffsetX, 8 * std::cos(0.5f));
    EXPECT_FLOAT_EQ(terrain.mViewOffsetY, 8 * std::sin(0.5f));

    TerrainInfo info;
    info.flag = true;
    info.height = 3;
    TerrainInfo copy(info);
    // Copying carries the height over but resets the flag.
    EXPECT_FALSE(copy.flag);
    EXPECT_EQ(copy.height, 3.0f);
    struct Slope {
        TerrainVec v;
        int dir;
    };
    // Horizontal vectors give 2 or 8 by the sign of x. Sloping ones depend only on whether the
    // signs of x and y agree, 1, or differ, 4, so reversing a slope keeps its value. Vertical and
    // zero vectors give 0.
    const Slope slopes[] = {{TerrainVec(1, 0), 2}, {TerrainVec(-1, 0), 8}, {TerrainVec(0, 0), 0}, {TerrainVec(1, 1), 1},
                            {TerrainVec(-1, -2), 1}, {TerrainVec(1, -1), 4}, {TerrainVec(-1, 1), 4}, {TerrainVec(0, 1), 0}};
    for (const Slope& s : slopes)
        EXPECT_EQ(TerrainInfo::getTerrainSlopeDir(s.v), s.dir) << s.v.x << "," << s.v.y;
}

TEST(TerrainManager, MovesWidenTheSearchBoxOnBothSides)
{
    TerrainManager terrain;
    Box b = terrainBoxAt(0, 0, 10, 10);
    terrain.constructBoundingBox(b, TerrainVec(-3, 4));
    // Each component of the move shifts just the side it points to: -3 takes min.x from 0 to -3
    // and 4 takes max.y from 10 to 14, while the other two sides stay.
    EXPECT_EQ(b.min.x, -3.0f);
    EXPECT_EQ(b.min.y, 0.0f);
    EXPECT_EQ(b.max.x, 10.0f);
    EXPECT_EQ(b.max.y, 14.0f);

    // Leaves are the quarters of a 1000-pixel root: the box lies in the
    // bottom-right one, a wall in the bottom-left and a ceiling in the
    // top-right. A move towards either reaches its quarter.
    setUp(terrain, {0},
          {rectangle(0, 0, 1, 1), rectangle(999, 999, 1000, 1000), segment(100, 600, 100, 900),
           segment(600, 100, 900, 100)});
    struct Case {
        TerrainVec move;
        size_t found;
    };
    // The query returns what the reached quarters hold, not only shapes touching the box: with no
    // move it finds the corner rectangle at 999. A move of -250 takes the box's edge from 600 to
    // 350, across the middle at 500, and adds the wall or the ceiling; on both axes it reaches all
    // four quarters and so all four shapes.
    const Case cases[] = {{TerrainVec(0, 0), 1}, {TerrainVec(-250, 0), 2}, {TerrainVec(250, 0), 1}, {TerrainVec(0, -250), 2}, {TerrainVec(-250, -250), 4}};
    for (const Case& c : cases) {
        std::vector<GeoShape*> out;
        terrain.getTerrainCollisionData(terrainBoxAt(600, 600, 610, 610), 0, &c.move, out);
        EXPECT_EQ(out.size(), c.found) << c.move.x << "," << c.move.y;
    }
}

TEST(TerrainManager, HeightsOfSegmentsAndRectangles)
{
    TerrainManager terrain;
    setUp(terrain, {0}, {segment(0, 100, 50, 100)});
    // The bottom edge at 95 plus a fall of 10 reaches 105, past the line at 100. Without the fall
    // it stops short, and a box starting at x 60 is beyond the segment's end at 50.
    EXPECT_EQ(terrain.getTerrainHeight(terrainBoxAt(10, 60, 30, 95), 0, TerrainVec(0, 10)), 100.0f);
    EXPECT_EQ(terrain.getTerrainHeight(terrainBoxAt(10, 60, 30, 95), 0, TerrainVec(0, 0)), FLT_MAX);
    EXPECT_EQ(terrain.getTerrainHeight(terrainBoxAt(60, 60, 80, 95), 0, TerrainVec(0, 10)), FLT_MAX);

    // The rising segment's top end counts where the box passes its end.
    setUp(terrain, {0}, {segment(0, 100, 20, 90), segment(-100, 300, 400, 300)});
    // The box spans x 10 to 30 but the slope ends at x 20, where y is 90. The floor at 300 is out
    // of reach of 95 + 10 and does not answer.
    EXPECT_EQ(terrain.getTerrainHeight(terrainBoxAt(10, 60, 30, 95), 0, TerrainVec(0, 10)), 90.0f);

    setUp(terrain, {0}, {rectangle(0, 100, 50, 120)});
    // For a rectangle the fall alone does not decide: 98 + 5 would also pass the top at 100, yet a
    // bottom edge at 98 finds nothing while one at 99 does.
    EXPECT_EQ(terrain.getTerrainHeight(terrainBoxAt(10, 60, 30, 99), 0, TerrainVec(0, 5)), 100.0f);
    EXPECT_EQ(terrain.getTerrainHeight(terrainBoxAt(10, 60, 30, 98), 0, TerrainVec(0, 5)), FLT_MAX);
    // A box inside the rectangle still stands on its top.
    EXPECT_EQ(terrain.getTerrainHeight(terrainBoxAt(10, 105, 30, 110), 0, TerrainVec(0, 5)), 100.0f);
}

TEST(TerrainManager, OverlapsArePushedOutAndMovesStopAtTerrain)
{
    TerrainManager terrain;
    setUp(terrain, {0}, {rectangle(6, 4, 20, 30)});
    // Starts non-zero so that the checks show both components being written.
    TerrainVec correction(9, 9);
    EXPECT_TRUE(terrain.detectTerrainIntersection(terrainBoxAt(0, 0, 10, 10), 0, correction));
    EXPECT_EQ(correction.x, 5.0f); // overlap 4 along x (6 along y), plus one
    EXPECT_EQ(correction.y, 0.0f);
    // The overlap is 12 along x and 5 along y, so y is the shorter way out. The correction is
    // subtracted from the box: taking away -6 moves its top from 25 to 31, just below the
    // rectangle's bottom at 30.
    EXPECT_TRUE(terrain.detectTerrainIntersection(terrainBoxAt(8, 25, 30, 34), 0, correction));
    EXPECT_EQ(correction.x, 0.0f);
    EXPECT_EQ(correction.y, -6.0f);
    EXPECT_FALSE(terrain.detectTerrainIntersection(terrainBoxAt(30, 0, 40, 10), 0, correction));

    setUp(terrain, {0}, {segment(0, 100, 50, 100)});
    EXPECT_TRUE(terrain.detectTerrainIntersection(terrainBoxAt(10, 95, 20, 105), 0, correction));
    EXPECT_EQ(correction.x, 0.0f);
    // The line cuts the box in the middle, so up and down are equally short and only the size is
    // checked. A segment adds no extra one to the overlap.
    EXPECT_EQ(std::fabs(correction.y), 5.0f);

    // A box moving right into a wall block: the swept test takes it back and
    // what overlap remains is pushed out.
    setUp(terrain, {0}, {rectangle(50, 0, 100, 100)});
    Collision2DInput input{TerrainVec(10, 0), TerrainVec(0, 0), 0.1f};
    Collision2DOutput output;
    // A stale value, which the later query without a hit must reset to 0.
    output.t = 7;
    const Box moved = terrainBoxAt(42, 10, 57, 20);
    EXPECT_TRUE(terrain.detectTerrainCollision(moved, 0, &input, &output));
    EXPECT_GT(output.correctionA.x, 0.0f);
    // The box reaches 7 into the wall, so the correction has to be at least 7 for its right side
    // to come back to 50.
    EXPECT_LE(moved.max.x - output.correctionA.x, 50.0f);
    // Both the motion and the output are optional; without them the call still reports whether
    // there is a hit.
    EXPECT_TRUE(terrain.detectTerrainCollision(moved, 0, &input, nullptr));
    EXPECT_TRUE(terrain.detectTerrainCollision(moved, 0, nullptr, nullptr));
    EXPECT_FALSE(terrain.detectTerrainCollision(terrainBoxAt(0, 10, 20, 20), 0, nullptr, nullptr));
    EXPECT_FALSE(terrain.detectTerrainCollision(terrainBoxAt(0, 10, 20, 20), 0, &input, &output));
    EXPECT_EQ(output.t, 0.0f);
    EXPECT_TRUE(terrain.detectTerrainCollision(terrainBoxAt(0, 10, 50, 20), 0, nullptr, nullptr)); // touching
}

const char kFixtureName[] = "/Data/terrain.xml";

TEST(TerrainManager, FixtureLevelLoadsTwoLayers)
{
    initReflection();
    TerrainManager terrain;
    ASSERT_TRUE(terrain.loadFromXML((std::string(SB_TEST_DIR) + kFixtureName).c_str()));
    // Layers are held from the highest z down, so index 0 below is z 10, the back, and index 1 is
    // z 0, the front.
    ASSERT_EQ(terrain.mLayerZ, (std::vector<float>{10, 0}));
    EXPECT_FLOAT_EQ(terrain.mViewOffsetX, 8 * std::cos(0.5f));

    std::vector<GeoShape*> back, front;
    terrain.getTerrainCollisionData(terrainBoxAt(590, 250, 620, 390), 0, nullptr, back);
    terrain.getTerrainCollisionData(terrainBoxAt(590, 250, 620, 390), 1, nullptr, front);
    // Shapes are looked up by name because a query may also return neighbours from the same part
    // of the tree.
    auto named = [](const std::vector<GeoShape*>& shapes, const char* name) {
        for (const GeoShape* shape : shapes) {
            if (shape->StringParameter == name)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(named(back, "wall"));
    EXPECT_FALSE(named(back, "front floor"));
    EXPECT_TRUE(named(front, "front floor"));
    EXPECT_FALSE(named(front, "wall"));
    // The two layers have floors at different heights, 400 and 500, so an answer from the wrong
    // layer would show.
    EXPECT_EQ(terrain.getTerrainHeight(terrainBoxAt(20, 350, 40, 395), 0, TerrainVec(0, 10)), 400.0f);
    EXPECT_EQ(terrain.getTerrainHeight(terrainBoxAt(20, 450, 40, 495), 1, TerrainVec(0, 10)), 500.0f);
    // On the slope, the higher end of the box's span.
    EXPECT_EQ(terrain.getTerrainHeight(terrainBoxAt(290, 300, 310, 349), 0, TerrainVec(0, 10)), 345.0f);
    std::vector<GeoShape*> camera;
    // The camera query takes no layer index, and it must leave out shapes meant for terrain.
    terrain.getCameraCollisionData(terrainBoxAt(-10, 0, 470, 272), nullptr, camera);
    ASSERT_FALSE(camera.empty());
    EXPECT_EQ(camera[0]->geoAttribute, eGA_CameraForbidLeft);
    for (const GeoShape* shape : camera)
        EXPECT_EQ(shape->geoUsage, eGU_Camera);
}

TEST(TerrainManager, DamagedOrPartialLevels)
{
    initReflection();
    scratch::ScratchDir dir("terrainlevel");
    TerrainManager terrain;
    // Starting from a full level shows that each load below replaces the old contents, even when
    // it fails.
    ASSERT_TRUE(terrain.loadFromXML((std::string(SB_TEST_DIR) + kFixtureName).c_str()));

    struct Case {
        const char* name;
        const char* text;
        bool loads;
        const char* trace;
    };
    const Case cases[] = {
        {"not XML", "<Level><Terrains", false, "TerrainManager"},
        {"no Level", "<Other/>", false, "has no Level element"},
        {"no quad tree", "<Level><LayerZValue><L z=\"3\"/></LayerZValue></Level>", true, "has no QuatTree"},
        {"wrong file type",
         "<Level><LayerZValue><L z=\"3\"/></LayerZValue><QuatTree FileType=\"Other\"/></Level>", true, "FileType"},
        {"no layers", "<Level><QuatTree FileType=\"QuatTreeFile\"><N QuadTreeSize=\"1\"><QuadTreeNode indexChild0=\"-1\" indexChild1=\"-1\" indexChild2=\"-1\" indexChild3=\"-1\"/></N>"
                      "<S ShapeDataSize=\"1\"><shapeNode id=\"0\" z=\"0\" geoShapeType=\"1\" X1=\"0\" Y1=\"10\" X2=\"40\" Y2=\"10\" geoUsage=\"1\"/></S>"
                      "</QuatTree></Level>",
         true, "no LayerZValue"},
        {"z not a number", "<Level><LayerZValue><L z=\"nan\"/><L z=\"2\"/></LayerZValue></Level>", true, "not a number"},
    };
    for (const Case& c : cases) {
        const std::string path = writeFile(dir, "level.xml", c.text);
        // Starts as the opposite of the expected result, so the check cannot pass unless the call
        // sets it.
        bool loaded = !c.loads;
        const std::string text = traced([&] { loaded = terrain.loadFromXML(path.c_str()); });
        EXPECT_EQ(loaded, c.loads) << c.name;
        EXPECT_NE(text.find(c.trace), std::string::npos) << c.name;
        std::vector<GeoShape*> shapes;
        const std::string queries = traced([&] {
            terrain.getTerrainCollisionData(terrainBoxAt(0, 0, 100, 100), 0, nullptr, shapes);
            // In the case without layers the file has a line at y 10, which a box falling from 9
            // to 14 would hit; FLT_MAX shows that the missing layer list keeps it from answering.
            EXPECT_EQ(terrain.getTerrainHeight(terrainBoxAt(0, 0, 40, 9), 0, TerrainVec(0, 5)), FLT_MAX) << c.name;
            TerrainVec correction;
            EXPECT_FALSE(terrain.detectTerrainIntersection(terrainBoxAt(0, 0, 40, 40), 0, correction)) << c.name;
        });
        EXPECT_TRUE(shapes.empty()) << c.name;
        if (terrain.mLayerZ.empty() && c.loads) {
            // The level holds its shape and says why it answers none.
            EXPECT_NE(queries.find("no terrain layers"), std::string::npos) << c.name;
            EXPECT_EQ(terrain.mShapeData.size(), 1u) << c.name;
        }
    }
    // Left by the last case: the z that is not a number is dropped and the valid one beside it is
    // kept.
    EXPECT_EQ(terrain.mLayerZ, (std::vector<float>{2}));
    // A missing file fails too, and empties the manager instead of leaving the previous level.
    EXPECT_FALSE(terrain.loadFromXML(dir.path("missing.xml").c_str()));
    EXPECT_TRUE(terrain.mLayerZ.empty() && terrain.mShapeData.empty());
}

TEST(TerrainManager, OlderLevelFormAndBinaryForm)
{
    initReflection();
    scratch::ScratchDir dir("terrainori");
    std::string text = "<Map id=\"2\" TerrainViewOffsetCoefficient=\"4\" TerrainViewOffsetDegree=\"0\"><Terrains>"
                       "<Layer z=\"5\"><Terrain shapeType=\"LineSegment\" x1=\"0\" y1=\"50\" x2=\"100\" y2=\"50\" usage=\"Terrain\" attribute=\"Solid\"/>"
                       "<Terrain shapeType=\"Circle\"/>"
                       "<Terrain shapeType=\"Rectangle\" x1=\"-100\" y1=\"0\" x2=\"0\" y2=\"100\" usage=\"Camera\" attribute=\"ForbidLeft\" geoParameter=\"edge\"/></Layer>"
                       "<Layer z=\"9\">";
    // These follow two shapes already in the table, the segment and the camera rectangle, and
    // would fill entries 2 to 206.
    for (int i = 0; i < 205; ++i)
        text += "<Terrain shapeType=\"Rectangle\" x1=\"" + std::to_string(i * 10) + "\" y1=\"200\" x2=\"" +
                std::to_string(i * 10 + 5) + "\" y2=\"205\" usage=\"Terrain\" attribute=\"Slope\"/>";
    text += "</Layer><Layer z=\"5\"/></Terrains></Map>";
    const std::string path = writeFile(dir, "old.xml", text);
    TerrainManager terrain;
    bool loaded = false;
    const std::string trace = traced([&] { loaded = terrain.loadFromOriXML(path.c_str()); });
    ASSERT_TRUE(loaded);
    // 2 + 205 shapes make 207, seven more than the table takes. The circle uses up no entry, or
    // there would be eight. The surplus is traced and left out, and the load still succeeds.
    EXPECT_EQ(countOf(trace, "is outside the table of 200"), 7);
    // The file lists 5, 9, 5: the repeated layer is merged and the rest sorted from the highest z
    // down.
    EXPECT_EQ(terrain.mLayerZ, (std::vector<float>{9, 5}));
    EXPECT_EQ(terrain.mViewOffsetX, 4.0f);
    std::vector<GeoShape*> shapes;
    // Index 1 is z 5 after the sort. The camera rectangle of that layer stays out of the terrain
    // query, as the segment stays out of the camera query below.
    terrain.getTerrainCollisionData(terrainBoxAt(10, 40, 20, 60), 1, nullptr, shapes);
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0]->geoAttribute, eGA_TerrainSolid);
    shapes.clear();
    terrain.getCameraCollisionData(terrainBoxAt(-10, 40, 20, 60), nullptr, shapes);
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0]->StringParameter, "edge");
    shapes.clear();
    terrain.getTerrainCollisionData(terrainBoxAt(0, 190, 5000, 210), 0, nullptr, shapes);
    EXPECT_EQ(shapes.size(), 198u); // table entries 2 to 199

    // Binary: view offset, z values in file order, then the quad tree block
    // (one leaf holding one segment).
    std::string bin;
    // Appends the raw bytes of a value, so the type of each argument fixes its width in the block;
    // hence the explicit casts.
    auto put = [&](auto value) { bin.append(reinterpret_cast<const char*>(&value), sizeof value); };
    put(2.0f), put(0.0f), put(uint32_t(2)), put(1.0f), put(3.0f);
    put(uint32_t(1));
    put(int32_t(0)), put(3.0f), put(uint8_t(1)), put(uint8_t(1)), put(uint8_t(1)), put(uint8_t(0)), put(uint32_t(0));
    bin.append(32, '\0');
    put(0.0f), put(10.0f), put(100.0f), put(10.0f);
    put(uint32_t(1)), put(int32_t(0));
    for (int i = 0; i < 8; ++i)
        put(int32_t(-1));
    put(0.0f), put(0.0f), put(100.0f), put(100.0f), put(uint32_t(1)), put(3.0f), put(uint32_t(1)), put(uint32_t(0));
    char* cursor = &bin[0];
    ASSERT_TRUE(terrain.loadFromBin(cursor, bin.data() + bin.size()));
    EXPECT_EQ(cursor, bin.data() + bin.size());
    // Unlike the older XML form, binary keeps the file's layer order, so the segment at z 3 is
    // found under index 1.
    EXPECT_EQ(terrain.mLayerZ, (std::vector<float>{1, 3}));
    EXPECT_EQ(terrain.mViewOffsetX, 2.0f);
    EXPECT_EQ(terrain.getTerrainHeight(terrainBoxAt(10, 0, 20, 5), 1, TerrainVec(0, 8)), 10.0f);
    // The layer header is 20 bytes long, so the cuts fall before everything, inside the layer
    // count, between the two z values, right after the header and one byte before the end.
    for (size_t keep : {size_t(0), size_t(11), size_t(16), size_t(20), bin.size() - 1}) {
        char* at = &bin[0];
        bool ok = true;
        traced([&] { ok = terrain.loadFromBin(at, bin.data() + keep); });
        EXPECT_FALSE(ok) << keep;
        // A failed load leaves the cursor where it was and the manager empty; a successful one
        // moves the cursor past what it read.
        EXPECT_EQ(at, bin.data()) << keep;
        EXPECT_TRUE(terrain.mLayerZ.empty() && terrain.root == nullptr) << keep;
    }
}

} // namespace
