#include "BookHUDTestSupport.h"
#include "GeneralLibrary/InputSystem/InputManager.h"
#include "HUD/IndicatorScene.h"
#include "HUD/ZuziDorHUD_Mini.h"
#include "Tomora/PageResource.h"
#include "xui/Class/XuiSceneClass.h"

#include <string>
#include <vector>

namespace {

// The hint scene's logic on a plain scene with an "indicator1" button; its
// sequences are recorded, not played.
class RecordingIndicator : public IndicatorScene {
public:
    int PlaySequence(const char* name, unsigned long userId) override
    {
        played.push_back(std::string(name) + "@" + std::to_string(userId));
        return 0;
    }
    std::vector<std::string> played;
};

const char kIndicatorFile[] = R"(<?xml version="1.0"?>
<XuiCanvas>
  <XuiScene>
    <Properties><Id>Indicator</Id><Width>48</Width><Height>48</Height></Properties>
    <XuiButton><Properties><Id>indicator1</Id><ClassOverride>ISIndicatorButton</ClassOverride><Width>48</Width><Height>48</Height></Properties></XuiButton>
  </XuiScene>
</XuiCanvas>
)";

class IndicatorOnSample : public hudtest::BookHUDOnSample {
protected:
    bool OpensBookHUD() const override { return false; }

    void SetUp() override
    {
        hudtest::BookHUDOnSample::SetUp();
        if (HasFatalFailure())
            return;
        std::ofstream("Indicator.xui") << kIndicatorFile;
        ASSERT_EQ(XUI_S_OK, XuiSceneCreate(nullptr, "Indicator.xui", nullptr, &mPlain));
        mIndicator.m_hObj = mPlain;
        mIndicator.OnCreate();
        int32_t handled = 0;
        mIndicator.OnInit(nullptr, handled);
        ASSERT_NE(nullptr, mIndicator.Button());
    }

    void TearDown() override
    {
        if (mPlain) {
            mIndicator.OnDestroy();
            XuiDestroyObject(mPlain);
        }
        hudtest::BookHUDOnSample::TearDown();
    }

    // Page2 of the first spread becomes the current page with these hints.
    std::vector<Tomora::Indicator>& OpenPage2(const std::vector<Tomora::Indicator>& hints)
    {
        Tomora::QzEngine& engine = Tomora::QzEngine::instance();
        EXPECT_TRUE(engine.internal_LoadSpreadData(0, 1));
        engine.getCurPage()->indicatorList = hints;
        return engine.getCurPage()->indicatorList;
    }

    static Tomora::Indicator Hint(int type, std::vector<std::string> sequences, int state = 0)
    {
        Tomora::Indicator hint;
        hint.type = type;
        hint.sequences = std::move(sequences);
        hint.state = state;
        return hint;
    }


    // A frame of 16 ms and one tick of the hint's timer.
    void Tick()
    {
        Frame();
        XUIMessageTimer timer = {IndicatorScene::kTimerId};
        int32_t handled = 0;
        mIndicator.OnTimer(&timer, handled);
    }

    void Ended(unsigned userValue)
    {
        mIndicator.SequenceStateChangedCallback(ISSequencerStateChanged{userValue, 1, 0, 0});
    }

    _XUIOBJ* mPlain = nullptr;
    RecordingIndicator mIndicator;
};

TEST_F(IndicatorOnSample, APageWithoutHintsHidesTheScene)
{
    ASSERT_TRUE(Tomora::QzEngine::instance().internal_LoadSpreadData(0, 0));
    ASSERT_TRUE(Tomora::QzEngine::instance().getCurPage()->indicatorList.empty());
    XuiElementSetShow(mPlain, 1);
    mIndicator.EnterNewPage();
    EXPECT_FALSE(Shown(mPlain));
    EXPECT_FALSE(Shown(mIndicator.Button()));
    EXPECT_EQ(-1, mIndicator.CurrentIndex());
}

TEST_F(IndicatorOnSample, TheLaterPendingHintIsShownAndPlaysItsSequencesInOrder)
{
    std::vector<Tomora::Indicator>& hints =
        OpenPage2({Hint(0, {"First"}), Hint(1, {"Hint_A", "Hint_B", "Hint_C"}), Hint(2, {"Done"}, 2)});
    mIndicator.EnterNewPage();
    EXPECT_TRUE(Shown(mPlain));
    EXPECT_TRUE(Shown(mIndicator.Button()));
    EXPECT_EQ(1, mIndicator.CurrentIndex());
    // A hint done on the last visit counts as done on an earlier one.
    EXPECT_EQ(1, hints[2].state);

    int32_t handled = 0;
    mIndicator.OnNotifyPress(mIndicator.Button(), handled);
    EXPECT_EQ(1, handled);
    ASSERT_EQ(std::vector<std::string>{"Hint_A@1"}, mIndicator.played);
    // The entry is not done: the button still stands for it.
    EXPECT_EQ(1, mIndicator.CurrentIndex());
    Ended(0);  // another entry's sequence: nothing
    Ended(1);
    Ended(1);
    Ended(1);
    EXPECT_EQ((std::vector<std::string>{"Hint_A@1", "Hint_B@1", "Hint_C@1"}), mIndicator.played);
}

