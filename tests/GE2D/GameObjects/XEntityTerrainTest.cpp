// The entity's terrain questions (ground, wall, floor) on the fixture level
// and on small levels of single shapes, the blocks they stand on, and the
// moves between depth layers.
#include "GE2D/GameObjects/BlockObject.h"
#include "GE2D/GameObjects/XCharacter.h"
#include "GE2D/GameObjects/XEntity.h"

#include <gtest/gtest.h>

#include <cfloat>

#include "../GameObjectTestClasses.h"
#include "../MapDrawSupport.h"
#include "../WorldTestSupport.h"
#include "GE2D/Map/DynamicTerrain.h"
#include "GE2D/Map/TerrainManager.h"
#include "GEBase/FSMMachine.h"
#include "ScratchDir.h"

namespace {

typedef XEntity::Box Box;
typedef XEntity::Vec2 Vec2;

struct EntityTerrainReflectionReady {
    EntityTerrainReflectionReady() { initReflection(); }
};

Box box(float x0, float y0, float x1, float y1) { return Box(Vec2(x0, y0), Vec2(x1, y1)); }

struct TerrainShape {
    int type; // 1 segment, 2 rectangle
    float x1, y1, x2, y2;
};

// A level of terrain layers (front first in the file, as levels list them),
// each a list of shapes, with no view offset.
std::string terrainLevel(const std::vector<std::pair<float, std::vector<TerrainShape>>>& layers)
{
    std::string nodes, shapes, zs;
    int id = 0;
    for (const auto& layer : layers) {
        const std::string z = std::to_string(int(layer.first));
        zs += "<Layer z=\"" + z + "\"/>";
        nodes += "<QuadTreeNodeData LayerZValue=\"" + z + "\">";
        for (const TerrainShape& s : layer.second) {
            nodes += "<QuadTreeLayerData LayerData=\"" + std::to_string(id) + "\"/>";
            shapes += "<shapeNode id=\"" + std::to_string(id) + "\" z=\"" + z + "\" geoShapeType=\"" +
                      std::to_string(s.type) + "\" X1=\"" + std::to_string(s.x1) + "\" Y1=\"" + std::to_string(s.y1) +
                      "\" X2=\"" + std::to_string(s.x2) + "\" Y2=\"" + std::to_string(s.y2) +
                      "\" geoUsage=\"1\" geoAttribute=\"1\" geoParameter=\"\" geoParameterInt=\"0\"/>";
            ++id;
        }
        nodes += "</QuadTreeNodeData>";
    }
    return "<Level><Terrains id=\"1\" TerrainViewOffsetCoefficient=\"0\" TerrainViewOffsetDegree=\"0\"/>"
           "<LayerZValue>" +
           zs +
           "</LayerZValue><QuatTree FileType=\"QuatTreeFile\"><QuadTreeNodes QuadTreeSize=\"1\">"
           "<QuadTreeNode QTNodeIndex=\"0\" BBoxMinX=\"-1000\" BBoxMinY=\"-1000\" BBoxMaxX=\"2000\" "
           "BBoxMaxY=\"2000\" indexChild0=\"-1\" indexChild1=\"-1\" indexChild2=\"-1\" indexChild3=\"-1\" "
           "indexNeighbor0=\"-1\" indexNeighbor1=\"-1\" indexNeighbor2=\"-1\" indexNeighbor3=\"-1\">" +
           nodes + "</QuadTreeNode></QuadTreeNodes><QuadTreeShapes ShapeDataSize=\"" + std::to_string(id) + "\">" +
           shapes + "</QuadTreeShapes></QuatTree></Level>";
}

// A world on a level folder with one probe entity to ask the questions.
class Queries : public ::testing::Test {
protected:
    // The fixture level of the game-world tests.
    void loadFixture()
    {
        folders.reset();
        folders.reset(new worldtest::LevelFolders(std::string(SB_TEST_DIR) + "/Data", worldtest::kClimb));
        ASSERT_TRUE(world.loadTerrainFromXML("terrain.xml"));
        ASSERT_TRUE(world.loadEntityFromXML("terrain.xml"));
        makeProbe();
    }
    void loadLevel(const std::string& text)
    {
        worldtest::writeText(scratch.path("level.xml"), text);
        folders.reset();
        folders.reset(new worldtest::LevelFolders(scratch.path(), worldtest::kClimb));
        ASSERT_TRUE(world.loadTerrainFromXML("level.xml"));
        ASSERT_TRUE(world.loadEntityFromXML("level.xml"));
        makeProbe();
    }
    void makeProbe()
    {
        probe = make("XEntity", box(20, 350, 40, 400));
        ASSERT_NE(nullptr, probe);
    }
    // An entity of a class whose collision box is set to the given box.
    XEntity* make(const char* type, const Box& at)
    {
        XObject* made = world.createDynamicObject(at, type, "Ball", eDIR_Right);
        XEntity* entity = made ? made->getObjID().getTypedObj2<XEntity>() : nullptr;
        if (entity)
            entity->mCollisionBox = at;
        return entity;
    }
    void placeAt(XEntity& entity, float z)
    {
        entity.forceSetPosition(XEntity::Vec3(entity.getPosition().x, entity.getPosition().y, z));
    }
    TerrainInfo floorOf(const Box& at, unsigned layer, const Vec2* move = nullptr)
    {
        TerrainInfo floor;
        probe->getFloorInfo(at, layer, move, nullptr, &floor);
        return floor;
    }
    Vec2 wallOf(const Box& at, unsigned layer)
    {
        Vec2 move(0, 0);
        TerrainInfo info;
        probe->getWallInfo(at, layer, move, &info);
        return info.direction;
    }

