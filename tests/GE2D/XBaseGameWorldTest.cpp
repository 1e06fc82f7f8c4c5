// Level loading, players, message routing and dynamic objects of the game
// world, on small level files in a scratch folder and the climb's sprite.
#include "GE2D/XBaseGameWorld.h"

#include <gtest/gtest.h>

#include <memory>

#include "GE2D/BaseObject/IEntityManager.h"
#include "GE2D/GameObjects/XEntity.h"
#include "GE2D/HudBase/HUDBase.h"
#include "GE2D/Map/XMap.h"
#include "GameObjectTestClasses.h"
#include "ScratchDir.h"
#include "WorldTestSupport.h"

namespace {

using worldtest::ball;
using worldtest::level;

// An entity that counts the messages it is given and refuses XGM_GotItem.
class CountingEntity : public rflx::RttiBind<CountingEntity, XEntity> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(CountingEntity)
    static const rflx::PropDef* _getPropDefs(unsigned* count)
    {
        *count = 0;
        return nullptr;
    }
    bool dealMessage(const XGameMsg& msg) override
    {
        // Counted before the answer is worked out, so a refused message shows up in received as
        // well.
        ++received[msg.mType];
        // XGM_GotItem is refused without reaching XEntity; other types get XEntity's own handling
        // and answer.
        return msg.mType != XGM_GotItem && XEntity::dealMessage(msg);
    }
    std::map<int, int> received;
};

// Initialising this constant registers the class, which lets a level file create it by writing the
// name in typeName.
const rflx::ErrorCode kCountingEntityRegistered =
    rflx::_internal::_autoRegisterClass<CountingEntity, XEntity>("GE2DTest_CountingEntity", "XEntity");

// A world that notes the type of each message reaching its default handler, in order of arrival,
// and reports it as handled.
class CountingWorld : public XBaseGameWorld {
public:
    bool defaultMessageHandle(const XGameMsg& msg) override
    {
        defaults.push_back(msg.mType);
        return true;
    }
    std::vector<int> defaults;
};

class WorldLoading : public ::testing::Test {
protected:
    // The members below are built before this runs, so the folders are already set and their name
    // tables reloaded when reflection starts.
    void SetUp() override { initReflection(); }

    // Writes the level and loads it into world.
    bool load(XBaseGameWorld& world, const std::string& text)
    {
        // Each call overwrites the same scratch file, so one test can load several levels in turn.
        // The world gets the bare name and finds the file through the level folder that folders
        // has set.
        worldtest::writeText(scratch.path("level.xml"), text);
        return world.loadEntityFromXML("level.xml");
    }
    XEntity* entity(XBaseGameWorld& world, int id) { return world.getObjectIDFromEntityID(id).getTypedObj2<XEntity>(); }

    scratch::ScratchDir scratch{"sbworld"};
    // Must stay below scratch, whose path it takes. Members are destroyed in reverse, so the old
    // folders come back before scratch goes. Levels are read from the scratch folder, sprites and
    // tracks from the climb.
    worldtest::LevelFolders folders{scratch.path(), worldtest::kClimb};
};

TEST_F(WorldLoading, AttributesDirectionsAndSortingComeFromTheFile)
{
    XBaseGameWorld world;
    // A new world sorts by depth. The false expected after the load must therefore come from the
    // level and not from the starting value.
    EXPECT_TRUE(world.isZSortOn());
    // Without the attribute an entity faces right, as it does for 0; the out-of-the-way numbers 9
    // and -5 still have to give a fixed direction.
    struct Case {
        int id;
        const char* attribute;
        eDirection direction;
    } cases[] = {
        {1, "initialDirection=\"0\"", eDIR_Right}, {2, "initialDirection=\"2\"", eDIR_Up},
        {3, "initialDirection=\"9\"", eDIR_Down},  {4, "initialDirection=\"-5\"", eDIR_Left},
        {5, "", eDIR_Right},
    };
    std::string entities = "<C typeName=\"XCamera\" CameraOffset=\"12, -30\"/>";
    for (const Case& c : cases)
        entities += ball(c.id, c.attribute);
    entities += ball(6, "Name=\"named\" IsHide=\"true\" UpdateAABB=\"-10, -20; 10, 20\" initialPositionX=\"100\" "
                        "initialPositionY=\"50\" initialPositionZ=\"7\" Zoffset=\"2\"");
    ASSERT_TRUE(load(world, level(entities)));
    // Without "ZSortOn" the level does not sort by current depth.
    EXPECT_FALSE(world.isZSortOn());
    // The camera element set the camera and made no object.
    EXPECT_EQ(6u, world.getPool().size());
    EXPECT_FLOAT_EQ(12, world.getCameraPtr()->CameraOffset.x);
    EXPECT_FLOAT_EQ(-30, world.getCameraPtr()->CameraOffset.y);
    for (const Case& c : cases) {
        XEntity* e = entity(world, c.id);
        ASSERT_NE(nullptr, e) << c.id;
        EXPECT_EQ(c.direction, e->getDirection()) << c.attribute;
        EXPECT_TRUE(e->Name.empty());
    }
    XEntity* named = entity(world, 6);
    ASSERT_NE(nullptr, named);
    EXPECT_EQ("named", named->Name);
    // The block's hidden flag (0) wins over the property: initialize runs last.
    EXPECT_FALSE(named->isHide());
    // initialPositionZ is taken as it stands: were the Zoffset of 2 added in, this would be 9.
    EXPECT_FLOAT_EQ(7, named->InitDepth);
    EXPECT_FLOAT_EQ(100, named->getPosition().x);
    EXPECT_FLOAT_EQ(50, named->getPosition().y);
    // The file's sorting flag set from "ZSortOn".
    XBaseGameWorld sorted;
    ASSERT_TRUE(load(sorted, level(ball(1), " ZSortOn=\"1\"")));
    EXPECT_TRUE(sorted.isZSortOn());
}

