// The catch items in real "ISCatchObjectItemFrame" objects on a running
// stage: caught and disappearing items play once and park, a jump ends in a
// fall with the item moved by the jump, auto-action boxes fire on entry only
// and by their rate, the speed multiplier needs the speed-up action, and a
// frame without an item answers the parked point.
#include <gtest/gtest.h>

#include <list>

#include "CatchStageTestSupport.h"
#include "MiniGames/CatchObject/FrameWork/CatchObjectItemFactory.h"
#include "MiniGames/CatchObject/Item/AutoActionChange.h"
#include "MiniGames/CatchObject/Item/CatchObjectNormal.h"

namespace {

using catchtest::Param;

// A moving item type "Type1" at (10, 50), and "Type2", standing inside the
// first auto-action box from the start.
std::vector<Param> ItemParams(const char* speed, std::vector<Param> extra = {})
{
    // Each start position equals its hot point, so the two coordinates agree until something moves
    // them apart. SpeedEx belongs to the base type, so both types get the multiplier of 2.
    std::vector<Param> params = {
        {"CatchObject.ItemType.Count", "int", "2"},
        {"CatchObject.ItemType.Type1.BaseType", "string", "Normal"},
        {"CatchObject.ItemType.Type1.Visual", "string", "Item"},
        {"CatchObject.ItemType.Type1.Speed", "vector2", speed},
        {"CatchObject.ItemType.Type1.StartPosX", "int", "10"},
        {"CatchObject.ItemType.Type1.StartPosY", "int", "50"},
        {"CatchObject.ItemType.Type1.HotPointX", "int", "10"},
        {"CatchObject.ItemType.Type1.HotPointY", "int", "50"},
        {"CatchObject.ItemType.Type1.Width", "int", "20"},
        {"CatchObject.ItemType.Type1.Height", "int", "10"},
        {"CatchObject.ItemType.Type2.BaseType", "string", "Normal"},
        {"CatchObject.ItemType.Type2.Visual", "string", "Item"},
        {"CatchObject.ItemType.Type2.Speed", "vector2", speed},
        {"CatchObject.ItemType.Type2.StartPosX", "int", "62"},
        {"CatchObject.ItemType.Type2.StartPosY", "int", "50"},
        {"CatchObject.ItemType.Type2.HotPointX", "int", "62"},
        {"CatchObject.ItemType.Type2.HotPointY", "int", "50"},
        {"CatchObject.ItemBaseType.Normal.SpeedEx", "float", "2.0"},
    };
    // The extras are appended without looking for duplicates, so a caller should pass only keys
    // that are not in the list above.
    params.insert(params.end(), extra.begin(), extra.end());
    return params;
}

class CatchObjectItemTest : public catchtest::CatchStage {
protected:
    const char* Group() const override { return "CatchObjectItem"; }

    // A normal item of the type, made as the factory makes it.
    CatchObjectNormal* Make(const char* type, _XUIOBJ** objOut = nullptr)
    {
        // Initial runs again for each item, so the parameters a test has just loaded are the ones
        // used. Call LoadParams before Make.
        mFactory.Initial(mScene, &mItems);
        _XUIOBJ* obj = mFactory.CreateItem(CatchObjectItemFactory::Item_Normal, type);
        // An ASSERT macro returns without a value and cannot stand in a function that returns a
        // pointer, so the tests assert on Make's result instead.
        EXPECT_NE(nullptr, obj);
        if (objOut)
            *objOut = obj;
        CatchObjectItemFrame* frame = FrameOf(obj);
        // Null if the frame is missing, holds no item, or holds one that is not a
        // CatchObjectNormal.
        return frame ? dynamic_cast<CatchObjectNormal*>(frame->GetItem()) : nullptr;
    }

