// The I-can-read page on a running stage: its letter strip (sliding bounds,
// snapping, the first selection, presses beside the buttons), the word
// buttons of a letter with their places, colours and the letter's look, the
// old buttons' delayed end, word presses and their sounds, the debug dialog;
// and the cheat settings page that switches the debug flag and the level.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <fstream>
#include <string>
#include <vector>

#include "CueRecorder.h"
#include "DataBase/ICRWordBase.h"
#include "GEBase/sys.h"
#include "IStage/ISAchievement.h"
#include "IStage/ISActiveText.h"
#include "IStage/ISCastTo.h"
#include "IStage/ISCheatSetting.h"
#include "IStage/ISCore.h"
#include "IStage/ISGlideControl.h"
#include "IStage/ISICanRead.h"
#include "IStage/ISMediaText.h"
#include "IStage/ISPhysicsControl.h"
#include "IStage/ISPhysicsScene.h"
#include "IStage/ISSndSequencer.h"
#include "RunningStageTestSupport.h"
#include "SequencerTestSupport.h"
#include "Selk/HostControl.h"
#include "Tomora/QzEngine.h"
#include "UserProfile/PlayerProfile.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Core/XuiMessage.h"
#include "xui/Core/XuiTimeline.h"

namespace {

using namespace Xui;
using IStage::ISGlideControl;
using IStage::ISICanRead;
using stagetest::Prop;

// Start frames of the test visuals' ranges.
const int kNormal = 0, kFocus = 10, kKillFocus = 20, kGray = 30, kBlack = 40, kImprove = 50, kComplete = 60,
          kSelect = 70, kKillSelect = 80;

// Builds the XML of one visual with a named frame pair for each look. The tests tell looks apart
// by start frame alone, so every range needs a start of its own and the drawn content can stay the
// same throughout.
std::string Visual(const std::string& id, int w, int h)
{
    std::string v = "<XuiVisual><Properties><Id>" + id + "</Id><Width>" + std::to_string(w) + "</Width><Height>" +
                    std::to_string(h) + "</Height></Properties><XuiGroup><Properties><Id>Face</Id></Properties>"
                    "</XuiGroup><Timelines><NamedFrames>";
    // The names are the range names the controls ask for, so a look missing here could not be told
    // from one never played. Starts lie ten frames apart and a range is one frame long: "Focus"
    // runs from 10 to "EndFocus" at 11, well short of "KillFocus" at 20.
    const std::pair<const char*, int> ranges[] = {{"Normal", kNormal},   {"Focus", kFocus},
                                                  {"KillFocus", kKillFocus}, {"Gray", kGray},
                                                  {"Black", kBlack},     {"Improve", kImprove},
                                                  {"Complete", kComplete}, {"Select", kSelect},
                                                  {"KillSelect", kKillSelect}};
    // The end frame carries a stop command, so a started range halts there instead of running on
    // into the next look.
    for (const auto& r : ranges)
        v += std::string("<NamedFrame><Name>") + r.first + "</Name><Time>" + std::to_string(r.second) +
             "</Time></NamedFrame><NamedFrame><Name>End" + r.first + "</Name><Time>" + std::to_string(r.second + 1) +
             "</Time><Command>stop</Command></NamedFrame>";
    // The opacity keys hold 1 from frame 0 to 100, which spans the last range's end at 81. The
    // timeline thus has something to animate without any look changing the picture.
    return v + "</NamedFrames><Timeline><Id>Face</Id><TimelineProp>Opacity</TimelineProp>"
               "<KeyFrame><Time>0</Time><Prop>1</Prop></KeyFrame><KeyFrame><Time>100</Time><Prop>1</Prop></KeyFrame>"
               "</Timeline></Timelines></XuiVisual>\n";
}

// Collects the visuals the pages refer to. Letter visuals exist just for the letters the tests
// choose, so a test that picks another letter has to add its "letter_" visual here. The sizes
// matter too: the places expected of strip and word buttons follow from 20 by 25 and 100 by 25.
std::string Skin()
{
    std::string s = "<?xml version=\"1.0\"?>\n<XuiCanvas>\n" + Visual("XuiButton", 40, 20) +
                    Visual("GrideButton", 20, 25) + Visual("ICanReadButton", 100, 25) + Visual("Plain", 40, 20);
    for (const char* letter : {"a", "c", "s", "z"})
        s += Visual(std::string("letter_") + letter, 60, 60);
    return s + "</XuiCanvas>\n";
}

// Writes one control element. The extra text goes unescaped inside Properties, so it must be
// complete property elements such as a Visual.
std::string Control(const char* cls, const char* id, const char* position, int w, int h, const char* extra = "")
{
    return std::string("<") + cls + "><Properties><Id>" + id + "</Id><Position>" + position +
           "</Position><Width>" + std::to_string(w) + "</Width><Height>" + std::to_string(h) + "</Height>" + extra +
           "</Properties></" + cls + ">";
}

// Wraps the children in a single 480 by 272 scene. ClassOverride names the page class under test,
// which is how the same helper serves both the reading page and the cheat page.
std::string Page(const std::string& id, const std::string& cls, const std::string& children)
{
    return "<?xml version=\"1.0\"?>\n<XuiCanvas><XuiScene><Properties><Id>" + id + "</Id><ClassOverride>" + cls +
           "</ClassOverride><Width>480</Width><Height>272</Height></Properties>" + children +
           "</XuiScene></XuiCanvas>\n";
}

// The strip's viewport starts at x 40 and is 200 wide: 26 letters of 20
// pixels slide up to 320 pixels to the left.
std::string ICanReadPage()
{
    // "Story" is a text outside the word buttons; the dialog test needs it to press a word that
    // does not belong to the chosen letter. The container is 204 wide, room for two columns of
    // 102.
    return Page("ICanRead", "ISICanRead",
                Control("XuiButton", "LeftArrow", "10,20,0", 20, 25) +
                    Control("XuiButton", "RightArrow", "450,20,0", 20, 25) +
                    Control("XuiButton", "LetterAnimControl", "300,100,0", 60, 60, "<Visual>letter_a</Visual>") +
                    Control("ISCullControl", "GlideControl", "40,20,0", 200, 45, "<ClipChildren>true</ClipChildren>") +
                    Control("XuiControl", "ButtonContainer", "40,100,0", 204, 150) +
                    Control("XuiButton", "pop_up_6", "400,200,0", 40, 40) +
                    Control("ISMediaText", "Story", "250,200,0", 100, 25, "<Visual>ICanReadButton</Visual>") +
                    "<XuiGroup><Properties><Id>Debug</Id></Properties>" +
                    Control("XuiControl", "bg", "0,0,0", 480, 272) +
                    Control("XuiText", "Test_text", "200,10,0", 80, 20) +
                    Control("XuiButton", "Test_locked", "200,40,0", 40, 20, "<Visual>Plain</Visual>") +
                    Control("XuiButton", "Test_unlocked", "250,40,0", 40, 20, "<Visual>Plain</Visual>") +
                    Control("XuiButton", "Test_lockedAll", "300,40,0", 40, 20) +
                    Control("XuiButton", "Test_unlockedAll", "350,40,0", 40, 20) + "</XuiGroup>");
}

std::string CheatPage(bool withClosed)
{
    std::string buttons = Control("XuiButton", "open", "10,10,0", 40, 20);
    // Leaving the button out gives a page on which the cheat scene finds no "closed" child.
    if (withClosed)
        buttons += Control("XuiButton", "closed", "60,10,0", 40, 20);
    return Page("Cheats", "ISCheatSetting",
                buttons + Control("XuiButton", "one", "10,50,0", 40, 20) +
                    Control("XuiButton", "two", "60,50,0", 40, 20) + Control("XuiButton", "three", "110,50,0", 40, 20));
}

// Of the six test words just "cat" and "cup" have cues here, beside the selector sound. A test
// that expects another word to sound must add its cue first.
const char kCues[] = R"(<?xml version="1.0"?>
<SoundCues>
  <SoundCue SoundCueName="ICR_Cat" SequenceName="ICR_Cat"><SoundNode FilePath="tone16m.wav" Volume="80"/></SoundCue>
  <SoundCue SoundCueName="ICR_Cup" SequenceName="ICR_Cup"><SoundNode FilePath="tone16m.wav" Volume="80"/></SoundCue>
  <SoundCue SoundCueName="ICR_Selector" SequenceName="ICR_Selector"><SoundNode FilePath="tone16m.wav" Volume="80"/></SoundCue>
</SoundCues>
)";

