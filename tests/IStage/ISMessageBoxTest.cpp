// The stage's message boxes and the popup root on a running stage: the boxes
// open from the visuals of the test skin on the popup page (the root of layer
// 4), their UI cues play from a cue package of test tones, and the frames run
// the stage module, the sequencer and the sound system on the virtual clock.
#include "IStage/ISMessageBox.h"

#include <gtest/gtest.h>
#include <sigc++/connection.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "CueRecorder.h"
#include "GEBase/TestFiles.h"
#include "IStage/ISCastTo.h"
#include "IStage/ISCore.h"
#include "IStage/ISRewardPage.h"
#include "IStage/ISRootPopupScene.h"
#include "IStage/ISSndSequencer.h"
#include "RunningStageTestSupport.h"
#include "SequencerTestSupport.h"
#include "Selk/HostControl.h"
#include "Tomora/QzEngine.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Class/XuiMessageBoxClass.h"
#include "xui/Class/XuiVisualClass.h"
#include "xui/Core/XuiMessage.h"
#include "xui/Core/XuiObject.h"

namespace {

using IStage::ISMessageBox;

const int kMessageBoxFail = static_cast<int>(XUI_E_FAIL);
const char kAppears[] = "UI_HUD_PopUp_Appears";
const char kRedX[] = "UI_HUD_Icon_RedX_RedX";

// A box's way in (frames 0-12) and, unless left out, its way out (20-32).
std::string Transitions(bool wayOut)
{
    return std::string(R"(<Timelines><NamedFrames>
          <NamedFrame><Name>TransTo</Name><Time>0</Time></NamedFrame>
          <NamedFrame><Name>EndTransTo</Name><Time>12</Time><Command>stop</Command></NamedFrame>)") +
           (wayOut ? R"(<NamedFrame><Name>TransBackFrom</Name><Time>20</Time></NamedFrame>
          <NamedFrame><Name>EndTransBackFrom</Name><Time>32</Time><Command>stop</Command></NamedFrame>)"
                   : "") +
           R"(</NamedFrames>
        <Timeline><Id>Body</Id><TimelineProp>Position</TimelineProp>
          <KeyFrame><Time>0</Time><Prop>0,-60,0</Prop></KeyFrame>
          <KeyFrame><Time>12</Time><Prop>0,0,0</Prop></KeyFrame>
        </Timeline></Timelines>)";
}

std::string Button(const char* id)
{
    return std::string("<XuiButton><Properties><Id>") + id +
           "</Id><Width>40</Width><Height>20</Height></Properties></XuiButton>";
}

// A visual holding one stage box with these children.
std::string BoxVisual(const char* id, const std::string& children, bool wayOut = true)
{
    return std::string("<XuiVisual><Properties><Id>") + id + "</Id></Properties><ISMessageBox><Properties><Id>" + id +
           "</Id><Width>200</Width><Height>100</Height></Properties>" +
           "<XuiGroup><Properties><Id>Body</Id><Width>200</Width><Height>100</Height></Properties>" + children +
           "</XuiGroup>" + Transitions(wayOut) + "</ISMessageBox></XuiVisual>\n";
}

std::string MessageBoxSkin()
{
    return std::string("<?xml version=\"1.0\"?>\n<XuiCanvas>\n") +
           "<XuiVisual><Properties><Id>XuiButton</Id><Width>40</Width><Height>20</Height></Properties>"
           "</XuiVisual>\n" +
           // Pictures of a dictionary word, one wide and one tall.
           "<XuiVisual><Properties><Id>Wide</Id><Width>200</Width><Height>50</Height></Properties></XuiVisual>\n"
           "<XuiVisual><Properties><Id>Tall</Id><Width>50</Width><Height>200</Height></Properties></XuiVisual>\n" +
           BoxVisual("Notice", "") + BoxVisual("NoticeWithoutWayOut", "", false) +
           BoxVisual("ISMessageBox_YesNo", Button("Button0") + Button("Button1")) +
           BoxVisual("Choice", Button("Button0") + Button("Button1")) +
           BoxVisual("VisualDictionary",
                     "<XuiControl><Properties><Id>Animation</Id><Width>100</Width><Height>100</Height>"
                     "</Properties></XuiControl>" +
                         Button("Replay") + Button("Button0")) +
           "<XuiVisual><Properties><Id>Empty</Id></Properties></XuiVisual>\n"
           "<XuiVisual><Properties><Id>Twice</Id></Properties>"
           "<ISMessageBox><Properties><Id>First</Id></Properties></ISMessageBox>"
           "<ISMessageBox><Properties><Id>Second</Id></Properties></ISMessageBox></XuiVisual>\n"
           "</XuiCanvas>\n";
}

