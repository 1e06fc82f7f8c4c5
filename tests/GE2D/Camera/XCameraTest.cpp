/*
 * Checks how a 480 by 272 camera view follows a point, steps its destination, is held by edge
 * locks, a valid area and terrain, runs along timed keys and obeys Lua scripts. Most cases set a
 * follow point, run one update and compare the resulting position, which is the centre of the
 * view. World y grows downwards, so the bottom edge is the centre plus 136. The tests call
 * initReflection before they build a camera, and terrain has to be attached with setWorld before
 * it can limit a follow step. The last case runs the camera against the sample's own level file.
 */
#include "GE2D/Camera/XCamera.h"

#include "BaseFramework/AppGameManager.h"
#include "GE2D/Map/TerrainTestSupport.h"
#include "GEBase/Rflx.h"
#include "ScriptManager/ScriptApi.h"
#include "ScriptManager/lua_tinker.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>

namespace {

using Vec = XCamera::Vec;

// Reads mPosition directly, because getPosX and getPosY drop the fraction, and allows the small
// rounding error of float arithmetic.
void expectAt(const XCamera& camera, float x, float y)
{
    EXPECT_FLOAT_EQ(camera.mPosition.x, x);
    EXPECT_FLOAT_EQ(camera.mPosition.y, y);
}

// One follow step towards the point.
void follow(XCamera& camera, float x, float y)
{
    camera.mFollowPoint = Vec(x, y);
    // In the follow modes a single step carries mPosition the whole way, as from 0 to 1000 below,
    // so callers need no loop to let it settle.
    camera.update(0.02f);
}

TEST(XCamera, FollowsWithItsOffsetAndPlacesOnScreens)
{
    initReflection();
    XCamera camera;
    EXPECT_EQ(camera.getMode(), XCamera::kFollow);
    camera.CameraOffset = Vec(0, -40);
    follow(camera, 1000, 500);
    // The offset is added to the follow point: 500 - 40 gives y 460.
    expectAt(camera, 1000, 460);
    EXPECT_FALSE(camera.mMoving);
    follow(camera, 1000, 520);
    EXPECT_TRUE(camera.mMoving);
    EXPECT_EQ(camera.mDestination.x, 128.0f); // 64 per step from 0

    // Screens count from 0 and the camera goes to the centre of one: 2 * 480 + 240 = 1200 and 1 *
    // 272 + 136 = 408. The follow point is moved too; left at 1000, it would draw the camera back
    // on the next update.
    camera.setToScreen(2, 1);
    expectAt(camera, 1200, 408);
    EXPECT_EQ(camera.getPosX(), 1200);
    EXPECT_EQ(camera.getPosY(), 408);
    EXPECT_EQ(camera.mFollowPoint.x, 1200.0f);

    // The first two values are the view's centre and the last two its size, so the box runs from
    // 240 - 240 = 0 to 240 + 240 = 480 across.
    camera.setViewParams(240, 136, 480, 272);
    XCamera::Box frustum;
    camera.getViewFrustum(frustum);
    EXPECT_EQ(frustum.min.x, 0.0f);
    EXPECT_EQ(frustum.min.y, 0.0f);
    EXPECT_EQ(frustum.max.x, 480.0f);
    EXPECT_EQ(frustum.max.y, 272.0f);
    camera.mPosition = Vec(-10.75f, 3.5f);
    // The fraction is cut towards zero; floor would give -11.
    EXPECT_EQ(camera.getPosX(), -10);

    camera.setStaticMode();
    follow(camera, 0, 0);
    expectAt(camera, -10.75f, 3.5f);
    camera.mMode = XCamera::kFollowSteady;
    // Steady following still lands on the point plus the offset, 60 - 40 = 20, and leaves the
    // velocity as the caller set it.
    camera.mFollowVelocity = Vec(7, 7);
    follow(camera, 50, 60);
    expectAt(camera, 50, 20);
    EXPECT_EQ(camera.mFollowVelocity.x, 7.0f);

    // The reflected property and its default.
    rflx::_Class* klass = rflx::findClass("XCamera");
    ASSERT_NE(klass, nullptr);
    unsigned count = 0;
    const rflx::PropDef* defs = XCamera::_getPropDefs(&count);
    // A wrong count ends the test here, before defs[0] is read.
    ASSERT_EQ(count, 1u);
    EXPECT_STREQ(defs[0].name, "CameraOffset");
    ASSERT_NE(defs[0].defaultValue, nullptr);
}

TEST(XCamera, DestinationStepsAndEdgeLocks)
{
    initReflection();
    XCamera camera;
    camera.mFollowPoint = Vec(200, 0);
    // Steps are 64 long until less remains: 192 + 64 would overshoot 200, so the fourth step
    // covers the last 8 and the fifth stays put.
    for (float expected : {64.0f, 128.0f, 192.0f, 200.0f, 200.0f}) {
        camera.autoFollow();
        EXPECT_EQ(camera.mDestination.x, expected);
    }

    camera.lockLeft(100, 0);
    // While a lock is held it can be tightened but not loosened: the left one ignores a smaller x,
    // the right one a larger x.
    camera.lockLeft(50, 0);
    EXPECT_EQ(camera.mLeftLock.x, 100.0f);
    camera.lockLeft(150, 0);
    EXPECT_EQ(camera.mLeftLock.x, 150.0f);
    camera.lockRight(900, 0);
    camera.lockRight(950, 0);
    EXPECT_EQ(camera.mRightLock.x, 900.0f);
    camera.lockRight(800, 0);
    EXPECT_EQ(camera.mRightLock.x, 800.0f);
    EXPECT_TRUE(camera.isLocked() && camera.isLeftLocked() && camera.isRightLocked());
    // Unlocking forgets the limit of 150, which is why 50 is now accepted.
    camera.unLockLeft();
    camera.lockLeft(50, 0);
    EXPECT_EQ(camera.mLeftLock.x, 50.0f);

    // A destination box past a lock is held at the lock, where the lock
    // reaches it vertically.
    camera.unLock();
    // The step from 300 towards 0 would give 236, whose left edge 236 - 240 = -4 is past the lock,
    // so the centre is held at 100 + 240 = 340. At y 1000 this lock does not reach the box and 236
    // stands.
    camera.lockLeft(100, 136);
    camera.mDestination = Vec(300, 136);
    camera.mFollowPoint = Vec(0, 136);
    camera.autoFollow();
    EXPECT_EQ(camera.mDestination.x, 340.0f);
    camera.mDestination = Vec(300, 1000);
    camera.mFollowPoint = Vec(0, 1000);
    camera.autoFollow();
    EXPECT_EQ(camera.mDestination.x, 236.0f);
    camera.unLock();
    camera.lockRight(700, 1000);
    // From 236 the step gives 300; the right edge 300 + 240 = 540 is short of 700, so the lock
    // does not act.
    camera.mFollowPoint = Vec(1000, 1000);
    camera.autoFollow();
    EXPECT_EQ(camera.mDestination.x, 300.0f);
    EXPECT_EQ(camera.mDestBox.max.x, 540.0f);

    camera.setViewParams(240, 136, 480, 272);
    camera.updateCollisionShape();
    camera.lockCurrentLeftEdge();
    EXPECT_EQ(camera.mLeftLock.x, 0.0f);
    EXPECT_EQ(camera.mLeftLock.y, 136.0f);
    camera.lockCurrentRightEdge();
    EXPECT_EQ(camera.mRightLock.x, 480.0f);
}

TEST(XCamera, NavigatesAlongItsKeysAndReturnsToFollow)
{
    initReflection();
    XCamera camera;
    camera.setViewParams(0, 0, 480, 272);
    // readyNav stores the current position as the first key, so the run goes from (0, 0) to (100,
    // 0) in 1000 ms.
    camera.readyNav();
    camera.addNavPoint(100, 0, 1000);
    camera.startNav();
    EXPECT_TRUE(camera.isInNav());
    // An update places the camera for the time gathered before it, then adds its own step. So the
    // first shows time 0, the second 0.5 s and x 50, the third 0.6 s and x 60; the fourth finds
    // 1.1 s, past the last key, stops at 100 and returns to following.
    camera.update(0.5f);
    expectAt(camera, 0, 0);
    camera.update(0.1f);
    expectAt(camera, 50, 0);
    EXPECT_EQ(camera.mDestination.x, 50.0f);
    camera.update(0.5f);
    expectAt(camera, 60, 0);
    camera.update(0.5f);
    expectAt(camera, 100, 0);
    EXPECT_EQ(camera.getMode(), XCamera::kFollow);

    // Keys that share a time, and navigating with no keys at all.
    camera.readyNav();
    camera.addNavPoint(10, 10, 0);
    camera.startNav();
    camera.update(0.1f);
    // A NaN is the one value that differs from itself, so this fails if the zero time span between
    // the keys led to 0 / 0.
    EXPECT_TRUE(camera.mPosition.x == camera.mPosition.x);
    camera.endNav();
    EXPECT_FALSE(camera.isInNav());
    XCamera empty;
    empty.mPosition = Vec(5, 6);
    empty.startNav();
    empty.update(0.1f);
    expectAt(empty, 5, 6);
    EXPECT_FALSE(empty.isInNav());
}

TEST(XCamera, ValidAreaAndCameraTerrainKeepTheViewInside)
{
    initReflection();
    XCamera camera;
    // The area is 200 wide, narrower than the view, so both sides push. Both pushes are measured
    // from the unmoved box, 0 to 480: 100 - 0 and 300 - 480. The FLT_MAX bounds leave y free.
    camera.mValidArea = XCamera::Box(Vec(100, -FLT_MAX), Vec(300, FLT_MAX));
    follow(camera, 240, 136);
    expectAt(camera, 160, 136); // +100 for the left side, -180 for the right

    TerrainManager terrain;
    setUpTerrain(terrain, {0},
                 {{eGST_Rectangle, -480, -1000, 10.7f, 1000, 0, eGU_Camera, eGA_CameraForbidLeft},
                  {eGST_Rectangle, 2000, 0, 2100, 100, 0, eGU_Camera, eGA_CameraForbidRight},
                  {eGST_LineSegment, -500, 900, 3000, 900, 0, eGU_Camera, eGA_CameraForbidDown},
                  {eGST_Rectangle, 500, 500, 600, 600, 0, eGU_Terrain, eGA_CameraForbidUp}});
    XCamera bounded;
    bounded.setWorld(nullptr, &terrain);
    follow(bounded, 240, 136);
    expectAt(bounded, 250, 136); // 10.7 pixels of overlap push by 10
    // The box's bottom, 800 + 136 = 936, is 36 past the line, so the centre moves up to 764.
    follow(bounded, 1000, 800);
    expectAt(bounded, 1000, 764); // the floor line keeps the box above y 900
    EXPECT_EQ(bounded.mOutBox.max.y, 764.0f + OutHalfScreenHeight);
    // The box, y 314 to 586, does overlap the last rectangle, so the shape's group decides here
    // and not its place.
    follow(bounded, 550, 450);
    expectAt(bounded, 550, 450); // terrain shapes do not limit the camera
}

TEST(XCamera, ScriptsDriveTheCamera)
{
    initReflection();
    ASSERT_EQ(crim::cmInit(), 0);
    // The context is fetched after cmInit, and the class is registered before a camera is pushed.
    lua_State* L = crim::_internal::_current_lua_context();
    XCamera::registerScriptClass(L);
    {
        XCamera camera;
        lua_tinker::push<XCamera*>(L, &camera);
        lua_setglobal(L, "camera");
        EXPECT_EQ(crim::cmRunString("camera:setToScreen(2, 1)\n"
                                    "x = camera:getPosX()\n"
                                    "camera:lockLeft(100, 0)\n"
                                    "locked = camera:isLeftLocked()\n"
                                    "camera:readyNav()\n"
                                    "camera:addNavPoint(10, 20, 500)\n"
                                    "camera:startNav()\n"
                                    "nav = camera:isInNav()\n",
                                    nullptr, nullptr, nullptr, crim::cmOnError, crim::cmOnError, nullptr),
                  0);
        lua_getglobal(L, "x");
        EXPECT_EQ(lua_tointeger(L, -1), 1200);
        lua_getglobal(L, "locked");
        EXPECT_TRUE(lua_toboolean(L, -1));
        lua_getglobal(L, "nav");
        EXPECT_TRUE(lua_toboolean(L, -1));
        lua_pop(L, 3);
        // One key comes from readyNav, the other from the script's addNavPoint.
        EXPECT_EQ(camera.mNavKeys.mKeys.size(), 2u);
    }
    {
        // A screen beyond an int is refused at the call; one far out but
        // within is placed without overflow.
        XCamera camera;
        lua_tinker::push<XCamera*>(L, &camera);
        lua_setglobal(L, "camera");
        // The refused call ends the script, so reached stays nil and the position stays at 0.
        crim::cmRunString("camera:setToScreen(2^31, 2^31)\nreached = true\n", nullptr, nullptr, nullptr,
                          crim::cmOnError, crim::cmOnError, nullptr);
        lua_getglobal(L, "reached");
        EXPECT_TRUE(lua_isnil(L, -1));
        lua_pop(L, 1);
        EXPECT_EQ(camera.mPosition.x, 0.0f);
        EXPECT_EQ(crim::cmRunString("camera:setToScreen(2^24, -2^24)\n", nullptr, nullptr, nullptr, crim::cmOnError,
                                    crim::cmOnError, nullptr),
                  0);
        // 2^24 * 480 is about 8.05e9, more than a 32-bit int holds, so the product has to be
        // formed in float.
        EXPECT_EQ(camera.mPosition.x, 16777216.0f * GScreenWidth + GScreenWidth / 2);
        EXPECT_EQ(camera.mPosition.y, -16777216.0f * GScreenHeight + GScreenHeight / 2);
    }
    // A script that kept the camera past its end does nothing.
    EXPECT_EQ(crim::cmRunString("after = camera:getPosX()\n", nullptr, nullptr, nullptr, crim::cmOnError,
                                crim::cmOnError, nullptr),
              0);
    lua_getglobal(L, "after");
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_pop(L, 1);
    lua_pushnil(L);
    lua_setglobal(L, "camera");
    EXPECT_EQ(crim::cmUninit(), 0);
}

// The climb's level in the sample book.
TEST(ClimbLevel, WallsStandOnTheirOwnLayersAndTheViewStaysOnTheShaft)
{
    initReflection();
    TerrainManager terrain;
    ASSERT_TRUE(terrain.loadFromXML(
        (std::string(SB_SOURCE_DIR) + "/sample/Data/Sample/MiniGames/Climb/Climb.xml").c_str()));
    // Layer 0 lies at depth 10 and layer 1 at depth 0; the layer arguments below are indices in
    // this order, not depths.
    ASSERT_EQ(terrain.mLayerZ, (std::vector<float>{10, 0}));

    // Joins the StringParameter of the shapes found for a box on one layer, so that find can look
    // for a wall by name.
    auto names = [&](const XCamera::Box& b, unsigned layer) {
        std::vector<Terrain2D::GeoShape*> shapes;
        terrain.getTerrainCollisionData(b, layer, nullptr, shapes);
        std::string text;
        for (const Terrain2D::GeoShape* shape : shapes)
            text += shape->StringParameter + ";";
        return text;
    };
    const XCamera::Box atLeft = terrainBox(100, 500, 140, 560);
    const XCamera::Box atRight = terrainBox(340, 500, 380, 560);
    EXPECT_NE(names(atLeft, 0).find("left wall"), std::string::npos);
    EXPECT_EQ(names(atLeft, 1).find("left wall"), std::string::npos);
    EXPECT_NE(names(atRight, 1).find("right wall"), std::string::npos);
    EXPECT_EQ(names(atRight, 0).find("right wall"), std::string::npos);
    // The box's bottom is at 1035 and the move is 10 down, so the ground at 1040 is within reach
    // on both layers.
    for (unsigned layer : {0u, 1u})
        EXPECT_EQ(terrain.getTerrainHeight(terrainBox(200, 980, 240, 1035), layer, Vec(0, 10)), 1040.0f) << layer;

    XCamera camera;
    camera.setWorld(nullptr, &terrain);
    // The view is as wide as the shaft, so x is held at 240 whichever side the point lies on.
    follow(camera, 400, 500);
    expectAt(camera, 240, 500);
    follow(camera, 60, 1000);
    expectAt(camera, 240, 952); // the view's bottom on the level's bottom
    follow(camera, 240, -300);
    expectAt(camera, 240, 136);
}

} // namespace