std::string ICanReadIntProp(const std::string& name, int value)
{
    return "<p name=\"" + name + "\" type=\"int\" value=\"" + std::to_string(value) + "\"/>";
}

// Runs the pages on a real stage with a virtual clock, real sequencer and a word base filled by
// hand. The word base, the debug flag and the cue packages are global, so SetUp puts them into a
// known state and TearDown empties the words and clears the flag.
class ICanReadPageTest : public stagetest::ISCoreStage {
protected:
    const char* Group() const override { return "ICanReadPage"; }
    void PrepareFolder() override
    {
        std::ofstream("Data/UI/Skin.xui") << Skin();
        std::ofstream("Data/UI/ICanRead.xui") << ICanReadPage();
        // The same page class with no children at all, for the paths where each lookup comes back
        // null.
        std::ofstream("Data/UI/Bare.xui") << Page("Bare", "ISICanRead", "");
        std::ofstream("Data/UI/Cheats.xui") << CheatPage(true);
        std::ofstream("Data/UI/CheatsNoClosed.xui") << CheatPage(false);
        std::ofstream("IcrCues.xml") << kCues;
    }
    // Achievement 1 counts I-can-read words: one earns it.
    std::string BookSection() const override
    {
        // Goal 1 means a single counted word earns achievement 1, so one press is enough to see
        // whether the page counted it.
        return "<node name=\"Achievements\" nodeType=\"childNode\"><g nodeType=\"nodeProperty\">" +
               ICanReadIntProp("AchievementCount", 1) + "</g><node name=\"1\" nodeType=\"childNode\">" +
               "<g nodeType=\"nodeProperty\">" + ICanReadIntProp("goal", 1) + ICanReadIntProp("type", 4) + "</g></node></node>";
    }

