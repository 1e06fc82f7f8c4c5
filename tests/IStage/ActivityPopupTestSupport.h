// The stage of the activity popups' tests: the sound system and the
// sequencer running on the virtual clock with the fixture's cues as package
// 4, the book engine in its dummy state, the fixture's "Page.xui" on the
// book layer. A popup is opened as its activity state opens it: a
// curriculum written for the case, loaded on its first question, with the
// fixture's skin (edited for the case) beside it.
#pragma once
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "DataBase/Curriculum/CurriculaFactory.h"
#include "GEBase/Rflx.h"
#include "GERender/GLTestSupport.h"
#include "IStage/ISCore.h"
#include "IStage/ISDialog.h"
#include "IStage/ISObjectCast.h"
#include "IStage/ISSndSequencer.h"
#include "RunningStageTestSupport.h"
#include "SequencerTestSupport.h"
#include "Tomora/QzEngine.h"
#include "xui/Class/XuiElementClass.h"

namespace stagetest {

// The level 1 header of a curriculum written for a case; empty parts are
// left out.
struct LevelHeader {
    std::vector<const char*> learning = {"Learn1", "Learn2"};
    std::vector<const char*> intro = {"Intro1"};
    const char* outro = "Outro";
    const char* music = "Music";
};

// A one-level, one-round curriculum: the header, then the questions' text.
inline std::string LevelCurriculumText(const LevelHeader& header, const std::string& questions)
{
    std::string text = "<Activity><Level Level=\"1\"><Intro>";
    for (const char* name : header.learning)
        text += std::string("<Learning>") + name + "</Learning>";
    for (const char* name : header.intro)
        text += std::string("<Sequence>") + name + "</Sequence>";
    text += "</Intro><Outro>";
    if (*header.outro)
        text += std::string("<Sequence>") + header.outro + "</Sequence>";
    text += "</Outro>";
    if (*header.music)
        text += std::string("<Music>") + header.music + "</Music>";
    return text + "<RoundList><Round Round=\"0\"><QuestionList>" + questions +
           "</QuestionList></Round></RoundList></Level></Activity>";
}

class ActivityPopupStage : public ISCoreStage {
protected:
    // How an activity state shows its popup (ISUI_ShowDragAndDrop, ...).
    typedef int (*ShowActivity)(const char* visual, _XUIOBJ* parent, void* data, unsigned size, const char* skinPath,
                                char* outPrefix);

    std::string BookSection() const override { return CuePackage(4, "cues.xml"); }

    void SetUp() override
    {
        gltest::makeCurrent();
        ISCoreStage::SetUp();
        seqtest::startSound();
        ASSERT_EQ(rflx::ec_ok, rflx::initialize());
        Engine().setBookName(ISCore_GetBookName());
        ASSERT_EQ(0, ISSnd_InitSequencer());
        Engine().switchTo(Tomora::ESS_Dummy);
        Engine().step(0);
        mPage = Show(IStage::NavID_Book, "Page.xui");
        ASSERT_NE(mPage, nullptr);
    }

    void TearDown() override
    {
        ISCore_ClearPopupPages(IStage::NavID_PopUp_Aux, nullptr);
        Frames(5);
        Engine().switchTo(Tomora::ESS_Dummy);
        Engine().step(0);
        seqtest::stopSequencerAndSound();
        ISCoreStage::TearDown();
    }

    static Tomora::QzEngine& Engine() { return Tomora::QzEngine::instance(); }

    // Writes the curriculum as "Curriculum.xml" in a folder of its own with
    // the fixture's skin beside it under skinName (skinEdit: its first text
    // replaced by the second), loads it as the activity type on the file's
    // first question and shows the popup; null when it is not there.
    template <class Popup>
    Popup* OpenActivity(const char* type, const std::string& curriculum, const std::string& skinName,
                        ShowActivity show, const char* visual, const std::pair<std::string, std::string>& skinEdit)
    {
        const std::string folder = mDir + "/Act" + std::to_string(++mFiles);
        EXPECT_EQ(0, system(("mkdir -p '" + folder + "'").c_str()));
        std::ifstream in(mDir + "/" + skinName);
        std::string skin((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!skinEdit.first.empty()) {
            const size_t at = skin.find(skinEdit.first);
            EXPECT_NE(at, std::string::npos) << skinEdit.first;
            if (at != std::string::npos)
                skin.replace(at, skinEdit.first.size(), skinEdit.second);
        }
        std::ofstream(folder + "/" + skinName) << skin;
        const std::string path = folder + "/Curriculum.xml";
        std::ofstream(path) << curriculum;
        mCurriculum.reset(CurriculaFactory::Create(type, path.c_str()));
        EXPECT_TRUE(mCurriculum && mCurriculum->Load(path));
        mCurriculum->SetLevelRound(Tomora::ELI_Level1, 0, true);
        // The round comes shuffled: the popup starts on the first question
        // of the file.
        while (mCurriculum->mCurQuestionList && (*mCurriculum->mCurQuestionList)[mCurriculum->mCurQuestion]->mId != 0)
            ++mCurriculum->mCurQuestion;
        mRaw = mCurriculum.get();
        _XUIOBJ* layer = ISCore_CurrentScene(IStage::NavID_PopUp_Aux);
        EXPECT_NE(layer, nullptr);
        char prefix[kISVisualPrefixSize] = {};
        EXPECT_GE(show(visual, layer, &mRaw, sizeof(mRaw), path.c_str(), prefix), 0);
        _XUIOBJ* box = layer ? Xui::XuiFindChild(layer, visual, Popup::s_hClass) : nullptr;
        return IStage::ISObjectCast<Popup>(box);
    }

    void Close()
    {
        ISCore_ClearPopupPages(IStage::NavID_PopUp_Aux, nullptr);
        Frames(5);
    }

    static void Frame() { seqtest::stageFrame(50); }

    static void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            Frame();
    }

    // Runs frames until the popup is in the state; false when it never is.
    template <class Popup>
    static bool Until(Popup* box, typename Popup::State state, int frames = 200)
    {
        for (int i = 0; i < frames && box->GetCurrentState() != state; ++i)
            Frame();
        return box->GetCurrentState() == state;
    }

    _XUIOBJ* mPage = nullptr;
    std::unique_ptr<CurriculaBase> mCurriculum;
    CurriculaBase* mRaw = nullptr;
    int mFiles = 0;
};

}  // namespace stagetest
