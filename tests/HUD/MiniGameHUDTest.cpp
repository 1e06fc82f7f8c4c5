/*
 * Tests the mini-game HUD on a small scene of its own instead of the book's. The fixture writes
 * the scene file, creates the scene from it and casts it to the HUD class; the tests then call the
 * HUD's methods directly. They check results through the text of the labels, the messages seen by
 * a filter, the stored skin paths and the captured standard output.
 */
#include "BookHUDTestSupport.h"
#include "HUD/MiniGameHUD.h"
#include "IStage/ISMessageIds.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiSceneClass.h"

namespace {

// ClassOverride ties the scene to MiniGameHUD, which the cast in SetUp relies on. There is
// deliberately no goal label, and "Other" is a button that must ask for nothing.
const char kHudFile[] = R"(<?xml version="1.0"?>
<XuiCanvas>
  <XuiScene>
    <Properties><Id>GameHUD</Id><ClassOverride>MiniGameHUD</ClassOverride><Width>480</Width><Height>272</Height></Properties>
    <XuiLabel><Properties><Id>TimeLeft</Id><Width>60</Width><Height>20</Height></Properties></XuiLabel>
    <XuiLabel><Properties><Id>Score</Id><Width>60</Width><Height>20</Height></Properties></XuiLabel>
    <XuiButton><Properties><Id>Confirm</Id><Width>40</Width><Height>20</Height></Properties></XuiButton>
    <XuiButton><Properties><Id>ExitGame</Id><Width>40</Width><Height>20</Height></Properties></XuiButton>
    <XuiButton><Properties><Id>Other</Id><Width>40</Width><Height>20</Height></Properties></XuiButton>
  </XuiScene>
</XuiCanvas>
)";

class MiniGameHUDOnSample : public hudtest::BookHUDOnSample {
protected:
    bool OpensBookHUD() const override { return false; }

    void SetUp() override
    {
        hudtest::BookHUDOnSample::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // checked before going on.
        if (HasFatalFailure())
            return;
        std::ofstream("GameHUD.xui") << kHudFile;
        ASSERT_EQ(XUI_S_OK, XuiSceneCreate(nullptr, "GameHUD.xui", nullptr, &mScene));
        mGameHud = IStage::ISObjectCast<IStage::MiniGameHUD>(mScene);
        ASSERT_NE(nullptr, mGameHud);
    }

    void TearDown() override
    {
        // mScene is still null when SetUp stopped early. The scene goes before the base fixture is
        // torn down.
        if (mScene)
            XuiDestroyObject(mScene);
        hudtest::BookHUDOnSample::TearDown();
    }

    std::string Text(const char* id)
    {
        XUIMessageSourceText text = {nullptr};
        XuiSendMessageData(Control(id), XM_GET_SOURCE_DATA_TEXT, &text, sizeof(text));
        // A std::string must not be built from a null pointer, so a missing text reads as empty.
        return text.szText ? text.szText : "";
    }

    IStage::MiniGameHUD* mGameHud = nullptr;
};

TEST_F(MiniGameHUDOnSample, TimeAndScoreTexts)
{
    // The time is passed as a float and shown in whole seconds, cut rather than rounded and padded
    // to two characters: 7.9 gives " 7".
    float seconds = 7.9f;
    mGameHud->setHudData(IStage::MiniGameHUD::eHDT_TimeLeft, &seconds);
    EXPECT_EQ(" 7", Text("TimeLeft"));
    int score = 120;
    mGameHud->setHudData(IStage::MiniGameHUD::eHDT_Score, &score);
    EXPECT_EQ("120", Text("Score"));
    // Controls the HUD does not have, and unknown types, change nothing.
    mGameHud->setHudData(IStage::MiniGameHUD::eHDT_Goal, &score);
    mGameHud->setHudData(static_cast<IStage::MiniGameHUD::eHudDataType>(9), &score);
    EXPECT_EQ("120", Text("Score"));
}

TEST_F(MiniGameHUDOnSample, ConfirmAndExitBothAskForState6)
{
    // The requests reach the current scene of the mini-game layer; here the
    // filter watches them on their way.
    static std::vector<int> states;
    // The list is static because a lambda used as a plain function pointer cannot capture; it
    // therefore outlives the test and is emptied first.
    states.clear();
    PFN_XUIMESSAGEFILTER previous = XuiSetMessageFilter([](_XUIOBJ*, XUIMessage* message) -> XUIRESULT {
        if (message->dwMessage == XM_IS_MINI_GAME_STATE && message->pvData)
            states.push_back(*static_cast<int*>(message->pvData));
        return XUI_S_OK;
    });
    ISSceneInitData init = {};
    ISSceneInitDataInit(&init, nullptr, "Data/UI/BookHUD.xui", nullptr, nullptr, 0, -1, -1);
    ASSERT_GE(ISCore_NavigateForward(IStage::NavID_MiniGame, &init), 0);
    int32_t handled = 0;
    // "Confirm" and "ExitGame" each add a 6 and "Other" adds nothing, hence {6, 6}.
    for (const char* id : {"Confirm", "ExitGame", "Other"})
        mGameHud->OnNotifyPressRelease(Control(id), handled);
    XuiSetMessageFilter(previous);
    EXPECT_EQ((std::vector<int>{6, 6}), states);
}

TEST_F(MiniGameHUDOnSample, ASecondSkinLoadsWithoutAFirst)
{
    // Only the second skin path is set, so m_SkinFile must stay empty.
    XuiSceneInitData data = {nullptr, nullptr, nullptr, "Data/UI/BookHUDSkin.xui", nullptr};
    XUIMessageInit init = {&data};
    int32_t handled = 0;
    EXPECT_EQ(XUI_S_OK, mGameHud->OnInit(&init, handled));
    EXPECT_EQ("Data/UI/BookHUDSkin.xui", mGameHud->m_SkinFile2);
    EXPECT_TRUE(mGameHud->m_SkinFile.empty());

    // A skin that does not load is traced and the init goes on.
    XuiSceneInitData missing = {nullptr, nullptr, "Data/UI/NoSuchSkin.xui", nullptr, nullptr};
    init.pvInitData = &missing;
    testing::internal::CaptureStdout();
    mGameHud->OnInit(&init, handled);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, out.find("XuiLoadVisualFromText failed : Data/UI/NoSuchSkin.xui")) << out;
}

}  // namespace