const char kMessageBoxCues[] = R"(<?xml version="1.0"?>
<SoundCues>
  <SoundCue SoundCueName="UI_HUD_PopUp_Appears" SequenceName="UI_HUD_PopUp_Appears">
    <SoundNode FilePath="tone16m.wav" Volume="80"/>
  </SoundCue>
  <SoundCue SoundCueName="UI_HUD_Icon_RedX_RedX" SequenceName="UI_HUD_Icon_RedX_RedX">
    <SoundNode FilePath="tone16m.wav" Volume="80"/>
  </SoundCue>
</SoundCues>
)";

// The messages of interest that reached one object.
std::vector<uint32_t> g_messages;
_XUIOBJ* g_watched = nullptr;
std::vector<std::string> g_destroyed;

XUIRESULT Watch(_XUIOBJ* hObj, XUIMessage* message)
{
    if (message->dwMessage == XM_DESTROY)
        g_destroyed.push_back(Xui::XuiObjectId(hObj));
    if (hObj == g_watched)
        g_messages.push_back(message->dwMessage);
    return XUI_S_OK;
}

class MessageBoxStage : public stagetest::ISCoreStage {
protected:
    const char* Group() const override { return "MessageBoxStage"; }
    void PrepareFolder() override
    {
        std::ofstream("Data/UI/Skin.xui") << MessageBoxSkin();
        std::ofstream("UICues.xml") << kMessageBoxCues;
    }

    void SetUp() override
    {
        stagetest::ISCoreStage::SetUp();
        seqtest::startSound();
        for (IStage::ISSequencer::MapNameToCue*& package : IStage::ISSequencer::s_NameToSoundCue)
            package = new IStage::ISSequencer::MapNameToCue();
        ISSnd_BindSequenceStopEvent(ISSeqStopDelegate());
        ASSERT_EQ(0, IStage::ISSequencer::Load(seqtest::toneFolder(), mDir + "/UICues.xml", 1,
                                               *IStage::ISSequencer::s_NameToSoundCue[1]));
        g_messages.clear();
        g_destroyed.clear();
        g_watched = nullptr;
        XuiSetMessageFilter(&Watch);
        mPage = ISCore_GetPopupPage();
        ASSERT_NE(nullptr, mPage);
    }

    void TearDown() override
    {
        XuiSetMessageFilter(nullptr);
        IStage::ISRootPopupScene::sRewardCheck = ISUI_CheckRewardPagePopupEvent;
        stagetest::ISCoreStage::TearDown();
        seqtest::stopSequencerAndSound();
    }

    // One stage frame: the module (timelines, timers), the sequencer and the
    // sound system.
    void Frame(int ms = 16)
    {
        Quorvel::Selk::Host::AdvanceClock(uint64_t(ms) * 1000);
        ISCore_GetModule()->RunFrame(ms);
        ISSnd_RunSequencer(ms);
        GESound::sndUpdate(float(ms));
        mCues.Listen();
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            Frame();
    }

    // The box shown last on the popup page, or null.
    _XUIOBJ* TopBox() const
    {
        _XUIOBJ* box = ISCore_GetCurrentPopupPageEx(IStage::NavID_PopUp, nullptr);
        return box ? XuiGetOuter(box) : nullptr;
    }

    // A press of the box's element reported to the box, as a button reports
    // it.
    void Press(_XUIOBJ* box, const char* id)
    {
        _XUIOBJ* source = Xui::XuiFindChildAll(box, id, nullptr);
        ASSERT_NE(nullptr, source) << id;
        XUINotify notify = {XN_PRESS, source, 0, nullptr};
        XuiSendMessageData(box, XM_NOTIFY, &notify, sizeof(notify));
        mCues.Listen();
    }

    XUIRESULT Show(const char* visual, int type)
    {
        XUIRESULT hr = XUI_E_FAIL;
        if (type == IStage::ISMB_General) {
            hr = IStage::ISShowMessageBoxGP(visual, mPage, 0);
        } else if (type == IStage::ISMB_YesNo) {
            IStage::ISMBYesNo values;
            values.mValue1 = 5;
            values.mValue2 = 6;
            hr = IStage::ISShowMessageBoxYesNo(visual, mPage, 0, &values);
        }
        mCues.Listen();
        return hr;
    }