    void SetUp() override
    {
        stagetest::ISCoreStage::SetUp();
        *GetTitleArchiver()->data_of<ArchiveAchievement>() = ArchiveAchievement();
        seqtest::startSound();
        // The loop variable is a reference to the array's pointer, so each slot really receives
        // its own empty map. This has to come before Load, which writes into the map that slot 5
        // points to.
        for (IStage::ISSequencer::MapNameToCue*& package : IStage::ISSequencer::s_NameToSoundCue)
            package = new IStage::ISSequencer::MapNameToCue();
        // A default delegate takes away any handler for the end of a sequence.
        ISSnd_BindSequenceStopEvent(ISSeqStopDelegate());
        ASSERT_EQ(0, IStage::ISSequencer::Load(seqtest::toneFolder(), mDir + "/IcrCues.xml", 5,
                                               *IStage::ISSequencer::s_NameToSoundCue[5]));
        // The virtual clock goes on before the global timer starts, so the timer counts from the
        // clock that Frame() advances and delays do not depend on the machine's speed.
        Quorvel::Selk::Host::UseVirtualClock(true);
        sys::startGlobalTimer();
        // Five words of "c" (two unlocked later), one of "s", none of "z".
        for (const char* name : {"cat", "cup", "cow", "cap", "cob", "sun"}) {
            // The words stay in their initial locked state; the tests rely on this when they
            // expect every "c" word to be gray at first.
            ICRWord* word = new ICRWord();
            word->name = name;
            // Puts the first letter in upper case and appends the rest: "cat" gives 'C' and "at",
            // hence "ICR_Cat", the name used in the cue file.
            word->sequence = std::string("ICR_") + char(name[0] - 'a' + 'A') + (name + 1);
            // The key is the upper-case initial, so five entries share 'C'. The tests count on
            // these keeping the order of the list: "cat" is button 0 and "cup" button 1.
            gICRWordBase.mWords.emplace(char(name[0] - 'a' + 'A'), word);
        }
        gICRWordBase.mSelectorSound = "ICR_Selector";
        IStage::ICR_SetDebug(false);
    }

    void TearDown() override
    {
        // The map holds plain pointers to words made in SetUp, so they are deleted one by one
        // before the map is cleared.
        for (auto& entry : gICRWordBase.mWords)
            delete entry.second;
        gICRWordBase.mWords.clear();
        gICRWordBase.mSelectorSound.clear();
        IStage::ICR_SetDebug(false);
        stagetest::ISCoreStage::TearDown();
        seqtest::stopSequencerAndSound();
    }

    // Advances everything by one step: the clock (in microseconds, hence the factor 1000), then
    // the timer that reads it, then the stage, and after it the sequencer and the sound. With this
    // order a sound the stage asks for can start and be recorded within the same frame.
    void Frame(int ms = 16)
    {
        Quorvel::Selk::Host::AdvanceClock(uint64_t(ms) * 1000);
        sys::updateGlobalTimer();
        ISCore_GetModule()->RunFrame(ms);
        ISSnd_RunSequencer(ms);
        GESound::sndUpdate(float(ms));
        mCues.Listen();
    }
    // Rounds up to whole frames of 16 ms: 120 gives 8 frames or 128 ms, 900 gives 57 frames or 912
    // ms. Keep this in mind when setting a time close to a limit.
    void Frames(int ms)
    {
        for (int t = 0; t < ms; t += 16)
            Frame();
    }

    ISICanRead* ShowPage(const char* file = "ICanRead.xui")
    {
        // The check is an EXPECT because an ASSERT cannot be used in a function that returns a
        // value; callers assert the result themselves before using it.
        ISICanRead* page = IStage::ISCastTo<ISICanRead>(Show(IStage::NavID_Book, file));
        EXPECT_NE(nullptr, page);
        return page;
    }

    static _XUIOBJ* Child(_XUIOBJ* root, const char* id) { return XuiGetOuter(XuiFindChildAll(root, id, nullptr)); }

    // The start frame of the range the control's visual plays; -1 without one.
    static int Playing(_XUIOBJ* control)
    {
        _XUIOBJ* visual = nullptr;
        XUITimeline* timeline = nullptr;
        if (!control || XUI_FAILED(XuiControlGetVisual(control, &visual)) || !visual ||
            XUI_FAILED(XuiElementGetTimeline(visual, &timeline)) || !timeline)
            return -1;
        // The start frame is read rather than the current one, so the answer does not depend on
        // how far the range has run or whether it has stopped.
        return timeline->ctl.nStartFrame;
    }

    static float WorldX(_XUIOBJ* hObj)
    {
        // The full matrix is a stored value, so it is brought up to date before it is read;
        // otherwise a move made just before would not show. Row 3 holds the translation, and its
        // first entry is x.
        XuiElement* element = XuiElementFromHandle(hObj);
        element->UpdateXForm(nullptr, 0, nullptr);
        return element->m_FullXForm[3][0];
    }

    // Reads the element's own flag and does not look at its parents.
    static bool Shown(_XUIOBJ* hObj) { return XuiElementFromHandle(hObj)->m_bShowState != 0; }

