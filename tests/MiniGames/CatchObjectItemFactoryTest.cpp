// The catch item factories on a running stage with a fixed random seed: the
// weighted pick over truncated frequencies, the creation interval and the
// item counts, the per-type keys of new items, and the sea-catch factory's
// kinds, item ids, falls and restores.
#include <gtest/gtest.h>

#include <list>
#include <string>

#include "CatchStageTestSupport.h"
#include "MiniGames/CatchObject/FrameWork/CatchObjectItemFactory.h"
#include "MiniGames/CatchObject/FrameWork/SeaCatchItemFactory.h"
#include "MiniGames/CatchObject/Item/CatchObjectClickableItem.h"
#include "MiniGames/CatchObject/Item/CatchObjectEffect.h"
#include "MiniGames/CatchObject/Item/CatchObjectPhysicalItem.h"

namespace {

using catchtest::Param;

// Item types given as (base type, frequency), all shown with the visual "Item".
std::vector<Param> Types(const std::vector<std::pair<const char*, const char*>>& types, std::vector<Param> extra = {})
{
    std::vector<Param> params = {{"CatchObject.ItemType.Count", "int", std::to_string(types.size())}};
    for (size_t i = 0; i < types.size(); ++i) {
        const std::string prefix = "CatchObject.ItemType.Type" + std::to_string(i + 1);
        params.push_back({prefix + ".BaseType", "string", types[i].first});
        params.push_back({prefix + ".Frequency", "float", types[i].second});
        params.push_back({prefix + ".Visual", "string", "Item"});
    }
    params.insert(params.end(), extra.begin(), extra.end());
    return params;
}

class CatchObjectItemFactoryTest : public catchtest::CatchStage {
protected:
    const char* Group() const override { return "CatchObjectItemFactory"; }

    void TearDown() override
    {
        for (_XUIOBJ* obj : mItems)
            XuiDestroyObject(obj);
        mItems.clear();
        catchtest::CatchStage::TearDown();
    }

    // The factory's frame time moves on by ms, then it updates.
    static void Tick(CatchObjectItemFactory& factory, int ms)
    {
        Quorvel::Selk::Host::AdvanceClock(uint64_t(ms) * 1000u);
        sys::updateGlobalTimer();
        factory.Update();
    }

    template <class T>
    T* ItemOf(_XUIOBJ* obj)
    {
        CatchObjectItemFrame* frame = FrameOf(obj);
        return frame ? dynamic_cast<T*>(frame->GetItem()) : nullptr;
    }

    // Gives the placed frames clickable items of the id, as the sea scene does.
    void PlaceClickables(int id, int score)
    {
        for (int n = 1; n <= 4; ++n) {
            _XUIOBJ* obj = Placed(n);
            CatchObjectClickableItem* item = new CatchObjectClickableItem;
            FrameOf(obj)->SetItem(item);
            item->Create(obj);
            item->mKind = 5;
            item->mItemId = id;
            item->mScore = score;
            XUIMessageInit init = {nullptr};
            XuiSendMessageData(obj, XM_INIT, &init, sizeof(init));
            mPlaced.push_back(obj);
        }
    }

    int CountState(int state)
    {
        int count = 0;
        for (_XUIOBJ* obj : mPlaced)
            count += ItemOf<CatchObjectClickableItem>(obj)->getItemState() == state ? 1 : 0;
        return count;
    }

    std::list<_XUIOBJ*> mItems;   // the created frames, destroyed at the end
    std::list<_XUIOBJ*> mPlaced;  // the scene's own, destroyed with it
};

TEST_F(CatchObjectItemFactoryTest, FrequenciesCountTruncatedInTheWeightedPick)
{
    // 1.0 and 0.9 count as 1 and 0: the pick of 0 or 1 always reaches the first.
    LoadParams(Types({{"Effect", "1.0"}, {"Effect", "0.9"}}));
    CatchObjectItemFactory factory;
    factory.Initial(mScene, &mItems);
    EXPECT_EQ(1, factory.mFrequencyTotal);
    for (int i = 0; i < 40; ++i) {
        factory.CreateOnce();
        EXPECT_EQ("CatchObject.ItemType.Type1", factory.mPrefix);
    }
    EXPECT_EQ(40u, mItems.size());

    // The other way round the first type is chosen only for a pick of 0.
    LoadParams(Types({{"Effect", "0.9"}, {"Effect", "1.0"}}));
    factory.Initial(mScene, &mItems);
    int first = 0;
    for (int i = 0; i < 40; ++i) {
        factory.CreateOnce();
        first += factory.mPrefix == "CatchObject.ItemType.Type1" ? 1 : 0;
    }
    EXPECT_GT(first, 5);
    EXPECT_LT(first, 35);

    // A negative frequency weighs nothing: the total never reaches 0 or below.
    LoadParams(Types({{"Effect", "-5"}, {"Effect", "1"}}));
    factory.Initial(mScene, &mItems);
    EXPECT_EQ(1, factory.mFrequencyTotal);
    factory.CreateOnce();
    EXPECT_EQ(81u, mItems.size());

    // A type that cannot be made here is drawn again, a bounded number of times.
    LoadParams(Types({{"Bogus", "1"}}));
    factory.Initial(mScene, &mItems);
    const size_t before = mItems.size();
    testing::internal::CaptureStdout();
    factory.CreateOnce();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, out.find("no drawable catch item type")) << out;
    EXPECT_EQ(before, mItems.size());
}