TEST_F(IndicatorOnSample, DoneNoticesMarkOpenHintsAndTheLastPlaysOut)
{
    std::vector<Tomora::Indicator>& hints = OpenPage2({Hint(0, {"A"}), Hint(1, {"B"})});
    mIndicator.EnterNewPage();
    ASSERT_EQ(1, mIndicator.CurrentIndex());

    // No open hint of type 3: nothing changes.
    mIndicator.NotifyIndicatorDone(3);
    EXPECT_EQ(0, hints[0].state);
    EXPECT_EQ(0, hints[1].state);
    EXPECT_EQ(1, mIndicator.CurrentIndex());
    EXPECT_EQ(0, mIndicator.OutState());

    mIndicator.NotifyIndicatorDone(1);
    EXPECT_EQ(2, hints[1].state);
    EXPECT_EQ(0, mIndicator.CurrentIndex());
    // A second notice for the done type finds no open entry.
    mIndicator.NotifyIndicatorDone(1);
    EXPECT_EQ(0, hints[0].state);
    mIndicator.NotifyIndicatorDone(0);
    EXPECT_EQ(-1, mIndicator.CurrentIndex());
    EXPECT_EQ(1, mIndicator.OutState());

    // "Out" ends: the button hides.
    int32_t handled = 0;
    _XUIOBJ* button = mIndicator.Button();
    mIndicator.OnTimelineEnd(button, handled);
    EXPECT_EQ(2, mIndicator.OutState());
    EXPECT_FALSE(Shown(button));
}

TEST_F(IndicatorOnSample, KeysKeepAHiddenButtonHiddenQuietBringsItBack)
{
    OpenPage2({Hint(0, {"A"}, 2)});
    // Entered again: the hint was done on an earlier visit, nothing pending.
    mIndicator.EnterNewPage();
    ASSERT_TRUE(Shown(mPlain));
    ASSERT_FALSE(Shown(mIndicator.Button()));

    InputManager& input = InputManager::instance();
    // A key every 4 s for 12 s: the button stays hidden.
    for (int f = 1; f <= 750; ++f) {
        if (f % 250 == 0)
            input.setPendingKeys(1);
        input.update();
        input.setPendingKeys(0);
        Tick();
        ASSERT_FALSE(Shown(mIndicator.Button())) << "frame " << f;
    }
    // Then 5 s of quiet (a little more, on 16 ms frames) bring it back.
    int back = 0;
    for (int f = 1; f <= 400 && !back; ++f) {
        input.update();
        Tick();
        if (Shown(mIndicator.Button()))
            back = f;
    }
    EXPECT_GE(back * 16, 5000 - 1000);
    EXPECT_LE(back * 16, 5000 + 100);
    EXPECT_EQ(0, mIndicator.CurrentIndex());
    EXPECT_EQ(0, mIndicator.OutState());
}

// The hint of the sample's Page2 is one of the book's own cues: pressing the
// real button plays it (a lookup in a package that is never loaded found
// nothing and the hint stayed silent).
TEST_F(IndicatorOnSample, APressPlaysThePageHintFromTheBookCues)
{
    IndicatorScene indicator;
    indicator.m_hObj = mPlain;
    indicator.OnCreate();
    int32_t handled = 0;
    indicator.OnInit(nullptr, handled);
    ASSERT_TRUE(Tomora::QzEngine::instance().internal_LoadSpreadData(0, 1));
    ASSERT_EQ(1u, Tomora::QzEngine::instance().getCurPage()->indicatorList.size());
    ASSERT_EQ("Hint_Touch", Tomora::QzEngine::instance().getCurPage()->indicatorList[0].sequences.at(0));
    indicator.EnterNewPage();
    ASSERT_EQ(0, indicator.CurrentIndex());

    ISSnd_StopAllSequencer();
    indicator.OnNotifyPress(indicator.Button(), handled);
    EXPECT_TRUE(ISSnd_IsSequencePlaying(0));
    indicator.StopPlayingSequence();
    indicator.OnDestroy();
}

}  // namespace