    // A press notification from the element, as its button or word sends it.
    void Notify(ISICanRead* page, _XUIOBJ* source, uint32_t code)
    {
        // Sends the message straight to the scene, without mouse input or hit testing. Listening
        // at once lets a test count a cue without running a frame.
        XUINotify notify = {code, source, 0, nullptr};
        XuiSendMessageData(XuiGetOuter(page->m_hObj), XM_NOTIFY, &notify, sizeof(notify));
        mCues.Listen();
    }

    // The word control inside the page's word button i.
    static _XUIOBJ* Word(ISICanRead* page, size_t i)
    {
        // A wrong index throws from at() and fails the test; a button without words gives null.
        IStage::ISMediaText* button = page->mButtons.at(i);
        return button->m_Words.empty() ? nullptr : XuiGetOuter(button->m_Words.front()->m_hObj);
    }

    static void MouseDown(_XUIOBJ* target, float x, float y)
    {
        // The coordinates are the screen's, not the target's: on a strip at x 40, x 85 lies 45
        // pixels into it.
        XUIMessageMouse mouse = {};
        mouse.x = x;
        mouse.y = y;
        XuiSendMessageData(target, XM_MOUSE_DOWN, &mouse, sizeof(mouse));
    }

    stagetest::CueRecorder mCues;
};

// Walks through the strip's life in order: layout, joint, first selection by the timer, slides
// made by code, then presses. The steps share one strip, so each later part puts it back at x 40
// first.
TEST_F(ICanReadPageTest, TheStripSlidesWithinItsBoundsSelectsTheFirstLetterAndIgnoresPressesBesideItsButtons)
{
    ISICanRead* page = ShowPage();
    ASSERT_NE(nullptr, page);
    ISGlideControl* strip = IStage::ISCastTo<ISGlideControl>(page->mGlide);
    ASSERT_NE(nullptr, strip);
    ASSERT_EQ(26u, strip->mButtons.size());
    EXPECT_TRUE(IStage::getPhysicsConfig()->mouseTouch);
    _XUIOBJ* stripObj = page->mGlide;
    IStage::ISPhysicsControl* physics = strip->GetBaseObject();
    ASSERT_NE(nullptr, physics);
    ASSERT_NE(nullptr, physics->m_pBody);

    // Buttons 20 pixels apart at y 10; the strip as wide as set, as high as
    // its viewport.
    for (size_t i : {size_t(0), size_t(1), size_t(25)}) {
        XUIVector position = {};
        XuiElementGetPosition(XuiGetOuter(strip->mButtons[i]->m_hObj), &position);
        EXPECT_EQ(20.0f * float(i), position.x);
        EXPECT_EQ(10.0f, position.y);
    }
    // The strip is wider than its letters, which end at 26 * 20 = 520. The empty stretch from 520
    // to 1000 is what the press beside the buttons aims at.
    EXPECT_EQ(1000.0f, XuiElementFromHandle(stripObj)->m_Width);
    EXPECT_EQ(45.0f, XuiElementFromHandle(stripObj)->m_Height);
    // The joint lets it slide left by the letters' width less the viewport's.
    b2JointEdge* edge = physics->m_pBody->GetJointList();
    ASSERT_NE(nullptr, edge);
    b2PrismaticJoint* joint = static_cast<b2PrismaticJoint*>(edge->joint);
    // 520 pixels of letters less the viewport's 200 leave 320; at 100 pixels to a physics unit
    // that is 3.2, negative because the strip slides left.
    EXPECT_FLOAT_EQ(-3.2f, joint->GetLowerLimit());
    EXPECT_FLOAT_EQ(0.0f, joint->GetUpperLimit());

    // No letter before the timer's first tick; "a" after it, untouched,
    // with the strip's damping.
    EXPECT_EQ(0, page->mCurLetter);
    // Eight frames, 128 ms, are enough for the first tick.
    Frames(120);
    EXPECT_EQ('a', page->mCurLetter);
    EXPECT_EQ(kFocus, Playing(XuiGetOuter(strip->mButtons[0]->m_hObj)));
    EXPECT_FLOAT_EQ(3.0f, physics->m_pBody->GetLinearDamping());

    // Bounds of the code's slide, inclusive; a hair beyond moves nothing.
    struct Move {
        float from, dx;
        bool moves;
    };
    // From x 40 the allowed ends are 160 and -245. These are not the joint's limits, whose upper
    // end is 0; no frame runs inside the loop, so the joint has no step in which to act on the
    // strip.
    const Move moves[] = {{40.0f, 120.0f, true}, {40.0f, 120.01f, false}, {40.0f, -285.0f, true},
                          {40.0f, -285.01f, false}};
    for (const Move& m : moves) {
        physics->SetBox2dBodyPosition(m.from, 20.0f, 0.0f);
        strip->MoveButtonPosition(m.dx);
        EXPECT_FLOAT_EQ(m.moves ? m.from + m.dx : m.from, WorldX(stripObj)) << m.dx;
    }

    // A press inside the strip beside the buttons selects nothing and plays
    // no look.
    physics->SetBox2dBodyPosition(40.0f, 20.0f, 0.0f);
    // Clearing the letter makes a selection visible, since "a" is already chosen by now.
    page->mCurLetter = 0;
    const int before = Playing(XuiGetOuter(strip->mButtons[1]->m_hObj));
    // 700 pixels in is past the last letter at 520 but still within the strip's 1000, so the strip
    // gets the press and no button lies under it.
    MouseDown(stripObj, 40.0f + 700.0f, 40.0f);
    EXPECT_EQ(0, page->mCurLetter);
    EXPECT_EQ(before, Playing(XuiGetOuter(strip->mButtons[1]->m_hObj)));
    EXPECT_EQ(nullptr, strip->PickChild(tMath::tVector<float, 2>(40.0f + 700.0f, 40.0f)));
    // One on "c" selects it and gives it the focus look, the others the
    // lost-focus look.
    MouseDown(stripObj, 40.0f + 45.0f, 40.0f);
    // 45 pixels into the strip falls in the third button, which covers 40 to 60; index 2 is "c".
    EXPECT_EQ('c', page->mCurLetter);
    EXPECT_EQ(kFocus, Playing(XuiGetOuter(strip->mButtons[2]->m_hObj)));
    EXPECT_EQ(kKillFocus, Playing(XuiGetOuter(strip->mButtons[1]->m_hObj)));
}

