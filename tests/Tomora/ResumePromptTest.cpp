// The resume question of the first intro in a running stage: shown over the
// popup page from the sample skin's "XuiMessageBox_YesNo", without the first
// character of "Root.TitlePopupText", holding the intro graph until "No".
#include "IStage/RunningStageTestSupport.h"

#include <unistd.h>

#include "GEBase/Rflx.h"
#include "IStage/ISCore.h"
#include "Tomora/PageStates.h"
#include "TomoraTestSupport.h"
#include "UserProfile/ArchiveMess.h"
#include "UserProfile/PlayerProfile.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Class/XuiTextPresenterClass.h"
#include "xui/Class/XuiVisualClass.h"

#include <sigc++/connection.h>

namespace {

using tomoratest::engine;

// A running stage whose skin is the sample's, over the fixture book.
class ResumePromptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The order counts: folder and files first, then the working directory and the
        // configuration, then the stage that reads them, and the book last.
        mDir = freshTestFolder("ResumePrompt");
        // Kept so that TearDown can return to it, because the tests after this one may use
        // relative paths.
        ASSERT_NE(nullptr, getcwd(mCwd, sizeof(mCwd)));
        ASSERT_EQ(0, system(("mkdir -p '" + mDir + "/Data' && cp -r '" + SB_SOURCE_DIR + "/sample/Data/UI' '" + mDir +
                             "/Data/' && cp -r '" + SB_TEST_DIR + "/Data/Book' '" + mDir + "/'")
                                .c_str()));
        // Written after the copy, so this small HUD is the one in use even if the sample brings a
        // file of that name.
        std::ofstream(mDir + "/Data/UI/HUD.xui") << stagetest::kHud;
        ASSERT_EQ(0, chdir(mDir.c_str()));
        configureText("");
        ASSERT_EQ(0, ISCore_Init_Context(nullptr));
        ASSERT_EQ(0, ISCore_Init_ZuziDorWithGL());
        ASSERT_NE(ISCore_GetPopupPage(), nullptr);
        ASSERT_EQ(rflx::ec_ok, rflx::initialize());
        ASSERT_TRUE(engine().loadBook(mDir + "/Book/Book.xml"));
        ASSERT_TRUE(engine().internal_LoadSpreadData(0, 0));
        mSaved = GetTitleArchiver()->data_of<ArchiveMess>();
        // A saved place on spread 1, page 1 gives the intro something to resume, so that it asks
        // its question.
        mSaved->mLastSpread = 1;
        mSaved->mLastPage = 1;
    }
    void TearDown() override
    {
        engine().switchTo(Tomora::ESS_Dummy);
        engine().step(0);
        engine().unloadBook();
        // Null if SetUp stopped before reaching the archive. The saved place is part of the
        // title's archive and not of this fixture, so it is put back to -1 for later tests.
        if (mSaved) {
            mSaved->mLastSpread = -1;
            mSaved->mLastPage = -1;
        }
        Tomora::bFirstView = false;
        // The global pointer was set when the intro was entered and must not carry over into
        // another test.
        Tomora::introState = nullptr;
        XuiSetMessageFilter(nullptr);
        ISCore_Uninit();
        gConfigFile.unload();
        EXPECT_EQ(0, chdir(mCwd));
    }

    void configureText(const std::string& text)
    {
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before it is loaded again below.
        std::ofstream(mDir + "/config.xml")
            << "<?xml version=\"1.0\"?>\n<config>\n<node name=\"Root\" nodeType=\"childNode\">"
            << "<g nodeType=\"nodeProperty\">" << stagetest::Prop("StartBook", ISCore_GetBookName())
            << stagetest::Prop("UIBasePath", "Data\\UI\\") << stagetest::Prop("XuiDefaultSkin", "Skin.xui")
            << stagetest::Prop("HUD", "HUD.xui") << stagetest::Prop("TitlePopupText", text)
            << "</g></node>\n</config>\n";
        gConfigFile.unload();
        // The path is given without ".xml", though the file written above has that ending.
        ASSERT_TRUE(gConfigFile.load((mDir + "/config").c_str()));
    }

    static std::string presenterText(_XUIOBJ* presenter)
    {
        _XUIOBJ* part = presenter ? XuiDynamicCast(presenter, Xui::XuiTextPresenter::s_hClass) : nullptr;
        return part ? static_cast<Xui::XuiTextPresenter*>(part->pInstance)->m_Text : "<none>";
    }

    ArchiveMess* mSaved = nullptr;
    std::string mDir;
    char mCwd[4096] = {};
};

TEST_F(ResumePromptTest, ThePromptHoldsTheIntroUntilNo)
{
    struct Case {
        const char* configured;
        const char* shown;
    };
    // The first character is dropped whatever it is: " Go on reading?" loses its space and "x"
    // becomes empty. An empty text has to stay empty.
    const Case cases[] = {{" Go on reading?", "Go on reading?"}, {"", ""}, {"x", ""}};
    for (const Case& c : cases) {
        configureText(c.configured);
        // Set again in every round, so that each one counts as a first view and asks the question.
        Tomora::bFirstView = true;
        auto* intro = static_cast<Tomora::IntroState*>(engine().getState(Tomora::ESS_Intro));
        int starts = 0;
        // Connected before the intro is entered, so that a start sent too early would be counted
        // as well.
        sigc::connection counting = intro->mSigPageIntroStart.connect([&] { ++starts; });
        engine().switchTo(Tomora::ESS_Intro);
        engine().step(0);
        EXPECT_EQ(intro->introStage(), Tomora::IntroState::EIS_WaitResume) << c.configured;
        EXPECT_EQ(Tomora::introState, intro);
        EXPECT_EQ(starts, 0);
        // The intro state waits for the answer.
        engine().step(16);
        EXPECT_EQ(engine().getCurrentStateId(), Tomora::ESS_Intro);
        // A further step must not let the intro move on by itself while the question is open.
        EXPECT_EQ(engine().getPendingState(), nullptr);

        _XUIOBJ* box = Xui::XuiFindChildAll(ISCore_GetPopupPage(), "XuiMessageBox_YesNo", nullptr);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(presenterText(Xui::XuiFindChildAll(box, "MessageText", nullptr)), c.shown);
        EXPECT_EQ(presenterText(Xui::XuiFindChildAll(box, "Title", nullptr)), ISCore_GetBookName());

        // "No": the intro graph starts and the intro moves on.
        Tomora::AskForFirstVisitHandle(box, 1, nullptr, 0);
        // The answer alone starts the graph, exactly once and without another engine step.
        EXPECT_EQ(starts, 1);
        EXPECT_EQ(intro->introStage(), Tomora::IntroState::EIS_Running);
        engine().step(16);
        EXPECT_NE(engine().getPendingState(), nullptr);
        // Removed by hand, so that the search in the next round can't find this box with the old
        // text.
        XuiDestroyObject(box);
        // The slot refers to the counter of this round, which ends with the loop body.
        counting.disconnect();
        engine().switchTo(Tomora::ESS_Dummy);
        engine().step(0);
    }
}

} // namespace