    static Xui::XuiMessageBox* Framework(_XUIOBJ* box) { return Xui::XuiMessageBoxFromHandle(box); }

    _XUIOBJ* mPage = nullptr;
    stagetest::CueRecorder mCues;
};

// A box without buttons leaves by itself once it has arrived: it plays its
// way out and is destroyed once; without a way out it goes at once. Either
// way its id names nothing afterwards.
TEST_F(MessageBoxStage, AButtonlessBoxClosesAfterArrivingAndIsDestroyedOnce)
{
    for (const char* visual : {"Notice", "NoticeWithoutWayOut"}) {
        SCOPED_TRACE(visual);
        g_destroyed.clear();
        ASSERT_EQ(XUI_S_OK, Show(visual, IStage::ISMB_General));
        _XUIOBJ* box = TopBox();
        ASSERT_NE(nullptr, box);
        const int id = IStage::ISGetCurrentMessageBoxInstanceId();
        EXPECT_GE(id, 0);
        EXPECT_EQ(box, IStage::ISGetMessageBoxHandleFromId(id));
        EXPECT_EQ(Xui::XUI_MSGBOX_OPENING, Framework(box)->m_nState);
        int frames = 0;
        while (TopBox() && frames < 200) {
            Frame();
            ++frames;
        }
        EXPECT_EQ(nullptr, TopBox());
        Frames(3);
        EXPECT_EQ(1, std::count(g_destroyed.begin(), g_destroyed.end(), std::string(visual)));
        EXPECT_EQ(nullptr, IStage::ISGetMessageBoxHandleFromId(id));
        // The box opened last keeps its id after it has gone.
        EXPECT_EQ(id, IStage::ISGetCurrentMessageBoxInstanceId());
    }
    EXPECT_EQ(2, mCues.Count(kAppears));
    EXPECT_EQ(0, mCues.Count(kRedX));
}

// Presses while the box comes in do nothing; the first press after it counts,
// and the yes/no box closes without the button sound. The popup root learns
// which box returned.
TEST_F(MessageBoxStage, PressesWhileOpeningAreIgnoredAndYesNoNeverPlaysTheButtonSound)
{
    ASSERT_EQ(XUI_S_OK, Show("ISMessageBox_YesNo", IStage::ISMB_YesNo));
    _XUIOBJ* box = TopBox();
    ASSERT_NE(nullptr, box);
    ISMessageBox* stage = IStage::ISCastTo<ISMessageBox>(box);
    ASSERT_NE(nullptr, stage);
    EXPECT_EQ(IStage::ISMB_YesNo, stage->m_nPopupType);
    EXPECT_EQ(5, stage->m_YesNo.mValue1);
    EXPECT_EQ(6, stage->m_YesNo.mValue2);

    g_watched = mPage;
    Press(box, "Button1");
    Frames(2);
    Press(box, "Button1");
    EXPECT_EQ(box, TopBox());
    EXPECT_EQ(Xui::XUI_MSGBOX_OPENING, Framework(box)->m_nState);
    EXPECT_EQ(0, std::count(g_messages.begin(), g_messages.end(), uint32_t(XM_MSG_RETURN)));

    Frames(20);
    ASSERT_EQ(Xui::XUI_MSGBOX_IDLE, Framework(box)->m_nState);
    testing::internal::CaptureStdout();
    Press(box, "Button1");
    const std::string out = testing::internal::GetCapturedStdout();
    // The root found the box: no complaint about a missing sender.
    EXPECT_EQ(std::string::npos, out.find("no sender handle found")) << out;
    EXPECT_EQ(1, std::count(g_messages.begin(), g_messages.end(), uint32_t(XM_MSG_RETURN)));
    EXPECT_EQ(1, Framework(box)->m_nResult);
    EXPECT_EQ(Xui::XUI_MSGBOX_CLOSING, Framework(box)->m_nState);
    Frames(30);
    EXPECT_EQ(nullptr, TopBox());
    EXPECT_EQ(1, mCues.Count(kAppears));
    EXPECT_EQ(0, mCues.Count(kRedX));
}