TEST_F(WorldLoading, BadElementsAreTracedAndSkipped)
{
    XBaseGameWorld world;
    // A failing ASSERT_TRUE in the lambda leaves the lambda alone, so the checks on the captured
    // text still run.
    const std::string text = traced([&] {
        ASSERT_TRUE(load(world, level("<E entityId=\"4\" spriteName=\"Ball\"/>"
                                      "<E typeName=\"NoSuchClass\" initialPositionX=\"3.7\" initialPositionY=\"-2\"/>"
                                      "<E typeName=\"XEntity\" spriteName=\"NoSprite\" entityId=\"9\"/>" +
                                          ball(1),
                                      "", "<T ID=\"3\" TypeName=\"NoSuchTrigger\" initialPositionX=\"5\" "
                                      "initialPositionY=\"6\"/>")));
    });
    // An element without a typeName has no class to report, so its trace goes by the entityId.
    EXPECT_EQ(1, countOf(text, "Create Entity 4 Error, can't read the gameObjName \n"));
    // Positions are traced as whole numbers with the fraction cut off, not rounded: 3.7 gives 3.
    // The missing initialPositionZ gives 0.
    EXPECT_EQ(1, countOf(text, "Create Entity NoSuchClass Error, Position: 3, -2, 0\n"));
    EXPECT_EQ(1, countOf(text, "Create Triggers NoSuchTrigger Error, Position: 5, 6, 0\n"));
    ASSERT_NE(nullptr, entity(world, 1));
    // An entity whose sprite is missing stays in the pool, initialised as far
    // as it got.
    EXPECT_NE(nullptr, entity(world, 9));
    // Steps the world with entity 9 still in the pool, so updating has to cope with an entity that
    // has no sprite.
    for (int step = 0; step < 3; ++step)
        world.update(0.02f);
    // The trigger that could not be made leaves nothing behind under its ID 3.
    EXPECT_EQ(INVALID_OBJID.mSlot, world.getObjectIDFromEntityID(3).mSlot);

    XBaseGameWorld missing;
    const std::string missingText = traced([&] { EXPECT_FALSE(missing.loadEntityFromXML("absent.xml")); });
    EXPECT_NE(std::string::npos, missingText.find("absent.xml"));
    XBaseGameWorld broken;
    // Text that is not well-formed XML fails as a whole and leaves no object in the pool.
    EXPECT_FALSE(load(broken, "<Level><Entities>"));
    EXPECT_EQ(0u, broken.getPool().size());
}