    CatchObjectItemFactory mFactory;
    // Handed to the factory by Initial. Make does not add its frames here, so a test may destroy
    // one itself without leaving a stale entry.
    std::list<_XUIOBJ*> mItems;
};

TEST_F(CatchObjectItemTest, CaughtAndDisappearingItemsPlayTheirRangeOnceAndPark)
{
    // A speed other than zero is needed here: it lets the checks for a zero velocity and an
    // unchanged position show that the item was stopped.
    LoadParams(ItemParams("100,0"));
    _XUIOBJ* obj = nullptr;
    CatchObjectNormal* item = Make("CatchObject.ItemType.Type1", &obj);
    ASSERT_NE(nullptr, item);
    Frames(2);
    item->DoAction(1);
    EXPECT_EQ(CatchObjectNormal::State_Caught, item->getItemState());
    EXPECT_EQ(1, item->mStopped);
    EXPECT_EQ(0.0f, item->mVelocity.x);
    Frames(3);
    // No frame runs between this reading and the comparison, so the time can differ only if one of
    // the two actions moves the visual itself.
    const int playing = VisualTime(obj);
    // Neither a second catch nor a disappearance starts the range again.
    item->DoAction(1);
    item->DoAction(10);
    EXPECT_EQ(playing, VisualTime(obj));
    EXPECT_EQ(CatchObjectNormal::State_Caught, item->getItemState());
    // Enough frames to outlast the range, after which the hot point is parked in both axes.
    Frames(30);
    EXPECT_EQ(CatchObjectItemBase::kParked, item->GetHotPoint().x);
    EXPECT_EQ(CatchObjectItemBase::kParked, item->GetHotPoint().y);

    // obj now refers to the second frame. The caught item stays on the stage, already parked.
    CatchObjectNormal* other = Make("CatchObject.ItemType.Type1", &obj);
    ASSERT_NE(nullptr, other);
    Frames(2);
    other->DoAction(10);
    EXPECT_EQ(CatchObjectNormal::State_Disappearing, other->getItemState());
    Frames(3);
    const int fading = VisualTime(obj);
    other->DoAction(10);
    EXPECT_EQ(fading, VisualTime(obj));
    // Taken after the action. At 100 units a second the item would be well away from here after
    // thirty frames if it still moved.
    const float x = PositionOf(obj).x;
    Frames(30);
    EXPECT_EQ(x, PositionOf(obj).x) << "a disappearing item stands still";
    // Read through the frame, which passes on its item's hot point. The element keeps its position
    // while the hot point is parked, so the two must not be taken for one value.
    EXPECT_EQ(CatchObjectItemBase::kParked, FrameOf(obj)->GetHotPoint().x);
}

TEST_F(CatchObjectItemTest, AJumpEndsInAFallWithTheItemMovedByTheJump)
{
    // Both the moving and the falling speed are zero, so any change of position comes from the
    // jump alone.
    LoadParams(ItemParams("0,0", {{"CatchObject.ItemType.Type1.SpeedFall", "vector2", "0,0"}}));
    _XUIOBJ* obj = nullptr;
    CatchObjectNormal* item = Make("CatchObject.ItemType.Type1", &obj);
    ASSERT_NE(nullptr, item);
    Frames(2);
    const XUIVector start = PositionOf(obj);
    item->DoAction(2);
    EXPECT_EQ(CatchObjectNormal::State_Jumping, item->getItemState());
    // Stops at the first frame that leaves the jump, so the position is read as the fall begins.
    // The bound of 60 frames makes a jump that does not end fail the next check instead of hanging
    // the test.
    for (int i = 0; i < 60 && item->getItemState() == CatchObjectNormal::State_Jumping; ++i)
        Frame(16);
    EXPECT_EQ(CatchObjectNormal::State_Falling, item->getItemState());
    const XUIVector end = PositionOf(obj);
    EXPECT_NEAR(start.x + 30.0f, end.x, 0.01f);
    EXPECT_NEAR(start.y - 20.0f, end.y, 0.01f);
    // The hot point went along with the animated child.
    EXPECT_NEAR(40.0f, item->GetHotPoint().x, 0.01f);
    EXPECT_NEAR(30.0f, item->GetHotPoint().y, 0.01f);
}

TEST_F(CatchObjectItemTest, AutoActionBoxesFireOnEntryOnlyAndByTheirRate)
{
    using Vec = tMath::tVector<float, 3>;
    // The action box spans 50..60 in x and 0..100 in y, so only x decides. The item's right edge
    // starts at 20 + 20 = 40: a move of 5 ends at 45 and misses, 15 ends at 55 and enters, 10 ends
    // at 50 and counts as entry. From 45 the item already covers 45..65, so there is no entry to
    // report.
    const struct {
        const char* what;
        float from;  // the item box spans from..from + 20 in x, 40..50 in y
        float move;
        float rate;
        bool reversed;  // the box given from corner B to corner A
        bool fires;
    } cases[] = {
        {"short of the box", 20, 5, 1, false, false},
        {"into the box", 20, 15, 1, false, true},
        {"into the box given the other way round", 20, 15, 1, true, true},
        {"edges touching", 20, 10, 1, false, true},
        {"overlapping from the start", 45, 5, 1, false, false},
        {"rate 0", 20, 15, 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new object for each case, so that a box added by an earlier case cannot answer the
        // check.
        AutoActionChange change;
        const Vec a(50, 0, 0), b(60, 100, 0);
        char fall[] = "Fall";
        change.AddActionChange(c.reversed ? b : a, c.reversed ? a : b, fall, c.rate);
        // Takes the item's corner before the move, the move, and the width and height; the result
        // is the action's name, or null when nothing fires.
        const char* name = change.ChangeCheck(Vec(c.from, 40, 0), Vec(c.move, 0, 0), 20, 10);
        EXPECT_EQ(c.fires, name != nullptr);
    }

    // Rate 0 never fires, however often the box is entered.
    AutoActionChange never;
    char fall[] = "Fall";
    never.AddActionChange(Vec(50, 0, 0), Vec(60, 100, 0), fall, 0.0f);
    int fired = 0;
    // The same entry as in the second case, which fires at rate 1. A single miss would say little
    // about a rate, hence the many tries.
    for (int i = 0; i < 1000; ++i)
        fired += never.ChangeCheck(Vec(20, 40, 0), Vec(15, 0, 0), 20, 10) ? 1 : 0;
    EXPECT_EQ(0, fired);

    // Real items: one runs into the box and falls; one standing in it from
    // the start moves on through it.
    LoadParams(ItemParams("100,0", {
                                       {"CatchObject.ItemBaseType.Normal.AutoActionCount", "int", "1"},
                                       {"CatchObject.ItemBaseType.Normal.AutoAction1.Action", "string", "Fall"},
                                       {"CatchObject.ItemBaseType.Normal.AutoAction1.CheckAA", "vector2", "60,0"},
                                       {"CatchObject.ItemBaseType.Normal.AutoAction1.CheckBB", "vector2", "70,100"},
                                       {"CatchObject.ItemBaseType.Normal.AutoAction1.Rate", "float", "1.0"},
                                       {"CatchObject.ItemType.Type1.SpeedFall", "vector2", "0,40"},
                                   }));
    // The box is set for the base type, so it applies to both items.
    CatchObjectNormal* runner = Make("CatchObject.ItemType.Type1");
    CatchObjectNormal* inside = Make("CatchObject.ItemType.Type2");
    ASSERT_NE(nullptr, runner);
    ASSERT_NE(nullptr, inside);
    // 20 frames of 20 ms at 100 units a second give 40 units. The runner's hot point gets no
    // further than 50, so it is the item's width that meets the box at 60; the other item goes
    // from 62 to 102, just past the 100 checked below.
    Frames(20, 20);
    EXPECT_EQ(CatchObjectNormal::State_Falling, runner->getItemState());
    // The fall has put the type's SpeedFall in place of the moving speed.
    EXPECT_EQ(40.0f, runner->mVelocity.y);
    EXPECT_EQ(CatchObjectNormal::State_Moving, inside->getItemState());
    EXPECT_GT(inside->GetHotPoint().x, 100.0f);
}

TEST_F(CatchObjectItemTest, TheSpeedMultiplierAppliesOnlyAfterTheSpeedUpAction)
{
    LoadParams(ItemParams("100,0"));
    _XUIOBJ* obj = nullptr;
    CatchObjectNormal* item = Make("CatchObject.ItemType.Type1", &obj);
    ASSERT_NE(nullptr, item);
    // The multiplier is already loaded from SpeedEx, yet the first measured step below must not
    // use it.
    EXPECT_EQ(2.0f, item->mSpeedMultiplier);
    Frame(16);
    float x = PositionOf(obj).x;
    Frame(100);
    // 100 units a second for 100 ms is 10 units.
    EXPECT_NEAR(10.0f, PositionOf(obj).x - x, 0.01f);
    EXPECT_NEAR(PositionOf(obj).x, item->GetHotPoint().x, 0.01f);
    item->DoAction(9);
    x = PositionOf(obj).x;
    Frame(100);
    // The same step with the multiplier of 2 is 20 units.
    EXPECT_NEAR(20.0f, PositionOf(obj).x - x, 0.01f);
    // Paused, it stays.
    FrameOf(obj)->Pause(1);
    x = PositionOf(obj).x;
    Frame(100);
    EXPECT_EQ(x, PositionOf(obj).x);
}

TEST_F(CatchObjectItemTest, AFrameWithoutAnItemAnswersTheParkedPointAndIgnoresActions)
{
    LoadParams(ItemParams("100,0"));
    mFactory.Initial(mScene, &mItems);
    // For these two kinds the factory makes a frame but puts no item in it, so the calls below
    // test the frame's own handling of a null item.
    for (auto kind : {CatchObjectItemFactory::Item_Letter, CatchObjectItemFactory::Item_TTItem}) {
        _XUIOBJ* obj = mFactory.CreateItem(kind, "CatchObject.ItemType.Type1");
        ASSERT_NE(nullptr, obj);
        CatchObjectItemFrame* frame = FrameOf(obj);
        ASSERT_NE(nullptr, frame);
        EXPECT_EQ(nullptr, frame->GetItem());
        frame->DoAction(1);
        frame->Pause(1);
        Frames(2);
        const tMath::tVector<float, 3> hot = frame->GetHotPoint();
        EXPECT_EQ(CatchObjectItemBase::kParked, hot.x);
        EXPECT_EQ(CatchObjectItemBase::kParked, hot.y);
        XuiDestroyObject(obj);
    }
    // A frame destroyed while its item plays deletes the item with it.
    _XUIOBJ* obj = nullptr;
    CatchObjectNormal* item = Make("CatchObject.ItemType.Type1", &obj);
    ASSERT_NE(nullptr, item);
    // Starts the caught range, so the frame is destroyed partway through it. The item pointer must
    // not be used after that.
    item->DoAction(1);
    Frames(2);
    XuiDestroyObject(obj);
    // Runs on past the point where the range would have ended, so anything still referring to the
    // deleted item has a chance to show up.
    Frames(30);
}

}  // namespace