// Every other kind of box plays the button sound for a "Button" press.
TEST_F(MessageBoxStage, AGeneralBoxPlaysTheButtonSound)
{
    ASSERT_EQ(XUI_S_OK, Show("Choice", IStage::ISMB_General));
    _XUIOBJ* box = TopBox();
    Frames(20);
    Press(box, "Button0");
    EXPECT_EQ(1, mCues.Count(kRedX));
    EXPECT_EQ(0, Framework(box)->m_nResult);
    Frames(30);
    EXPECT_EQ(nullptr, TopBox());
}

// The dictionary box: "Replay" replays the word and keeps the box; a button
// makes the engine's interacting state pending, sounds and closes the box;
// the popup root then resumes the book, which the box paused.
TEST_F(MessageBoxStage, VisualDictionaryReplayButtonAndResume)
{
    Tomora::QzEngine& engine = Tomora::QzEngine::instance();
    std::vector<const IStage::ISMBVisualDictionary*> signals;
    sigc::connection connection = engine.mSigVisualDictionary.connect(
        [&](const IStage::ISMBVisualDictionary* entry) { signals.push_back(entry); });

    g_watched = XuiGetOuter(ISCore_CurrentScene(IStage::NavID_Book));
    ASSERT_NE(nullptr, g_watched);
    IStage::ISMBVisualDictionary entry;
    entry.mWord = "Wide";
    entry.mText = "apple";
    entry.mDescription = "A round fruit.";
    ASSERT_EQ(XUI_S_OK, IStage::ISShowVisualDictionary("VisualDictionary", mPage, &entry));
    mCues.Listen();
    _XUIOBJ* box = TopBox();
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(std::vector<uint32_t>{XM_TIMELINE_PAUSE}, g_messages);
    EXPECT_EQ("A round fruit.", Framework(box)->m_Text);
    EXPECT_EQ("VisualDictionary", Framework(box)->m_Title);

    Frames(20);
    Press(box, "Replay");
    ASSERT_EQ(1u, signals.size());
    EXPECT_EQ(nullptr, signals.front());
    EXPECT_EQ(Xui::XUI_MSGBOX_IDLE, Framework(box)->m_nState);
    EXPECT_EQ(0, mCues.Count(kRedX));

    Press(box, "Button0");
    EXPECT_EQ(1, mCues.Count(kRedX));
    EXPECT_EQ(Xui::XUI_MSGBOX_CLOSING, Framework(box)->m_nState);
    EXPECT_EQ((std::vector<uint32_t>{XM_TIMELINE_PAUSE, XM_TIMELINE_RESUME}), g_messages);
    engine.step(0);
    EXPECT_EQ(Tomora::ESS_Interacting, engine.getCurrentStateId());
    engine.switchTo(Tomora::ESS_Dummy);
    engine.step(0);
    connection.disconnect();
    EXPECT_EQ(1, mCues.Count(kAppears));
}

// The word's picture fills the "Animation" control along its longer side and
// is centred along the other.
TEST_F(MessageBoxStage, TheDictionaryPictureIsFittedIntoItsControl)
{
    struct Case {
        const char* visual;
        float scale, x, y;
    };
    const Case cases[] = {{"Wide", 0.5f, 0.0f, 37.5f}, {"Tall", 0.5f, 37.5f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.visual);
        IStage::ISMBVisualDictionary entry;
        entry.mWord = c.visual;
        ASSERT_EQ(XUI_S_OK, IStage::ISShowVisualDictionary("VisualDictionary", mPage, &entry));
        _XUIOBJ* box = TopBox();
        _XUIOBJ* picture = nullptr;
        ASSERT_EQ(XUI_S_OK, XuiControlGetVisual(Xui::XuiFindChildAll(box, "Animation", nullptr), &picture));
        ASSERT_NE(nullptr, picture);
        XUIVector scale = {}, position = {};
        XuiElementGetScale(picture, &scale);
        XuiElementGetPosition(picture, &position);
        EXPECT_FLOAT_EQ(c.scale, scale.x);
        EXPECT_FLOAT_EQ(c.scale, scale.y);
        EXPECT_FLOAT_EQ(c.x, position.x);
        EXPECT_FLOAT_EQ(c.y, position.y);
        EXPECT_EQ(XUI_S_OK, Xui::XuiMessageBox_Close(box));
        Frames(40);
    }
}