TEST_F(CatchObjectItemFactoryTest, UpdateCreatesAfterTheIntervalInOnesTwosAndSecondHalfExtras)
{
    std::vector<Param> paced = {
        {"CatchObject.Game.CreateIntervalMin", "float", "0.5"},
        {"CatchObject.Game.CreateIntervalMax", "float", "0.5"},
        {"CatchObject.Game.CreateIntervalMinEx", "float", "0.25"},
        {"CatchObject.Game.CreateIntervalMaxEx", "float", "0.25"},
    };
    LoadParams(Types({{"Effect", "1"}}, paced));
    CatchObjectItemFactory factory;
    factory.Initial(mScene, &mItems);
    EXPECT_EQ(0.5f, factory.mInterval);
    Tick(factory, 250);
    Tick(factory, 250);
    EXPECT_EQ(0u, mItems.size()) << "an interval exactly reached does not create";
    Tick(factory, 250);
    EXPECT_EQ(1u, mItems.size());
    EXPECT_EQ(0.0f, factory.mElapsed);

    // With a second-item chance of 1 every creation makes two; in the second
    // half "CreateCountMaxEx" below "CreateCountMinEx" adds the minimum.
    paced.push_back({"CatchObject.Game.CreateCount2Rate", "float", "1.0"});
    paced.push_back({"CatchObject.Game.CreateCountMinEx", "float", "2.0"});
    paced.push_back({"CatchObject.Game.CreateCountMaxEx", "float", "1.0"});
    LoadParams(Types({{"Effect", "1"}}, paced));
    factory.Initial(mScene, &mItems);
    Tick(factory, 600);
    EXPECT_EQ(3u, mItems.size());
    factory.mSecondHalf = 1;
    Tick(factory, 600);
    EXPECT_EQ(7u, mItems.size());
    EXPECT_EQ(0.25f, factory.mInterval) << "the second half's interval";

    factory.SetCreateInstantly();
    Tick(factory, 1);
    EXPECT_EQ(11u, mItems.size());
    factory.mHalt = 1;
    Tick(factory, 600);
    EXPECT_EQ(11u, mItems.size());

    // A wild extra count makes no more than the bound at once.
    LoadParams(Types({{"Effect", "1"}}, {{"CatchObject.Game.CreateCountMinEx", "float", "1e9"},
                                         {"CatchObject.Game.CreateCountMaxEx", "float", "1e9"}}));
    factory.Initial(mScene, &mItems);
    factory.mSecondHalf = 1;
    factory.mHalt = 0;
    factory.SetCreateInstantly();
    Tick(factory, 1);
    EXPECT_EQ(11u + 1u + CatchObjectItemFactory::kMaxExtraItems, mItems.size());
}