    EntityTerrainReflectionReady reflection;
    scratch::ScratchDir scratch{"sbqueries"};
    std::unique_ptr<worldtest::LevelFolders> folders;
    XBaseGameWorld world;
    XEntity* probe = nullptr;
};

TEST_F(Queries, GroundAndWallsOfTheFixtureLevel)
{
    loadFixture();
    // Layer 0 is the back layer (z 10): floor at y 400, a wall block from
    // x 600 to 640 whose top is at y 200. Layer 1 has its floor at y 500.
    EXPECT_TRUE(probe->onGroundTest(box(20, 350, 40, 400), 0, nullptr)); // resting on the floor
    EXPECT_FALSE(probe->onGroundTest(box(20, 350, 40, 400), 1, nullptr));
    EXPECT_TRUE(probe->onGroundTest(box(20, 450, 40, 500), 1, nullptr));
    EXPECT_TRUE(probe->onGroundTest(box(610, 150, 630, 199), 0, nullptr));  // 1 px above the block
    EXPECT_FALSE(probe->onGroundTest(box(610, 150, 630, 198), 0, nullptr)); // 2 px above it

    // The grown box only touching the block's side ends the search: no wall.
    EXPECT_EQ(Vec2(1, 0), wallOf(box(570, 300, 599, 350), 0));
    EXPECT_EQ(Vec2(1, 0), wallOf(box(641, 300, 670, 350), 0));
    EXPECT_EQ(Vec2(0, 1), wallOf(box(570, 300, 601, 350), 0));
    EXPECT_EQ(Vec2(1, 0), wallOf(box(570, 300, 601, 350), 1));
    // The slope is a wall for a box it crosses.
    EXPECT_EQ(Vec2(0, 1), wallOf(box(290, 330, 310, 360), 0));

    // The rising slope: the floor at the higher end of the box.
    const TerrainInfo slope = floorOf(box(290, 300, 310, 349), 0);
    EXPECT_FLOAT_EQ(345, slope.height);
    EXPECT_EQ(2, slope.attribute);
}

TEST_F(Queries, FloorOfSingleRectanglesAndSegments)
{
    struct Case {
        TerrainShape shape;
        Box at;
        float height;
        Vec2 direction;
    };
    const Case cases[] = {
        // A floor: x depth -15, y depth 0.
        {{2, 5, 51, 100, 80}, box(0, 0, 20, 50), 51, Vec2(1, 0)},
        // Beyond the 1 px the test box reaches: nothing.
        {{2, 5, 53, 100, 80}, box(0, 0, 20, 50), FLT_MAX, Vec2(1, 0)},
        // A side face: x depth -2, y depth -31; no floor height.
        {{2, 18, 20, 100, 80}, box(0, 0, 20, 50), FLT_MAX, Vec2(0, -1)},
        // Rising to the right and ending inside the box: its right end.
        {{1, -10, 20, 10, 0}, box(0, -30, 20, -5), 0, Vec2(1, 0)},
        // Falling to the right: its height at the box's left edge.
        {{1, -10, 0, 10, 20}, box(0, -30, 20, 5), 10, Vec2(-0.70710677f, -0.70710677f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape.x1);
        world.releaseLevel();
        loadLevel(terrainLevel({{0, {c.shape}}}));
        const TerrainInfo floor = floorOf(c.at, 0);
        EXPECT_FLOAT_EQ(c.height, floor.height);
        EXPECT_NEAR(c.direction.x, floor.direction.x, 1e-5);
        EXPECT_NEAR(c.direction.y, floor.direction.y, 1e-5);
    }
}

TEST_F(Queries, MovingRightTakesTheRisingFloorOverTheLevelOne)
{
    // The segment's own direction (-0.8, 0.6) is turned to (0.8, -0.6) for a
    // move to the right; the current level floor is turned to (-1, 0).
    loadLevel(terrainLevel({{0, {{1, 0, 30, 40, 0}}}}));
    const Vec2 right(1, 0);
    TerrainInfo current;
    current.direction = Vec2(1, 0);
    current.height = 30;
    TerrainInfo result;
    probe->getFloorInfo(box(10, 0, 20, 20), 0, &right, &current, &result);
    EXPECT_FLOAT_EQ(14.25f, result.height);
    EXPECT_NEAR(0.8f, result.direction.x, 1e-5);
    EXPECT_NEAR(-0.6f, result.direction.y, 1e-5);
    EXPECT_FLOAT_EQ(14.25f, current.height);

    // Standing still nothing is turned: the level floor (y sum 0.6) stays.
    const Vec2 still(0, 0);
    current = TerrainInfo();
    current.direction = Vec2(1, 0);
    current.height = 30;
    probe->getFloorInfo(box(10, 0, 20, 20), 0, &still, &current, &result);
    EXPECT_FLOAT_EQ(30, result.height);
}

TEST_F(Queries, ALevelWithoutTerrainHasNoGroundNoWallAndNoFloor)
{
    loadLevel("<Level/>");
    EXPECT_FALSE(probe->onGroundTest(box(0, 0, 20, 50), 0, nullptr));
    EXPECT_EQ(Vec2(1, 0), wallOf(box(0, 0, 20, 50), 0));
    EXPECT_EQ(FLT_MAX, floorOf(box(0, 0, 20, 50), 0).height);
    LayerSwitchInfo info;
    EXPECT_FALSE(probe->switchToPreLayer(0, eSW_ByTime, 0.5f));
    EXPECT_FALSE(probe->switchToLayer(0, 1, eSW_ByTime, 0.5f, true));
    EXPECT_FALSE(probe->getTerrainLayerSwitchable(0, 1, box(0, 0, 20, 50), Vec2(0, 0), &info));
    EXPECT_EQ(1, info.code);
}

TEST_F(Queries, BlocksCountOnTheirLayerAndAllLayerBlocksEverywhere)
{
    loadFixture();
    TerrainManager& ground = world.getTerrainManager();
    // Both blocks stand on the front layer (z 0, index 1), in the screen
    // cell of the query boxes.
    XEntity* block = make("BlockObject", box(100, 330, 200, 350));
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(1, block->getLayerIndex());
    const Box onBlock = box(120, 280, 140, 330);
    EXPECT_TRUE(probe->onGroundTest(onBlock, 1, nullptr));
    EXPECT_FALSE(probe->onGroundTest(onBlock, 0, nullptr));
    EXPECT_EQ(Vec2(0, 1), wallOf(box(80, 335, 101, 345), 1));
    EXPECT_EQ(Vec2(1, 0), wallOf(box(80, 335, 101, 345), 0));
    // The entity form of the floor query leaves blocks out.
    EXPECT_EQ(FLT_MAX, floorOf(onBlock, 1).height);

    block->setValid(false);
    XEntity* all = make("AllLayerBlockObject", box(100, 330, 200, 350));
    ASSERT_NE(nullptr, all);
    // Asked by an entity at depth 10 the block moves by the depth difference
    // times the view offset.
    placeAt(*probe, 10);
    const Vec2 shift(-10 * ground.mViewOffsetX, -10 * ground.mViewOffsetY);
    const Box shifted = box(120 + shift.x, 300 + shift.y, 140 + shift.x, 330 + shift.y);
    EXPECT_TRUE(probe->onGroundTest(shifted, 0, nullptr));
    EXPECT_TRUE(probe->onGroundTest(shifted, 1, nullptr));
    // Where the block would stand unshifted nothing holds the box up.
    EXPECT_FALSE(probe->onGroundTest(box(150, 280, 170, 330), 0, nullptr));
}

TEST_F(Queries, DynamicTerrainHoldsNothingUp)
{
    loadLevel("<Level/>");
    ASSERT_NE(nullptr, make("DynamicTerrain", box(0, 50, 100, 80)));
    EXPECT_FALSE(probe->onGroundTest(box(10, 0, 30, 50), 0, nullptr));
    EXPECT_EQ(FLT_MAX, floorOf(box(10, 0, 30, 50), 0).height);
}

TEST_F(Queries, LayerMovesPassEmptyLayersAndStopAtOtherReasons)
{
    // Three layers: 0 (z 20) and 2 (z 0) with a floor at y 400; layer 1 (z 10)
    // empty under the entity.
    const TerrainShape floor400{1, 0, 400, 960, 400};
    loadLevel(terrainLevel({{0, {floor400}}, {10, {{1, 2000, 400, 2100, 400}}}, {20, {floor400}}}));
    ASSERT_EQ(3u, world.getTerrainManager().getLayerCount());
    placeAt(*probe, 20);
    probe->mCollisionBox = box(20, 350, 40, 400);
    ASSERT_EQ(0, probe->getLayerIndex());
    LayerSwitchInfo info;
    EXPECT_FALSE(probe->getLayerSwitchInfo(0, 1, &info));
    EXPECT_EQ(2, info.code);
    EXPECT_TRUE(probe->getLayerSwitchInfo(0, 2, &info));
    EXPECT_EQ(0, info.code);
    EXPECT_TRUE(probe->switchToPreLayer(0, eSW_ByTime, 0.5f));
    EXPECT_EQ(2, probe->getLayerIndex());
    EXPECT_TRUE(probe->getLayerSwitcher().isSwitching());
    // A running depth change refuses the next switch.
    EXPECT_FALSE(probe->switchToBackLayer(2, eSW_ByTime, 0.5f));
    // Past the last layer: refused, not fatal.
    EXPECT_FALSE(probe->switchToLayer(2, 3, eSW_ByTime, 0.5f, true));
}

TEST_F(Queries, LayerMovesStopAtDifferentHeightsAndBlocks)
{
    loadLevel(terrainLevel({{0, {{1, 0, 405, 960, 405}}}, {10, {{1, 0, 400, 960, 400}}}}));
    placeAt(*probe, 10);
    probe->mCollisionBox = box(20, 350, 40, 400);
    LayerSwitchInfo info;
    EXPECT_FALSE(probe->getLayerSwitchInfo(0, 1, &info));
    EXPECT_EQ(3, info.code);
    EXPECT_FALSE(probe->switchToPreLayer(0, eSW_ByTime, 0.5f));
    EXPECT_FALSE(probe->getLayerSwitchInfo(0, -1, &info));
    EXPECT_EQ(1, info.code);

    world.releaseLevel();
    loadLevel(terrainLevel({{0, {{1, 0, 400, 960, 400}}}, {10, {{1, 0, 400, 960, 400}}}}));
    placeAt(*probe, 10);
    probe->mCollisionBox = box(20, 350, 40, 400);
    XEntity* block = make("BlockObject", box(10, 340, 60, 399));
    probe->mFrameTime = 0.02f; // the block test sweeps this frame's move
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(1, block->getLayerIndex());
    EXPECT_FALSE(probe->switchToPreLayer(0, eSW_ByTime, 0.5f));
    EXPECT_FALSE(probe->getLayerSwitchInfo(0, 1, &info));
    EXPECT_EQ(4, info.code);
    block->setValid(false);
    EXPECT_TRUE(probe->switchToLayer(0, 1, eSW_ByVelocity, 20.0f, false));
    EXPECT_EQ(1, probe->getLayerIndex());
}

} // namespace

namespace {

// Pixels of the ball's red in a rectangle of the screen.
int redPixels(const fixtures::Bytes& screen, int x0, int y0, int x1, int y1)
{
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const gltest::Rgba c = maptest::at(screen, x, y);
            count += c.r > 150 && c.g < 100;
        }
    return count;
}

// The entity drawn alone on a black screen.
fixtures::Bytes drawn(XEntity& entity)
{
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    entity.render();
    return maptest::readScreen();
}

TEST_F(Queries, TheShadowLiesOnTheFloorUnderTheEntity)
{
    gltest::makeCurrent();
    gltest::initDynamicRender();
    // The floor's top at y 200, 80 px under the entities' boxes.
    loadLevel(terrainLevel({{0, {{2, 0, 200, 480, 260}}}}));
    XEntity* ball = make("XEntity", box(40, 80, 80, 120));
    XCharacter* hero = static_cast<XCharacter*>(make("XCharacter", box(300, 80, 340, 120)));
    ASSERT_NE(nullptr, ball);
    ASSERT_NE(nullptr, hero);
    // Without a shadow model nothing is drawn near the floor.
    EXPECT_EQ(0, redPixels(drawn(*ball), 0, 170, 480, 272));
    for (XEntity* entity : {ball, static_cast<XEntity*>(hero)}) {
        entity->mShadowModel = new anim2d::AnimatedModel2D;
        ASSERT_TRUE(entity->mShadowModel->load("Ball"));
        // Its first frame, as the entity's step would advance it.
        entity->mShadowModel->startAnimation(0, false, false);
        entity->mShadowModel->update(0);
    }
    // The shadow is centred on the box's centre and stands on the floor.
    const fixtures::Bytes withShadow = drawn(*ball);
    EXPECT_GT(redPixels(withShadow, 20, 170, 100, 232), 100);
    EXPECT_EQ(0, redPixels(withShadow, 100, 170, 480, 272));
    EXPECT_EQ(0, redPixels(withShadow, 0, 130, 480, 170));

    // A character casts it in the air and on the ground, not in its other
    // physics states.
    ASSERT_NE(nullptr, hero->mPhysicsMachine);
    ASSERT_TRUE(hero->mPhysicsMachine->switchState(0));
    EXPECT_GT(redPixels(drawn(*hero), 280, 170, 360, 232), 100);
    ASSERT_TRUE(hero->mPhysicsMachine->switchState(2));
    EXPECT_EQ(0, redPixels(drawn(*hero), 0, 170, 480, 272));
}

} // namespace