// A missing parent or visual, or a visual without a child, leaves no box; a
// visual of two boxes shows its first with a line that says so.
TEST_F(MessageBoxStage, BadVisualsLeaveNoBox)
{
    EXPECT_EQ(kMessageBoxFail, IStage::ISShowMessageBoxGP("Missing", mPage, 0));
    EXPECT_EQ(kMessageBoxFail, IStage::ISShowMessageBoxGP("Notice", nullptr, 0));
    EXPECT_EQ(kMessageBoxFail, IStage::ISShowMessageBoxGP("Empty", mPage, 0));
    EXPECT_EQ(kMessageBoxFail, IStage::ISShowMessageBox(nullptr, nullptr));
    EXPECT_EQ(nullptr, TopBox());
    EXPECT_EQ(-1, IStage::ISGetCurrentMessageBoxInstanceId());

    testing::internal::CaptureStdout();
    IStage::ISShowMessageBoxGP("Twice", mPage, 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, out.find("More than one children in messagebox visual.\n")) << out;
    ASSERT_NE(nullptr, TopBox());
    EXPECT_STREQ("First", Xui::XuiObjectId(TopBox()));
}

// The user timers: timer 2 runs the badge check only once its clock has run
// a second and nothing loads; the clock restarts either way. Other indexes
// are ignored.
TEST_F(MessageBoxStage, TimerTwoChecksTheBadgesAfterASecondWhenNothingLoads)
{
    static int checks = 0;
    checks = 0;
    IStage::ISRootPopupScene::sRewardCheck = [] { ++checks; };
    for (int bad : {-1, 3, 100}) {
        ISUI_SetUserTimerUICheck(bad);
        ISUI_KillUserTimerUICheck(bad);
        ISUI_UserTimerUICheck(bad);
    }
    Frames(5);
    ISUI_SetUserTimerUICheck(2);
    EXPECT_EQ(ISCore_GetFrameTotalTime(), IStage::GTimerTickStart[2]);
    Frames(50);   // 800 ms: no tick yet
    EXPECT_EQ(0, checks);
    Frames(20);   // past the first second
    EXPECT_EQ(1, checks);

    ISCore_AsyncLoadingAddCount();
    Frames(64);
    EXPECT_EQ(1, checks);
    // The tick restarted the clock although nothing was shown.
    EXPECT_GT(IStage::GTimerTickStart[2], 0);
    EXPECT_EQ(IStage::GTimerTickCount[2], IStage::GTimerTickStart[2]);
    ISCore_AsyncLoadingReleaseCount();
    Frames(64);
    EXPECT_EQ(2, checks);

    ISUI_KillUserTimerUICheck(2);
    Frames(130);
    EXPECT_EQ(2, checks);
}

// A return without a box it can place is reported and refused.
TEST_F(MessageBoxStage, AReturnWithoutItsBoxIsRefused)
{
    XUIMessageMessageBoxReturn answer = {0, nullptr};
    testing::internal::CaptureStdout();
    const XUIRESULT hr = XuiSendMessageData(XuiGetOuter(mPage), XM_MSG_RETURN, &answer, sizeof(answer));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(static_cast<XUIRESULT>(0x8000FFFFu), hr);
    EXPECT_NE(std::string::npos, out.find("ISRootPopupScene::OnMsgReturn no sender handle found!")) << out;
}

// An empty popup root lets touches through to the layers beneath.
TEST_F(MessageBoxStage, AnEmptyPopupRootIsNeverHit)
{
    for (unsigned layer : {IStage::NavID_PopUp_Aux, IStage::NavID_PopUp, IStage::NavID_PopUpEx}) {
        _XUIOBJ* root = ISCore_CurrentScene(layer);
        ASSERT_NE(nullptr, root);
        XUIMessageHittest hit = {240, 136, 1};
        XuiSendMessageData(XuiGetOuter(root), XM_HITTEST, &hit, sizeof(hit));
        EXPECT_EQ(0, hit.bHit) << layer;
    }
    // With a box the root is hit where the box is.
    ASSERT_EQ(XUI_S_OK, Show("Choice", IStage::ISMB_General));
    Frames(20);
    XUIMessageHittest hit = {20, 20, 0};
    XuiSendMessageData(XuiGetOuter(mPage), XM_HITTEST, &hit, sizeof(hit));
    EXPECT_EQ(1, hit.bHit);
}

}  // namespace
