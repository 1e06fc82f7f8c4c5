// Triggers of a small level: in and out messages, count limits, edges,
// default targets, whole-number areas, over-long text, bound triggers,
// sounds and saved status.
#include "GE2D/GameObjects/XTrigger.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "../GameObjectTestClasses.h"
#include "../WorldTestSupport.h"
#include "GE2D/BaseObject/IEntityManager.h"
#include "GE2D/GameObjects/XCharacter.h"
#include "GERender/SFXFeatures.h"
#include "ScratchDir.h"

namespace {

typedef XEntity::Box Box;
typedef XEntity::Vec2 Vec2;

// Being the fixture's first member, this runs initReflection() before world is constructed, since
// members are built in declaration order. Keep it above world.
struct TriggerReflectionReady {
    TriggerReflectionReady() { initReflection(); }
};

// Keeps a copy of each message handed to it, in arrival order. The world is given a pointer to the
// recorder, so the fixture declares the recorder before the world; members are destroyed in
// reverse order, and the world goes first.
struct TriggerRecorder {
    bool onMessage(const XGameMsg& message)
    {
        seen.push_back(message);
        return true;
    }
    int count(XGameMsgType type) const
    {
        int n = 0;
        for (const XGameMsg& m : seen)
            n += m.mType == type;
        return n;
    }
    std::vector<XGameMsg> seen;
};

// Builds one trigger element. The attributes are pasted in unescaped, so the caller has to pass
// well-formed XML attribute text.
std::string trigger(int id, const std::string& attributes)
{
    return "<T ID=\"" + std::to_string(id) + "\" " + attributes + "/>";
}

class Triggers : public ::testing::Test {
protected:
    // Writes a level with the hero as entity 1 plus the given triggers, loads it and tells the
    // triggers that the level was entered. A failed ASSERT leaves only this method, not the
    // calling test, so the tests check their trigger pointers again before using them.
    void load(const std::string& triggers)
    {
        worldtest::writeText(dir.path("level.xml"),
                             worldtest::level("<E typeName=\"XCharacter\" spriteName=\"Ball\" entityId=\"1\" "
                                              "initialPositionX=\"0\" initialPositionY=\"0\"/>",
                                              "", triggers));
        ASSERT_TRUE(world.loadEntityFromXML("level.xml"));
        ASSERT_TRUE(world.setPlayer(1, true));
        hero = world.getObjectIDFromEntityID(1).getTypedObj2<XEntity>();
        ASSERT_NE(nullptr, hero);
        // Registered after the load and before the enter message, so seen holds nothing that was
        // sent while the level was loading.
        ASSERT_TRUE(world.registerCallback(&recorder, &TriggerRecorder::onMessage));
        XGameMsg enter;
        enter.mType = XGM_Notify_LevelEnter;
        // Only ids 10 to 19 receive the enter message. A test that gives a trigger an id outside
        // that range has to send it itself.
        for (int id = 10; id < 20; ++id)
            if (XTrigger* t = triggerOf(id))
                t->dealMessage(enter);
    }
    XTrigger* triggerOf(int id) { return world.getObjectIDFromEntityID(id).getTypedObj2<XTrigger>(); }
    // Puts the hero's box at x..x+20, y..y+20 and steps the trigger.
    void stepAt(XTrigger& t, float x, float y)
    {
        // The box is written directly, so the hero needs no movement step to get there. The flush
        // comes after the update so that what the trigger sent has reached the recorder before a
        // test counts it.
        hero->mCollisionBox = Box(Vec2(x, y), Vec2(x + 20, y + 20));
        t.update(0.02f);
        world.flush();
    }