TEST_F(WorldLoading, TheLargestPlayerValueWinsAndTheFirstOfEquals)
{
    // Entity ids are the index plus 1, so {2, 2, 5} picks entity 3 and {5, 5} entity 1. In the
    // last case the 9 comes 11th and is dropped, which leaves ten equal 1s and so entity 1 again.
    // A player of 0 means that no player is expected: an isPlayer of 0 does not make a candidate.
    struct Case {
        std::vector<int> values;
        int player;
    } cases[] = {{{2, 2, 5}, 3}, {{5, 5}, 1}, {{0, 0}, 0}, {{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 9}, 1}};
    for (const Case& c : cases) {
        XBaseGameWorld world;
        std::string entities;
        for (size_t i = 0; i < c.values.size(); ++i)
            entities += ball(int(i + 1), "isPlayer=\"" + std::to_string(c.values[i]) + "\"");
        const std::string text = traced([&] { ASSERT_TRUE(load(world, level(entities))); });
        if (c.player == 0) {
            EXPECT_EQ(INVALID_OBJID.mSlot, world.getPlayerID().mSlot);
            continue;
        }
        EXPECT_EQ(world.getObjectIDFromEntityID(c.player).mSlot, world.getPlayerID().mSlot) << c.values.size();
        // An 11th candidate does not fit the level's table: traced, ignored.
        EXPECT_EQ(c.values.size() > 10 ? 1 : 0, countOf(text, "player candidates"));
        // The player got its controller when it was told.
        EXPECT_NE(nullptr, entity(world, c.player)->getController());
    }
}

TEST_F(WorldLoading, PlayerChangesNotifyEveryObjectAtOnce)
{
    XBaseGameWorld world;
    std::string entities;
    for (int id = 1; id <= 3; ++id)
        entities += "<E typeName=\"GE2DTest_CountingEntity\" spriteName=\"Ball\" entityId=\"" + std::to_string(id) +
                    "\"/>";
    ASSERT_TRUE(load(world, level(entities)));
    // The unchecked cast holds because each element of this level names GE2DTest_CountingEntity as
    // its type.
    auto counting = [&](int id) { return static_cast<CountingEntity*>(entity(world, id)); };
    ASSERT_NE(nullptr, counting(3));
    // No element has an isPlayer attribute, so the level starts without a player.
    EXPECT_EQ(INVALID_OBJID.mSlot, world.getPlayerID().mSlot);

    // The second argument asks for the notification. All three entities must have it when the call
    // returns, since no update runs in between, but the controller goes to the new player and not
    // to entity 1.
    ASSERT_TRUE(world.setPlayer(2, true));
    for (int id = 1; id <= 3; ++id)
        EXPECT_EQ(1, counting(id)->received[XGM_Notify_PlayerIDChanged]) << id;
    EXPECT_EQ(nullptr, counting(1)->getController());
    EXPECT_NE(nullptr, counting(2)->getController());
    // The same player again: refused, nothing sent.
    EXPECT_FALSE(world.setPlayer(2, true));
    EXPECT_FALSE(world.setPlayerID(INVALID_OBJID, true));
    EXPECT_EQ(1, counting(1)->received[XGM_Notify_PlayerIDChanged]);
    // Without notification nobody hears of it.
    ASSERT_TRUE(world.setPlayer(3, false));
    // Still the 1 from the first change, although entity 3 has now become the player itself.
    EXPECT_EQ(1, counting(3)->received[XGM_Notify_PlayerIDChanged]);
    EXPECT_EQ(world.getObjectIDFromEntityID(3).mSlot, world.getPlayerID().mSlot);
}

TEST_F(WorldLoading, MessagesGoToTheirReceiverOrTheDefaultHandler)
{
    CountingWorld world;
    ASSERT_TRUE(load(world, level("<E typeName=\"GE2DTest_CountingEntity\" spriteName=\"Ball\" entityId=\"1\"/>")));
    CountingEntity* receiver = static_cast<CountingEntity*>(entity(world, 1));
    ASSERT_NE(nullptr, receiver);
    XGameMsg msg;
    msg.mReceiver = receiver->getObjID();
    // One type for each route: XGM_SetPlayer goes straight to the default handler, XGM_GotItem is
    // refused by the receiver and then goes there, and XGM_ChangeAnimation ends with the receiver.
    for (XGameMsgType type : {XGM_SetPlayer, XGM_GotItem, XGM_ChangeAnimation}) {
        msg.mType = type;
        // The same message is used for the three types, so the position is put back to the start
        // before the value is written again.
        msg.mParams.setCurPos(0);
        msg.mParams << int32_t(1);
        // True on each route: either the receiver accepts the message or CountingWorld's default
        // handler does.
        EXPECT_TRUE(world.messageHandle(msg));
    }
    // Commands (4 to 19) skip the receiver; a receiver that refuses passes on.
    EXPECT_EQ(0, receiver->received[XGM_SetPlayer]);
    EXPECT_EQ(1, receiver->received[XGM_GotItem]);
    EXPECT_EQ(1, receiver->received[XGM_ChangeAnimation]);
    EXPECT_EQ((std::vector<int>{XGM_SetPlayer, XGM_GotItem}), world.defaults);
    // The 1 written as the parameter has become the animation number, so the message did reach
    // XEntity through the override.
    EXPECT_EQ(1u, receiver->getModel().getCurrentAnimationID());
}