TEST_F(CatchObjectItemFactoryTest, NewItemsTakeTheKeysOfTheirType)
{
    LoadParams(Types({{"Normal", "1"}, {"Physical", "1"}, {"Effect", "1"}},
                     {
                         {"CatchObject.ItemType.Type1.Score", "int", "7"},
                         {"CatchObject.ItemType.Type1.Speed", "vector2", "30,0"},
                         {"CatchObject.ItemType.Type1.SpeedFall", "vector2", "0,40"},
                         {"CatchObject.ItemType.Type1.StartPosX", "int", "100"},
                         {"CatchObject.ItemType.Type1.StartPosY", "int", "50"},
                         {"CatchObject.ItemType.Type1.StartPosXDelta", "int", "-3"},
                         {"CatchObject.ItemType.Type1.StartPosYDelta", "int", "-1"},
                         {"CatchObject.ItemType.Type1.HotPointX", "int", "105"},
                         {"CatchObject.ItemType.Type1.HotPointY", "int", "55"},
                         {"CatchObject.ItemType.Type1.Width", "int", "20"},
                         {"CatchObject.ItemType.Type1.Height", "int", "10"},
                         {"CatchObject.ItemType.Type2.TimeBonus", "float", "5.9"},
                         {"CatchObject.ItemType.Type2.Speed", "vector2", "50,-10"},
                         {"CatchObject.ItemType.Type2.AccelerateY", "float", "-20"},
                         {"CatchObject.ItemType.Type2.StartPosX", "int", "-30"},
                         {"CatchObject.ItemType.Type2.StartPosY", "int", "150"},
                         {"CatchObject.ItemType.Type2.HotPointX", "int", "-30"},
                         {"CatchObject.ItemType.Type2.HotPointY", "int", "150"},
                         {"CatchObject.ItemType.Type3.HotPointDelta", "vector2", "0,-16"},
                     }));
    CatchObjectItemFactory factory;
    factory.Initial(mScene, &mItems);
    _XUIOBJ* layer = XuiGetOuter(Xui::XuiFindChild(mScene, "LettersWillAppearInThisLayer", nullptr));

    _XUIOBJ* obj = factory.CreateItem(CatchObjectItemFactory::Item_Normal, "CatchObject.ItemType.Type1");
    mItems.push_back(obj);
    CatchObjectNormal* normal = ItemOf<CatchObjectNormal>(obj);
    ASSERT_NE(nullptr, normal);
    _XUIOBJ* parent = nullptr;
    XuiElementGetParent(obj, &parent);
    EXPECT_EQ(layer, XuiGetOuter(parent));
    EXPECT_EQ(0, normal->mKind);
    EXPECT_EQ(7, normal->mScore);
    EXPECT_EQ(0, normal->mTimeBonus) << "no \".TimeBonus\"";
    EXPECT_EQ(30.0f, normal->mVelocity.x);
    EXPECT_EQ(40.0f, normal->mFallSpeed.y);
    EXPECT_EQ(0, normal->mSpeedUp);
    // Negative spreads count as none.
    EXPECT_EQ(100.0f, PositionOf(obj).x);
    EXPECT_EQ(50.0f, PositionOf(obj).y);
    EXPECT_EQ(105.0f, normal->GetHotPoint().x);
    EXPECT_EQ(55.0f, normal->GetHotPoint().y);
    XUIMessageGetBounds bounds = {0, 0};
    XuiSendMessageData(obj, XM_GET_BOUNDS, &bounds, sizeof(bounds));
    EXPECT_EQ(20.0f, bounds.width);
    EXPECT_EQ(10.0f, bounds.height);
    EXPECT_TRUE(XuiElementIsShown(obj));

    factory.mSecondHalf = 1;
    obj = factory.CreateItem(CatchObjectItemFactory::Item_Normal, "CatchObject.ItemType.Type1");
    mItems.push_back(obj);
    EXPECT_EQ(1, ItemOf<CatchObjectNormal>(obj)->mSpeedUp) << "second-half items are sped up";

    CatchObjectPhysicalItem* physical = factory.CreateItem_EffectMovable("CatchObject.ItemType.Type2");
    ASSERT_NE(nullptr, physical);
    EXPECT_EQ(physical->mObj, XuiGetOuter(mItems.back()));
    EXPECT_EQ(4, physical->mKind);
    EXPECT_EQ(1, physical->mEffectCarrier);
    EXPECT_EQ(5, physical->mTimeBonus);
    EXPECT_EQ(-20.0f, physical->mAccelerate.y);
    EXPECT_EQ(50.0f, physical->mVelocity.x);
    EXPECT_EQ(-30.0f, physical->GetHotPoint().x);
    EXPECT_EQ(150.0f, physical->GetHotPoint().y);

    CatchObjectEffect* effect = factory.CreateItem_Effect("CatchObject.ItemType.Type3");
    ASSERT_NE(nullptr, effect);
    EXPECT_EQ(1, effect->mKind);
    EXPECT_EQ(-16.0f, effect->mHotPointDelta.y);

    // Without the item layer the frame has no parent.
    CatchObjectItemFactory bare;
    _XUIOBJ* other = Show(IStage::NavID_MiniGame, "BareSea.xui");
    ASSERT_NE(nullptr, other);
    bare.Initial(XuiGetOuter(other), &mItems);
    obj = bare.CreateItem(CatchObjectItemFactory::Item_Normal, "CatchObject.ItemType.Type1");
    ASSERT_NE(nullptr, obj);
    mItems.push_back(obj);
    parent = nullptr;
    XuiElementGetParent(obj, &parent);
    EXPECT_EQ(nullptr, parent);
}