    TriggerReflectionReady reflection;
    TriggerRecorder recorder;
    scratch::ScratchDir dir{"sbtriggers"};
    worldtest::LevelFolders folders{dir.path(), worldtest::kClimb};
    XBaseGameWorld world;
    XEntity* hero = nullptr;
};

// The in and out messages have different types so that the recorder can count entries and exits
// apart. The trailing space lets further attributes be appended directly.
const std::string kArea = "RangeMinX=\"100\" RangeMinY=\"100\" RangeMaxX=\"200\" RangeMaxY=\"200\" "
                          "TrigInMsgType=\"XGM_SetRenderMode\" TrigInParam1=\"1\" "
                          "TrigOutMsgType=\"XGM_StartMotion\" ";

TEST_F(Triggers, CountLimitsEdgesAndDefaultTargets)
{
    // A limit of 1 allows one pass, while 0 means no limit, as the three passes of trigger 11 show
    // below.
    load(trigger(10, kArea + "trigTotalCnt=\"1\" TrigEntityId=\"77\" TrigToEntityId=\"78\"") +
         trigger(11, kArea + "trigTotalCnt=\"0\""));
    XTrigger* once = triggerOf(10);
    XTrigger* always = triggerOf(11);
    ASSERT_NE(nullptr, once);
    ASSERT_NE(nullptr, always);
    // Ids that name nothing: the player is watched and addressed.
    EXPECT_EQ(hero->getObjID().toUInt(), once->mTrigObj.toUInt());
    EXPECT_EQ(hero->getObjID().toUInt(), once->mTrigToObj.toUInt());

    // Inside at the very first test, touching the left edge.
    stepAt(*once, 80, 150);
    // The hero's box spans x 80 to 100 and the area starts at x 100, so a shared edge already
    // counts as inside. No earlier step outside is needed for the in message.
    ASSERT_EQ(1, recorder.count(XGM_SetRenderMode));
    EXPECT_EQ(hero->getObjID().toUInt(), recorder.seen[0].mReceiver.toUInt());
    int32_t mode = 0;
    // TrigInParam1 travels as the first four raw bytes of the parameter buffer, hence the copy
    // instead of a typed read.
    memcpy(&mode, recorder.seen[0].mParams.getBuffer(), 4);
    EXPECT_EQ(1, mode);
    stepAt(*once, 300, 150);
    EXPECT_EQ(1, recorder.count(XGM_StartMotion));
    EXPECT_EQ(1, once->getTriggerCount());
    // Used up: no more messages.
    stepAt(*once, 150, 150);
    stepAt(*once, 300, 150);
    EXPECT_EQ(1, recorder.count(XGM_SetRenderMode));
    EXPECT_EQ(1, recorder.count(XGM_StartMotion));

    for (int i = 0; i < 3; ++i) {
        stepAt(*always, 150, 150);
        stepAt(*always, 300, 150);
    }
    // Both triggers report to the same recorder: one message from the limited trigger plus three
    // from the unlimited one make 4. The trigger's own count is 3, because an entry and the exit
    // after it count as one pass.
    EXPECT_EQ(4, recorder.count(XGM_SetRenderMode));
    EXPECT_EQ(4, recorder.count(XGM_StartMotion));
    EXPECT_EQ(3, always->getTriggerCount());
}

TEST_F(Triggers, LevelValuesAreTruncatedCutOrReadAsNothing)
{
    const std::string longText(60, 'x');
    load(trigger(10, "RangeMinX=\"10.7\" RangeMinY=\"0\" RangeMaxX=\"50\" RangeMaxY=\"50\" "
                     "TrigInMsgType=\"XGM_NoSuchMessage\" TrigOutMsgType=\"XGM_SetRenderMode\" TrigInParam3=\"" +
                     longText + "\" TrigOutParam3=\"" + longText + "\"") +
         trigger(11, "RangeMinX=\"5.5e20\" RangeMinY=\"0\" RangeMaxX=\"50\" RangeMaxY=\"50\""));
    XTrigger* t = triggerOf(10);
    ASSERT_NE(nullptr, t);
    // Area values are cut to whole numbers: 10.7 becomes 10.
    EXPECT_EQ(10.0f, t->getTriggerStart().x);
    // An unknown message name reads as XGM_UnDefine, and such a trigger sends nothing on entry.
    // That is why seen is still empty after the step to 20, 20, which lies inside the area.
    EXPECT_EQ(XGM_UnDefine, t->getTrigInMsgType());
    EXPECT_EQ(XTrigger::kMaxParam3, t->mTrigInParam3.size());
    EXPECT_EQ(XTrigger::kMaxParam3, t->mTrigOutParam3.size());
    stepAt(*t, 20, 20);
    EXPECT_TRUE(recorder.seen.empty());
    // The out message carries the cut text whole.
    stepAt(*t, 300, 300);
    ASSERT_EQ(1, recorder.count(XGM_SetRenderMode));

    // A number beyond int saturates as the device converts it.
    XTrigger* far = triggerOf(11);
    ASSERT_NE(nullptr, far);
    // 5.5e20 saturates to 2147483647, which is larger than the RangeMaxX of 50. The corners are
    // put in order, so 50 becomes the start and the saturated value the end.
    EXPECT_EQ(50.0f, far->getTriggerStart().x);
    EXPECT_EQ(2147483647.0f, far->getTriggerEnd().x);
}

TEST_F(Triggers, AnAreaOfAnySizeIsFiledInTheGridsCellsOnce)
{
    // Trigger 12 spans every number a level can give; its load walked each
    // screen of it before and never ended.
    load(trigger(12, "RangeMinX=\"-5e20\" RangeMinY=\"-5e20\" RangeMaxX=\"5e20\" RangeMaxY=\"5e20\"") +
         trigger(13, "RangeMinX=\"100\" RangeMinY=\"100\" RangeMaxX=\"1000\" RangeMaxY=\"600\""));
    XTrigger* all = triggerOf(12);
    XTrigger* small = triggerOf(13);
    ASSERT_NE(nullptr, all);
    ASSERT_NE(nullptr, small);

    // A screen apart from the low corner, row by row: x 100 and 580, y 100
    // and 372 (the far edges are left to the neighbours a key files).
    std::vector<int> keys;
    // The steps are 480 across and 272 down. The next ones would be x 1060 and y 644, past the far
    // corner at 1000, 600, so two columns and two rows remain.
    small->getLocatedScreen(keys);
    EXPECT_EQ((std::vector<int>{0, 1, kScreenCellColumns, kScreenCellColumns + 1}), keys);

    keys.clear();
    all->getLocatedScreen(keys);
    // The list is bounded by the grid and not by the size of the area: one entry for each filable
    // key.
    ASSERT_EQ(size_t(kLastFilableKey - kFirstFilableKey + 1), keys.size());
    EXPECT_EQ(kFirstFilableKey, keys.front());
    EXPECT_EQ(kLastFilableKey, keys.back());
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));

    // Filed in the grid's first and last cells alike.
    for (int cell : {0, kScreenCellCount - 1}) {
        tSimpleArray<XObjectID, 200> out;
        world.getEntityManager()->getSpecialKindOfObject(VisitKey{cell, true}, rflx::findClass("XTrigger"), out);
        // Trigger 13 is filed under key 0 as well, so the cell is searched for trigger 12 and not
        // expected to hold it alone.
        EXPECT_TRUE(std::any_of(out.begin(), out.end(), [&](XObjectID id) { return id.getObj(true) == all; }))
            << "cell " << cell;
    }
}