// Snapping happens in a button's render, so the test places the strip, sets its speed and calls
// that render directly. No physics step comes between, which keeps the positions exact.
TEST_F(ICanReadPageTest, AButtonCutByTheViewportSnapsOnlyWhenTheStripRests)
{
    ISICanRead* page = ShowPage();
    ASSERT_NE(nullptr, page);
    ISGlideControl* strip = IStage::ISCastTo<ISGlideControl>(page->mGlide);
    ASSERT_NE(nullptr, strip);
    IStage::ISPhysicsControl* physics = strip->GetBaseObject();
    ASSERT_NE(nullptr, physics);
    IStage::ISGlideButton* first = strip->mButtons.at(0);
    // One step puts the strip where its body is, as every frame does.
    IStage::ISCastTo<IStage::ISPhysicsScene>(XuiGetOuter(page->m_hObj))->UpdateBox2dWorld();

    // The viewport's left edge is at x 40; the first button starts at the
    // strip's x.
    struct Case {
        const char* name;
        float hidden;   // pixels of the first button left of the viewport
        float speed;    // the strip's horizontal speed, pixels per second
        float expected; // the strip's x after the button's render
    };
    // The button is 20 wide. Cuts of 2 and 18 are left alone; between them half the width decides:
    // 10 hidden pulls the strip back to 40, 11 pushes the button out to 40 - 20 = 20. With 5
    // hidden, a speed of 0.5 still counts as rest, while 1 in either direction does not.
    const Case cases[] = {
        {"hidden by 2", 2.0f, 0.0f, 38.0f},
        {"hidden by width - 2", 18.0f, 0.0f, 22.0f},
        {"hidden by 10: in", 10.0f, 0.0f, 40.0f},
        {"hidden by 11: out", 11.0f, 0.0f, 20.0f},
        {"hidden by 5, slow", 5.0f, 0.5f, 40.0f},
        {"hidden by 5, moving", 5.0f, 1.0f, 35.0f},
        {"hidden by 5, moving left", 5.0f, -1.0f, 35.0f},
    };
    for (const Case& c : cases) {
        physics->SetBox2dBodyPosition(40.0f - c.hidden, 20.0f, 0.0f);
        // Set anew for each row, or the speed of the row before would carry over. Division by 100
        // turns pixels into physics units.
        physics->m_pBody->SetLinearVelocity(b2Vec2(c.speed / 100.0f, 0.0f));
        int32_t handled = 0;
        first->OnRender(nullptr, handled);
        EXPECT_FLOAT_EQ(c.expected, WorldX(page->mGlide)) << c.name;
    }

    // A finger on the strip holds it: nothing snaps until it lets go.
    physics->SetBox2dBodyPosition(35.0f, 20.0f, 0.0f);
    physics->m_pBody->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
    // The point is 500 pixels in but just 5 below the strip's top, above the buttons that start at
    // 10. It therefore grabs the strip without choosing a letter. The cut of 5 at rest would
    // otherwise snap to 40, as in the table.
    MouseDown(page->mGlide, 35.0f + 500.0f, 25.0f);
    ASSERT_TRUE(physics->IsDraging());
    int32_t handled = 0;
    first->OnRender(nullptr, handled);
    EXPECT_FLOAT_EQ(35.0f, WorldX(page->mGlide));
}