TEST_F(CatchObjectItemFactoryTest, SeaFactoryKindsItemIdsFallsAndRestores)
{
    SeaCatchItemFactory factory;
    const struct {
        const char* name;
        int id;
    } ids[] = {{"Fish", 0}, {"Debris", 1}, {"Treasure", 2}, {"", 0}, {"Shark", 0}};
    for (const auto& c : ids)
        EXPECT_EQ(c.id, factory.GetItemIdFromString(c.name)) << c.name;

    // Time items only in the second half: in the first, every draw of one is
    // drawn again until the bound.
    LoadParams(Types({{"Normal", "1"}}));
    factory.Initial(mScene, &mItems);
    testing::internal::CaptureStdout();
    factory.CreateOnce();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, out.find("no drawable catch item type")) << out;
    EXPECT_TRUE(mItems.empty());
    factory.mSecondHalf = 1;
    factory.CreateOnce();
    ASSERT_EQ(1u, mItems.size());
    EXPECT_EQ(0, ItemOf<CatchObjectNormal>(mItems.back())->mKind);

    // An empty list, or an id that does not exist, changes nothing.
    std::list<_XUIOBJ*> none;
    SeaCatchItemFactory empty;
    empty.Initial(mScene, &none);
    empty.mCountOnTree[0] = 2;
    empty.MakeItemFall(0);
    empty.BerryRestoreOne(0);
    empty.MakeItemFall(7);
    EXPECT_EQ(2, empty.mCountOnTree[0]);

    // The four placed fish; a "Clickable" type named "Fish" makes one fall.
    LoadParams(Types({{"Clickable", "1"}}, {{"CatchObject.ItemType.Type1.PreNameInXUI", "string", "Fish"}}));
    mItems.clear();
    SeaCatchItemFactory sea;
    PlaceClickables(SeaCatchItemFactory::Item_Fish, 5);
    std::list<_XUIOBJ*> placed = mPlaced;
    sea.Initial(mScene, &placed);
    sea.BerryInitial(0);
    sea.BerryInitial(1);
    EXPECT_EQ(4, sea.mInitialCount[0]);
    EXPECT_EQ(0, sea.mInitialCount[1]);
    Frames(1);
    sea.CreateOnce();
    EXPECT_EQ(4u, placed.size()) << "a fall makes no new frame";
    EXPECT_EQ(1, CountState(CatchObjectNormal::State_EffectBeforeFall));
    EXPECT_EQ(3, sea.mCountOnTree[0]);

    // Three taken, one left in place: when that one falls to the minimum,
    // every taken one comes back, whatever the restore count.
    for (_XUIOBJ* obj : mPlaced)
        ItemOf<CatchObjectClickableItem>(obj)->DoAction(obj == mPlaced.front() ? 14 : 3);
    ASSERT_EQ(3, CountState(CatchObjectNormal::State_Taken));
    sea.mCountOnTree[0] = 1;
    sea.mMinOnTree[0] = 1;
    sea.mRestoreCount[0] = 1;
    sea.MakeItemFall(0);
    EXPECT_EQ(1, CountState(CatchObjectNormal::State_EffectBeforeFall));
    EXPECT_EQ(3, CountState(CatchObjectNormal::State_Reset));
    EXPECT_EQ(3, sea.mCountOnTree[0]);
    for (_XUIOBJ* obj : mPlaced) {
        CatchObjectClickableItem* item = ItemOf<CatchObjectClickableItem>(obj);
        if (item->getItemState() == CatchObjectNormal::State_Reset) {
            EXPECT_TRUE(XuiElementIsShown(obj));
            EXPECT_EQ(item->mRecordedPos.x, PositionOf(obj).x);
        }
    }

    // In the first half only items worth points fall.
    for (_XUIOBJ* obj : mPlaced)
        ItemOf<CatchObjectClickableItem>(obj)->mScore = -3;
    sea.mSecondHalf = 0;
    const int onTree = sea.mCountOnTree[0];
    sea.MakeItemFall(0);
    EXPECT_EQ(onTree, sea.mCountOnTree[0]);
    sea.mSecondHalf = 1;
    sea.MakeItemFall(0);
    EXPECT_EQ(onTree - 1, sea.mCountOnTree[0]);
}

}  // namespace