TEST_F(WorldLoading, DynamicObjectsAndReleasingTheLevel)
{
    XBaseGameWorld world;
    std::string entities;
    for (int id = 1; id <= 12; ++id)
        entities += ball(id, id == 4 ? "isPlayer=\"1\"" : "");
    ASSERT_TRUE(load(world, level(entities)));
    ASSERT_EQ(12u, world.getPool().size());
    const XBaseGameWorld::Box box(tMath::tVector<float, 2>(40, 60), tMath::tVector<float, 2>(80, 90));
    XObject* made = world.createDynamicObject(box, "XEntity", "Ball", eDIR_Left);
    ASSERT_NE(nullptr, made);
    // The first dynamic object is found under id 786432, far above the ids 1 to 12 that the file
    // uses.
    EXPECT_EQ(made->getObjID().mSlot, world.getObjectIDFromEntityID(786432).mSlot);
    XEntity* dynamicEntity = static_cast<XEntity*>(made);
    // The object is placed at the box's low corner, x = 40, and not at its middle, which would be
    // 60.
    EXPECT_FLOAT_EQ(40, dynamicEntity->getPosition().x);
    EXPECT_EQ(eDIR_Left, dynamicEntity->getDirection());
    // An unknown class name and a null one both give a null result instead of an object.
    EXPECT_EQ(nullptr, world.createDynamicObject(box, "NoSuchClass", "Ball", eDIR_Left));
    EXPECT_EQ(nullptr, world.createDynamicObject(box, nullptr, "Ball", eDIR_Left));

    world.releaseLevel();
    EXPECT_EQ(INVALID_OBJID.mSlot, world.getPlayerID().mSlot);
    // Covers the first and last entity of the file, the player (4) and the dynamic object, so no
    // kind of entry may outlive the release.
    for (int id : {1, 4, 12, 786432})
        EXPECT_EQ(INVALID_OBJID.mSlot, world.getObjectIDFromEntityID(id).mSlot) << id;
    EXPECT_EQ(0u, world.getPool().size());
    EXPECT_EQ(nullptr, world.getEntityManager());
    // A new level loads after the release (a replay).
    ASSERT_TRUE(load(world, level(ball(1))));
    EXPECT_NE(nullptr, entity(world, 1));
}

// A handle kept past its world, or past its level, names nothing: not the
// object that a later world or level put into the same pool entry and slot.
TEST_F(WorldLoading, AHandleKeptPastItsWorldOrLevelNamesNothing)
{
    // Held by pointer so that the world can be destroyed in mid-test while the handle copied from
    // it lives on.
    auto first = std::make_unique<XBaseGameWorld>();
    ASSERT_TRUE(load(*first, level(ball(1))));
    const XObjectID kept = first->getObjectIDFromEntityID(1);
    ASSERT_NE(nullptr, kept.getTypedObj2<XEntity>());
    EXPECT_TRUE(isObjectIDValid(kept));
    first.reset();
    EXPECT_FALSE(isObjectIDValid(kept));

    XBaseGameWorld second;
    ASSERT_TRUE(load(second, level(ball(1))));
    const XObjectID now = second.getObjectIDFromEntityID(1);
    // A precondition of the test: pool entry and slot have to be the same again. If they differed,
    // the old handle would fail for that reason alone and the checks below would prove nothing.
    ASSERT_EQ(kept.mPoolIndex, now.mPoolIndex);
    ASSERT_EQ(kept.mSlot, now.mSlot);
    EXPECT_NE(nullptr, now.getTypedObj2<XEntity>());
    EXPECT_FALSE(isObjectIDValid(kept));
    EXPECT_FALSE(isObjectIDEqual(kept, now));
    EXPECT_TRUE(isObjectIDNotEqual(kept, now));
    EXPECT_TRUE(isObjectIDEqual(now, second.getObjectIDFromEntityID(1)));
    EXPECT_EQ(nullptr, kept.getObj(false));
    EXPECT_EQ(nullptr, kept.getTypedObj2<XEntity>());
    // Removing through the old handle must do nothing. If it went by pool entry and slot, it would
    // take away the second world's object, which the next line still expects to find.
    kept.removeObj();
    EXPECT_TRUE(now.getObj(true) != nullptr);

    // The same after a replay of the level in the same world.
    second.releaseLevel();
    ASSERT_TRUE(load(second, level(ball(1))));
    // The replayed entity lands in the same slot, so the handles have to differ in something other
    // than the slot.
    EXPECT_EQ(now.mSlot, second.getObjectIDFromEntityID(1).mSlot);
    EXPECT_FALSE(isObjectIDEqual(now, second.getObjectIDFromEntityID(1)));
    EXPECT_FALSE(isObjectIDValid(now));
    EXPECT_EQ(nullptr, now.getObj(false));
    EXPECT_NE(nullptr, entity(second, 1));
}