// The letter's look sums up its words: none unlocked plays Normal, some Improve, all Complete. The
// lock states are changed behind the page's back, so the letter is chosen again each time to
// rebuild the buttons and looks.
TEST_F(ICanReadPageTest, ALetterShowsItsWordsInTwoColumnsColouredByLockWithTheLetterLook)
{
    ISICanRead* page = ShowPage();
    ASSERT_NE(nullptr, page);
    _XUIOBJ* letter = page->mLetterAnimControl;
    ASSERT_NE(nullptr, letter);

    page->OnButtonNotify("c");
    ASSERT_EQ(5u, page->mButtons.size());
    // Steps are the button's size plus 2 pixels: 102 across and 27 down. Words fill the rows from
    // left to right, so the fifth, index 4, starts the third row at (0, 54).
    const float places[5][2] = {{0, 0}, {102, 0}, {0, 27}, {102, 27}, {0, 54}};
    for (size_t i = 0; i < 5; ++i) {
        _XUIOBJ* button = XuiGetOuter(page->mButtons[i]->m_hObj);
        XUIVector position = {};
        XuiElementGetPosition(button, &position);
        EXPECT_EQ(places[i][0], position.x) << i;
        EXPECT_EQ(places[i][1], position.y) << i;
        EXPECT_TRUE(Shown(button));
        EXPECT_EQ("IcrButton_" + std::to_string(i), XuiObjectId(button));
        EXPECT_EQ(kGray, Playing(Word(page, i))) << i;
    }
    EXPECT_EQ("letter_c", XuiControlFromHandle(letter)->m_Visual);
    EXPECT_EQ(kNormal, Playing(letter));

    // One word unlocked: half-locked look, that word black.
    ASSERT_EQ(1, setIcrWordLocked("cup", false));
    page->OnButtonNotify("c");
    EXPECT_EQ(kImprove, Playing(letter));
    EXPECT_EQ(kBlack, Playing(Word(page, 1)));
    EXPECT_EQ(kGray, Playing(Word(page, 0)));
    // Every word unlocked: complete.
    setAllIcrWordLocked(false);
    // The capital letter must find the same words as the small one.
    page->OnButtonNotify("C");
    EXPECT_EQ(kComplete, Playing(letter));
    // A letter without words: no buttons, complete.
    setAllIcrWordLocked(true);
    page->OnButtonNotify("z");
    // With no word left to unlock, "z" counts as complete even though everything has just been
    // locked.
    EXPECT_TRUE(page->mButtons.empty());
    EXPECT_EQ("letter_z", XuiControlFromHandle(letter)->m_Visual);
    EXPECT_EQ(kComplete, Playing(letter));
    // An empty text chooses nothing.
    page->OnButtonNotify("");
    EXPECT_EQ('z', page->mCurLetter);
}

TEST_F(ICanReadPageTest, OldButtonsHideAtOnceAndGoAboutASecondLater)
{
    ISICanRead* page = ShowPage();
    ASSERT_NE(nullptr, page);
    page->OnButtonNotify("c");
    // The handles are kept here because choosing the next letter replaces the page's own list.
    std::vector<_XUIOBJ*> old;
    for (IStage::ISMediaText* button : page->mButtons)
        old.push_back(XuiGetOuter(button->m_hObj));
    ASSERT_EQ(5u, old.size());

    page->OnButtonNotify("s");
    ASSERT_EQ(1u, page->mButtons.size());
    for (_XUIOBJ* button : old)
        EXPECT_FALSE(Shown(button));
    Frames(900);
    // Still alive at 912 ms; the next 13 frames bring the time to 1120 ms, so the end has to fall
    // between the two.
    for (_XUIOBJ* button : old)
        EXPECT_TRUE(XuiHandleIsValid(button));
    Frames(200);
    for (_XUIOBJ* button : old)
        EXPECT_FALSE(XuiHandleIsValid(button));
    EXPECT_TRUE(page->mPendingDestroys.empty());

    // Buttons still queued when the page goes are destroyed with it.
    page->OnButtonNotify("c");
    _XUIOBJ* queued = XuiGetOuter(page->mButtons[0]->m_hObj);
    page->OnButtonNotify("s");
    ASSERT_TRUE(XuiHandleIsValid(queued));
    // Showing another page takes the first one down, so "page" must not be used after this; the
    // saved handle can still be asked whether it is valid.
    Show(IStage::NavID_Book, "Bare.xui");
    EXPECT_FALSE(XuiHandleIsValid(queued));
}

// Covers what a word press does in either lock state, and what silences the page. The sequence
// started by the locked word is also the one the transitions are tried on.
TEST_F(ICanReadPageTest, WordPressesSoundLockedWordsCountUnlockedOnesAndLeavingSilencesThePage)
{
    ISICanRead* page = ShowPage();
    ASSERT_NE(nullptr, page);
    page->OnButtonNotify("c");
    // The letter was chosen by a direct call, which does not go through Notify() or a frame, so
    // the recorder has to be polled by hand.
    mCues.Listen();
    EXPECT_EQ(1, mCues.Count("ICR_Selector"));

    // "cat" is locked: its sequence plays, no achievement.
    Notify(page, Word(page, 0), XN_PRESS);
    EXPECT_EQ(1, mCues.Count("ICR_Cat"));
    EXPECT_FALSE(ISCore_GetAchievementState(1));
    EXPECT_TRUE(ISSnd_IsSequencePlaying(100));

    // Leaving forward stops the page's sounds; other transitions do not.
    XUIMessageTransition to = {1, 0, nullptr, 1, 0, 0};
    XuiSendMessageData(XuiGetOuter(page->m_hObj), XM_TRANSITION_START, &to, sizeof(to));
    EXPECT_TRUE(ISSnd_IsSequencePlaying(100));
    // Differs from the message before just in its first field, 2 in place of 1. It has to come
    // second: once the sound is stopped, nothing could show that the other message leaves it
    // playing.
    XUIMessageTransition from = {2, 0, nullptr, 1, 0, 0};
    XuiSendMessageData(XuiGetOuter(page->m_hObj), XM_TRANSITION_START, &from, sizeof(from));
    EXPECT_FALSE(ISSnd_IsSequencePlaying(100));

    // "cup" unlocked: the achievement, and nothing plays.
    ASSERT_EQ(1, setIcrWordLocked("cup", false));
    page->OnButtonNotify("c");
    const size_t heard = mCues.Heard().size();
    Notify(page, Word(page, 1), XN_PRESS);
    // "cup" has a cue of its own, so the silence comes from the page and not from a missing sound.
    EXPECT_EQ(heard, mCues.Heard().size());
    EXPECT_TRUE(ISCore_GetAchievementState(1));
}