TEST_F(Triggers, ABoundTriggerSendsInOnceAndOutWhenItsEntityGoes)
{
    load(trigger(10, kArea + "TypeName=\"XBindTrigger\" BindEntityId=\"1\" TrigEntityId=\"1\""));
    XTrigger* t = triggerOf(10);
    ASSERT_NE(nullptr, t);
    ASSERT_NE(nullptr, world.getObjectIDFromEntityID(10).getTypedObj2<XBindTrigger>());
    // The hero stands at 500, far outside the 100 to 200 area, and the in message is still sent: a
    // bound trigger goes by whether its entity exists, not by where it is. The second step finds
    // the entity still there and sends nothing.
    stepAt(*t, 500, 500);
    stepAt(*t, 600, 500);
    EXPECT_EQ(1, recorder.count(XGM_SetRenderMode));
    EXPECT_EQ(0, recorder.count(XGM_StartMotion));
    hero->getObjID().removeObj();
    // stepAt writes through hero, which must not be used once its object is removed, so the
    // trigger is updated directly.
    t->update(0.02f);
    world.flush();
    EXPECT_EQ(1, recorder.count(XGM_StartMotion));
}

// The hooks are plain function pointers without a context argument, so the log has to live in
// static members.
struct SoundLog {
    static std::vector<std::string> names;
    static std::vector<int> played;
    static int id(const char* name)
    {
        names.push_back(name);
        // Only this name gets a nonzero id, so a 7 in played shows that the looked-up id was
        // passed on to the play hook.
        return std::string(name) == "Boing" ? 7 : 0;
    }
    static int play(int id)
    {
        played.push_back(id);
        return 0;
    }
};
std::vector<std::string> SoundLog::names;
std::vector<int> SoundLog::played;

TEST_F(Triggers, SoundsPlayThroughTheHooksAndStatusIsSaved)
{
    load(trigger(10, "RangeMinX=\"100\" RangeMinY=\"100\" RangeMaxX=\"200\" RangeMaxY=\"200\" "
                     "TrigInMsgType=\"XGM_SFXSound\" TrigOutMsgType=\"XGM_SFXSound\" TrigOutParam3=\"Boing\" "
                     "isNeedSave=\"1\""));
    XTrigger* t = triggerOf(10);
    ASSERT_NE(nullptr, t);
    // Starts from the hooks in force, so only the two sound entries are replaced and the others
    // stay as they were.
    anim2d::SFXFeatures hooks = anim2d::SFXFeatures::Get();
    hooks.sndGetSFXID = &SoundLog::id;
    hooks.sndPlay = &SoundLog::play;
    anim2d::SFXFeatures::Set(&hooks);
    stepAt(*t, 150, 150);
    stepAt(*t, 300, 150);
    anim2d::SFXFeatures::Set(nullptr);
    // The level sets only TrigOutParam3, yet the name is looked up on entry and on exit: both
    // sound messages take it from there. They go straight to the hooks, so the recorder sees
    // neither.
    EXPECT_EQ((std::vector<std::string>{"Boing", "Boing"}), SoundLog::names);
    EXPECT_EQ((std::vector<int>{7, 7}), SoundLog::played);
    EXPECT_TRUE(recorder.seen.empty());

    XObjectStatusSaveData saved;
    t->saveStatus(saved);
    ASSERT_EQ(8u, saved.size);
    XTrigger* fresh = t;
    // fresh is the same object as t. Zeroing the count first means that the 1 checked below can
    // only come from the saved data.
    fresh->mTriggerCount = 0;
    fresh->loadStatus(saved);
    EXPECT_EQ(1, fresh->getTriggerCount());
    XObjectStatusSaveData wrong;
    // Saved data of a size other than the expected 8 bytes is ignored, and the count keeps its
    // value of 5.
    wrong.size = 4;
    fresh->mTriggerCount = 5;
    fresh->loadStatus(wrong);
    EXPECT_EQ(5, fresh->getTriggerCount());
}

} // namespace