TEST_F(WorldLoading, MapScrollCommandsNeedAMap)
{
    XBaseGameWorld world;
    const std::string text = traced([&] { world.sendMapScrollCmd("Stop"); });
    EXPECT_EQ(1, countOf(text, "without a map"));
    // A null command is passed while there is still no map, and the call just has to return.
    world.sendMapScrollCmd(nullptr);
    world.mMapPtr = new XMap;
    // 1 is neither the 2 that "Stop" sets nor the 0 that "Sync" sets, so it shows that "Pause"
    // leaves the state alone.
    world.mMapPtr->viewState = 1;
    world.sendMapScrollCmd("Pause");
    EXPECT_EQ(1, world.mMapPtr->viewState);
    world.sendMapScrollCmd("Stop");
    EXPECT_EQ(2, world.mMapPtr->viewState);
    world.sendMapScrollCmd("Sync");
    EXPECT_EQ(0, world.mMapPtr->viewState);
    // A failed load leaves the world with no map at all, not with the one set by hand above.
    EXPECT_FALSE(world.loadMap("absent.wmp"));
    EXPECT_EQ(nullptr, world.getMap());
}

TEST_F(WorldLoading, OverlongLevelPathsFailWithATrace)
{
    XBaseGameWorld world;
    // Longer than Linux's PATH_MAX of 4096 even before the folder is put in front. Each of the
    // three loaders has to refuse it and trace once, hence the count of 3.
    const std::string name(5000, 'a');
    const std::string text = traced([&] {
        EXPECT_FALSE(world.loadEntityFromXML(name.c_str()));
        EXPECT_FALSE(world.loadTerrainFromXML(name.c_str()));
        EXPECT_FALSE(world.loadMap(name.c_str()));
    });
    EXPECT_EQ(3, countOf(text, "too long"));
    // A name longer than 128 bytes but within the system's limit loads.
    const std::string longName = std::string(150, 'b') + ".xml";
    // The name has 154 characters: over 128, yet under the 255 that common file systems allow for
    // one name.
    worldtest::writeText(scratch.path(longName), level(ball(1)));
    XBaseGameWorld other;
    EXPECT_TRUE(other.loadEntityFromXML(longName.c_str()));
}

} // namespace

namespace {

TEST_F(WorldLoading, ReflectionMakesWorldsAndHudsAndAPausedWorldStepsNothing)
{
    rflx::RflxObject* made = nullptr;
    ASSERT_EQ(rflx::ec_ok, rflx::createObject("XBaseGameWorld", &made));
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(rflx::ec_ok, rflx::destroyObject(made));
    // Cleared so that the null check after the next call speaks for the HUD and not for the world
    // just destroyed.
    made = nullptr;
    ASSERT_EQ(rflx::ec_ok, rflx::createObject("HUDBase", &made));
    ASSERT_NE(nullptr, made);
    EXPECT_TRUE(rflx::isInstanceOf(made, *HUDBase::_class()));
    EXPECT_EQ(rflx::ec_ok, rflx::destroyObject(made));

    XBaseGameWorld world;
    // The entity stands at (240, 136), the middle of its 480 x 272 update rectangle, so being
    // outside it cannot explain a frame time of 0 below.
    ASSERT_TRUE(load(world, level(ball(1, "initialPositionX=\"240\" initialPositionY=\"136\" UpdateRectleft=\"0\" "
                                          "UpdateRecttop=\"0\" UpdateRectright=\"480\" UpdateRectbottom=\"272\""))));
    XEntity* e = entity(world, 1);
    ASSERT_NE(nullptr, e);
    world.pause();
    world.update(0.02f);
    EXPECT_FLOAT_EQ(0.0f, e->mFrameTime);
    world.resume();
    world.update(0.02f);
    // 0.02 and not 0.04: the step passed in during the pause is dropped, not made up for after
    // resume().
    EXPECT_FLOAT_EQ(0.02f, e->mFrameTime);
}

} // namespace