// Follows one current word through the dialog: pressed without the flag, then with it, changed by
// the buttons, and finally dropped by a press on a foreign word.
TEST_F(ICanReadPageTest, TheDebugDialogNeedsTheFlagAndAWordOfTheChosenLetter)
{
    ISICanRead* page = ShowPage();
    ASSERT_NE(nullptr, page);
    _XUIOBJ* self = XuiGetOuter(page->m_hObj);
    _XUIOBJ* locked = Child(self, "Test_locked");
    _XUIOBJ* unlocked = Child(self, "Test_unlocked");
    EXPECT_FALSE(Shown(locked));
    EXPECT_FALSE(Shown(Child(self, "bg")));
    page->OnButtonNotify("c");

    // Without the flag a release on a debug button changes nothing.
    Notify(page, Word(page, 0), XN_PRESS);
    // The press records the word even while the flag is off; it is the flag alone that keeps the
    // dialog shut and the release without effect.
    ASSERT_NE(nullptr, page->mCurWord);
    EXPECT_FALSE(Shown(locked));
    Notify(page, unlocked, XN_PRESS_RELEASE);
    EXPECT_TRUE(page->mCurWord->locked);

    // With it the dialog shows the word's state and its buttons change it.
    IStage::ICR_SetDebug(true);
    Notify(page, Word(page, 0), XN_PRESS);
    EXPECT_TRUE(Shown(locked));
    // The word buttons make way while the dialog is open.
    EXPECT_FALSE(Shown(XuiGetOuter(page->mButtons[0]->m_hObj)));
    // The focus look marks the word's present state: "cat" is locked, so the locked button has it
    // and the other the lost-focus look.
    EXPECT_EQ(kFocus, Playing(locked));
    EXPECT_EQ(kKillFocus, Playing(unlocked));
    Notify(page, unlocked, XN_PRESS_RELEASE);
    EXPECT_FALSE(page->mCurWord->locked);
    EXPECT_FALSE(Shown(locked));
    // The colour and the letter's look follow at once, without the letter being chosen again. One
    // of five words unlocked gives Improve.
    EXPECT_EQ(kBlack, Playing(Word(page, 0)));
    EXPECT_EQ(kImprove, Playing(page->mLetterAnimControl));
    Notify(page, Child(self, "Test_unlockedAll"), XN_PRESS_RELEASE);
    EXPECT_EQ(kComplete, Playing(page->mLetterAnimControl));

    // A word of another letter leaves no current word: the dialog stays
    // shut and its buttons do nothing.
    IStage::ISMediaText* story = IStage::ISCastTo<IStage::ISMediaText>(Child(self, "Story"));
    ASSERT_NE(nullptr, story);
    // Fills the text with a word that exists in the base, but under "s" while "c" is chosen.
    story->ReflushContent(std::string("sun"));
    ASSERT_FALSE(story->m_Words.empty());
    Notify(page, XuiGetOuter(story->m_Words.front()->m_hObj), XN_PRESS);
    EXPECT_EQ(nullptr, page->mCurWord);
    EXPECT_FALSE(Shown(locked));
    Notify(page, locked, XN_PRESS_RELEASE);
    Notify(page, Child(self, "Test_lockedAll"), XN_PRESS_RELEASE);
    // Had either button still worked, a locked word would have turned the look back from Complete.
    EXPECT_EQ(kComplete, Playing(page->mLetterAnimControl));
}

TEST_F(ICanReadPageTest, APageWithoutItsChildrenStillRuns)
{
    ISICanRead* page = ShowPage("Bare.xui");
    ASSERT_NE(nullptr, page);
    EXPECT_EQ(nullptr, page->mGlide);
    // Runs past the first tick, so the timer's choice of a letter is also tried with no strip to
    // choose from.
    Frames(200);
    page->OnButtonNotify("c");
    EXPECT_EQ('c', page->mCurLetter);
    // The letter is taken over although no button can be made for its five words without a
    // container.
    EXPECT_TRUE(page->mButtons.empty());
    // The source is the scene itself, which is neither a word nor one of the debug buttons.
    Notify(page, XuiGetOuter(page->m_hObj), XN_PRESS);
    Notify(page, XuiGetOuter(page->m_hObj), XN_PRESS_RELEASE);
}

