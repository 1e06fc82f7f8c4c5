// The sample book's first spread on the GL pbuffer: page 1's story text is
// filled from the book's level-1 text the way the engine fills it, and the
// narration plays on the virtual clock. Every half second the word being read
// shows its red Focus look and the words before it are dark again; once the
// last word of line 3 has been read the text shows its second page (after
// line 6 its third). The read-backs are kept as PNG files in the test's
// folder.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../GERender/GLTestSupport.h"
#include "ConfigSystem/ConfigFile.h"
#include "DataBase/StoryTextBase.h"
#include "GEBase/Rflx.h"
#include "GEBase/TestFiles.h"
#include "GEBase/sys.h"
#include "GERender/RHI.h"
#include "IStage/ISActiveText.h"
#include "IStage/ISCastTo.h"
#include "IStage/ISMediaText.h"
#include "IStage/IStageModule.h"
#include "Selk/HostControl.h"
#include "SampleSpreadRunSupport.h"
#include "StageScreenSupport.h"
#include "Tomora/QzEngine.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Class/XuiSceneClass.h"
#include "xui/Class/XuiVisualClass.h"
#include "xui/Core/XuiRender.h"

namespace {

using IStage::ISActiveText;
using IStage::ISMediaText;

const char* const kPrefix = "SampleRun";
constexpr int kStoryTextFrameMs = 20;

class StoryTextSampleRun : public stagetest::SampleSpreadRun {
protected:
    const char* Group() const override { return "StoryTextSampleRun"; }
    const char* Prefix() const override { return kPrefix; }
};

TEST_F(StoryTextSampleRun, ThePageOneStoryTextFollowsTheNarrationWordByWordAndTurnsAfterLineThree)
{
    LoadSpread();
    _XUIOBJ* found = Xui::XuiFindChild(mScene, "StoryText", nullptr);
    ASSERT_NE(nullptr, found);
    ISMediaText* text = IStage::ISCastTo<ISMediaText>(found);
    ASSERT_NE(nullptr, text);
    ASSERT_NE(nullptr, text->m_pFont);
    EXPECT_EQ(1, text->m_nLevel);
    EXPECT_EQ(1, text->m_nPage);

    // The engine's filling: the leading, the words, one time per narrated
    // word. The page's own text fits its three lines; seven lines of two
    // words, one every half second, make the box turn its page twice.
    Tomora::QzEngine& engine = Tomora::QzEngine::instance();
    ASSERT_NE(nullptr, engine.getStoryText(0, Tomora::ELI_Level1, 0));
    const StoryText story("I see|a cat.|The cat|can run.|It runs|to me.|I smile.",
                          "0.5;1.0;1.5;2.0;2.5;3.0;3.5;4.0;4.5;5.0;5.5;6.0;6.5;7.0", nullptr, nullptr);
    text->m_nLeading = engine.getStoryTextLeading();
    std::vector<int> times;
    for (const Word& word : story.words)
        if (!(word.flags & Word::kNotNarrated))
            times.push_back(int(word.time * 1000.0f));
    testing::internal::CaptureStdout();
    text->ReflushContent(story);
    testing::internal::GetCapturedStdout();
    text->ReflushHighlight(times);
    ASSERT_EQ(14u, times.size());
    EXPECT_EQ(3, text->m_nLinesPerPage);
    EXPECT_EQ(7, text->m_nLineCount);

    std::vector<ISActiveText*> words;
    for (ISActiveText* word : text->m_Words)
        if (!(word->m_Word.flags & Word::kNotNarrated))
            words.push_back(word);
    ASSERT_EQ(14u, words.size());
    XUIVector origin = {};
    XuiElementGetPosition(found, &origin);

    ASSERT_EQ(1, text->PlayStoryText());
    const unsigned start = sys::getTimeMS();
    int frames = 0;
    // Half a second per word: each read-back is taken in the middle of one.
    for (int k = 0; k < 14; ++k) {
        while (int(sys::getTimeMS() - start) < 500 * k + 250) {
            Quorvel::Selk::Host::AdvanceClock(kStoryTextFrameMs * 1000);
            ASSERT_EQ(XUI_S_OK, mModule->RunFrame(kStoryTextFrameMs));
            ++frames;
        }
        const std::vector<gltest::Rgba> pixels = stagetest::DrawAndReadScreen(mScene);
        char name[64];
        std::snprintf(name, sizeof name, "StoryText_%02d.png", k);
        EXPECT_TRUE(stagetest::WriteScreenPng(mDir + "/" + name, pixels)) << name;
        const int page = k < 6 ? 0 : k < 12 ? 3 : 6;
        EXPECT_EQ(page, text->m_nFirstLine) << "word " << k;
        for (int j = 0; j < 14; ++j) {
            const bool onPage = words[size_t(j)]->m_nLine >= page && words[size_t(j)]->m_nLine < page + 3;
            EXPECT_EQ(onPage ? 1 : 0, XuiElementIsShown(XuiGetOuter(words[size_t(j)]->m_hObj)))
                << "word " << j << " at " << k;
            // Hidden words share their boxes with the page shown.
            if (!onPage)
                continue;
            const int red = RedInk(pixels, words[size_t(j)], origin.x, origin.y);
            if (j == k)
                EXPECT_GT(red, 10) << "word " << j << " at " << k;
            else
                EXPECT_EQ(0, red) << "word " << j << " at " << k;
        }
        if (k == 6) {
            // The page turned: line 3 is drawn where line 0 was.
            EXPECT_FLOAT_EQ(0.0f, Xui::XuiElementFromHandle(words[6]->m_hObj)->m_Position.y);
        }
    }
    EXPECT_EQ(1, text->m_bPlaying);
    while (int(sys::getTimeMS() - start) <= 7000 + kStoryTextFrameMs) {
        Quorvel::Selk::Host::AdvanceClock(kStoryTextFrameMs * 1000);
        mModule->RunFrame(kStoryTextFrameMs);
    }
    EXPECT_EQ(0, text->m_bPlaying);
    EXPECT_GT(frames, 300);
}

}  // namespace