TEST_F(ICanReadPageTest, TheCheatPageShowsAndSetsTheDebugFlagAndTheLevel)
{
    Tomora::QzEngine& engine = Tomora::QzEngine::instance();
    // The level lives in a shared engine object that outlasts this test, so it is kept here and
    // put back at the end.
    const Tomora::ELevelId saved = engine.getReadLevel();

    // Levels outside 1 to 3 leave the level buttons' looks alone.
    for (Tomora::ELevelId level : {Tomora::ELI_AllLevel, Tomora::ELI_Invalid}) {
        engine.storeReadLevel(level);
        IStage::ISCheatSetting* cheats =
            IStage::ISCastTo<IStage::ISCheatSetting>(Show(IStage::NavID_Book, "Cheats.xui"));
        ASSERT_NE(nullptr, cheats);
        // Taken before the frames run, to compare with the look after the page has set its
        // buttons.
        const int one = Playing(cheats->mOne);
        Frames(150);
        // The debug flag is off from SetUp, so "closed" is the selected one of the pair and "open"
        // the deselected one.
        EXPECT_EQ(kKillSelect, Playing(cheats->mOpen)) << level;
        EXPECT_EQ(kSelect, Playing(cheats->mClosed)) << level;
        EXPECT_EQ(one, Playing(cheats->mOne)) << level;
        EXPECT_NE(kSelect, Playing(cheats->mTwo)) << level;
    }

    engine.storeReadLevel(Tomora::ELI_Level2);
    IStage::ISCheatSetting* cheats = IStage::ISCastTo<IStage::ISCheatSetting>(Show(IStage::NavID_Book, "Cheats.xui"));
    ASSERT_NE(nullptr, cheats);
    _XUIOBJ* self = XuiGetOuter(cheats->m_hObj);
    // Captures the scene handle by reference, so after "self" is assigned again further down the
    // same lambda sends to the new page.
    auto release = [&self](_XUIOBJ* source) {
        XUINotify notify = {XN_PRESS_RELEASE, source, 0, nullptr};
        XuiSendMessageData(self, XM_NOTIFY, &notify, sizeof(notify));
    };
    Frames(150);
    EXPECT_EQ(kSelect, Playing(cheats->mTwo));
    EXPECT_EQ(kKillSelect, Playing(cheats->mOne));
    EXPECT_EQ(kKillSelect, Playing(cheats->mThree));

    // "two" again replays the selection.
    XuiControlPlayVisualRange(cheats->mTwo, "Normal", nullptr, "EndNormal");
    release(cheats->mTwo);
    // The look was set to Normal just before, so Select here can only come from the release, even
    // though the level did not change.
    EXPECT_EQ(kSelect, Playing(cheats->mTwo));
    EXPECT_EQ(Tomora::ELI_Level2, engine.getReadLevel());
    release(cheats->mThree);
    EXPECT_EQ(Tomora::ELI_Level3, engine.getReadLevel());
    EXPECT_EQ(kSelect, Playing(cheats->mThree));
    EXPECT_EQ(kKillSelect, Playing(cheats->mTwo));

    // The debug buttons touch nothing but the flag and themselves.
    for (_XUIOBJ* level : {cheats->mOne, cheats->mTwo, cheats->mThree})
        XuiControlPlayVisualRange(level, "Normal", nullptr, "EndNormal");
    release(cheats->mOpen);
    EXPECT_TRUE(IStage::ICR_IsDebug());
    EXPECT_EQ(kSelect, Playing(cheats->mOpen));
    EXPECT_EQ(kKillSelect, Playing(cheats->mClosed));
    release(cheats->mClosed);
    EXPECT_FALSE(IStage::ICR_IsDebug());
    EXPECT_EQ(kKillSelect, Playing(cheats->mOpen));
    // The level buttons were put on Normal beforehand; any look played on them by the debug
    // buttons would show as another start frame.
    for (_XUIOBJ* level : {cheats->mOne, cheats->mTwo, cheats->mThree})
        EXPECT_EQ(kNormal, Playing(level));

    // Without a "closed" button the others still work.
    cheats = IStage::ISCastTo<IStage::ISCheatSetting>(Show(IStage::NavID_Book, "CheatsNoClosed.xui"));
    ASSERT_NE(nullptr, cheats);
    EXPECT_EQ(nullptr, cheats->mClosed);
    // Redirects the release lambda to the page now shown; the earlier handle belonged to the page
    // before.
    self = XuiGetOuter(cheats->m_hObj);
    Frames(150);
    release(cheats->mOne);
    EXPECT_EQ(Tomora::ELI_Level1, engine.getReadLevel());
    EXPECT_EQ(kSelect, Playing(cheats->mOne));
    // Switching the flag on would normally also change the look of "closed", which is null here.
    // TearDown clears the flag again.
    release(cheats->mOpen);
    EXPECT_TRUE(IStage::ICR_IsDebug());
    engine.storeReadLevel(saved);
}

}  // namespace
