// The interacting page state: its inner machine over the word sub-states,
// the blow, shake and tilt signals with their script events, and the words
// of the page's story text that it binds by the book's SISI type.
#include "Tomora/InteractingState.h"

#include "DataBase/StoryTextBase.h"
#include "GEBase/Rflx.h"
#include "GeneralLibrary/InputSystem/InputManager.h"
#include "IStage/ISActiveText.h"
#include "IStage/ISEvent.h"
#include "IStage/ISMediaText.h"
#include "IStage/ISObjectCast.h"
#include "IStage/RunningStageTestSupport.h"
#include "Platform/Quorvel/EgApp.h"
#include "Selk/EventMPI.h"
#include "Selk/HostControl.h"
#include "Tomora/DeviceDirSensor_imp.h"
#include "Tomora/InteractingState/SisiState.h"
#include "Tomora/PageResource.h"
#include "Tomora/ScriptEvents.h"
#include "Tomora/SpreadResource.h"
#include "TomoraTestSupport.h"
#include "xui/Class/XuiElementClass.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using IStage::ISActiveText;
using IStage::ISMediaText;
using Tomora::InteractingState;
using tomoratest::engine;
using tomoratest::tracesOf;

// Looks the state up by id on each call, so nothing is kept across the startUp and shutDown that
// the fixture further down runs. The cast is unchecked and relies on the state under
// ESS_Interacting being of this type.
InteractingState& interacting()
{
    return *static_cast<InteractingState*>(engine().getState(Tomora::ESS_Interacting));
}

// The script events of that type in the stage's queue, emptying it.
std::vector<int> takeEvents(int type)
{
    std::vector<int> numbers;
    while (ISEvent* event = ISEQueue_GetTop()) {
        if (event->getType() == type)
            numbers.push_back(event->getNumber());
        // Pops every event, whether it matched or not. Without this GetTop would keep returning
        // the same event and the loop would not end. Events of other types are lost, so a second
        // call for another type finds nothing.
        ISEQueue_Pop();
    }
    return numbers;
}

// Reads the value that waits for the next sub-state. The address -1 stands for "no value of this
// type", which keeps that case apart from a null pointer that was really passed.
_XUIOBJ* enterValue(Tomora::InteractingSubStateMachine& machine)
{
    _XUIOBJ* value = nullptr;
    return machine.getEnterParam().read(value) ? value : reinterpret_cast<_XUIOBJ*>(-1);
}

class InteractingStateTest : public ::testing::Test {
protected:
    // The input manager and the script queue outlive a test. The tilt test switches the
    // accelerometer to mode 1 and leaves it so, and resetting here also covers a test that stopped
    // early at a failed assertion.
    void TearDown() override
    {
        InputManager::instance().getAccelerometer().setMode(0);
        Tomora::clearScriptEvents();
    }
};

TEST_F(InteractingStateTest, EventNodeReportsInOneFrameEnterGeneralOnceWithTheLastValue)
{
    InteractingState& state = interacting();
    Tomora::InteractingSubStateMachine& machine = state.subStates();
    EXPECT_EQ(machine.getDefaultState(), machine.getState(Tomora::EISS_General));
    // Walks the ids as plain integers, so the enumerators from General to VisualDictionary must
    // stay contiguous.
    for (int id = Tomora::EISS_General; id <= Tomora::EISS_VisualDictionary; ++id)
        EXPECT_NE(machine.getState(static_cast<Tomora::EInteractingSubState>(id)), nullptr) << id;

    // These addresses name no object. They may be passed on and compared, but not read through.
    _XUIOBJ* touched = reinterpret_cast<_XUIOBJ*>(0x10);
    _XUIOBJ* word = reinterpret_cast<_XUIOBJ*>(0x20);
    state.onTnREvent(touched);
    state.onPTAEvent(word);
    // Both reports came before an update. The machine holds one request and one value, so 0x20 has
    // replaced 0x10 and General is entered once.
    EXPECT_EQ(machine.getPendingState(), machine.getState(Tomora::EISS_General));
    EXPECT_EQ(enterValue(machine), word);

    // The update carries out the request and uses it up: General becomes current, and the pending
    // state and its value are both cleared.
    state.onUpdate(16);
    EXPECT_EQ(machine.getCurrentState(), machine.getState(Tomora::EISS_General));
    EXPECT_EQ(machine.getPendingState(), nullptr);
    EXPECT_FALSE(machine.getEnterParam().hasValue());

    // A word press and a visual-dictionary request pick their sub-states.
    state.onSisiEvent(word);
    // No update runs between the next three requests, so each one overwrites the one before: Sisi,
    // then VisualDictionary, then General. The final value is a stored null rather than -1, which
    // shows that the earlier 0x20 does not linger.
    EXPECT_EQ(machine.getPendingState(), machine.getState(Tomora::EISS_Sisi));
    EXPECT_EQ(enterValue(machine), word);
    state.onVisualDictionaryEvent(nullptr);
    EXPECT_EQ(machine.getPendingState(), machine.getState(Tomora::EISS_VisualDictionary));
    state.onShakeEvent(1);
    EXPECT_EQ(machine.getPendingState(), machine.getState(Tomora::EISS_General));
    EXPECT_EQ(enterValue(machine), nullptr);
    // Carries out the last request, so no pending switch is left for the next user of this state.
    // An elapsed time of 0 is enough for a switch.
    state.onUpdate(0);
}

// What the word sounder reports when its sound stops: General replaces any
// other request of the machine.
TEST_F(InteractingStateTest, EndOfAWordsSoundReturnsToGeneral)
{
    InteractingState& state = interacting();
    Tomora::InteractingSubStateMachine& machine = state.subStates();
    state.onSisiEvent(reinterpret_cast<_XUIOBJ*>(0x20));
    state.onUpdate(0);
    ASSERT_EQ(machine.getCurrentState(), machine.getState(Tomora::EISS_Sisi));
    state.onVisualDictionaryEvent(nullptr);
    // Called without an object or an argument, so the sub-state has to find the machine by itself.
    // The dictionary request is still waiting at this point and must lose to General.
    Tomora::SisiState::onSisiEnd();
    EXPECT_EQ(machine.getPendingState(), machine.getState(Tomora::EISS_General));
    state.onUpdate(0);
    EXPECT_EQ(machine.getCurrentState(), machine.getState(Tomora::EISS_General));
}

TEST_F(InteractingStateTest, BlowSignalNeedsTimeToPass)
{
    InteractingState& state = interacting();
    int blows = 0;
    sigc::connection connection = state.mSigBnR.connect([&] { ++blows; });
    InputManager& input = InputManager::instance();
    input.setPendingMicrophoneEvent();
    // A pending blow becomes visible to the state only once the input manager's update has latched
    // it.
    input.update();
    // With no time elapsed the blow is neither reported nor used up, so the 16 ms update that
    // follows still finds it.
    state.onUpdate(0);
    EXPECT_EQ(blows, 0);
    state.onUpdate(16);
    EXPECT_EQ(blows, 1);
    // Another blow arrived after the latch: it waits for the next frame.
    input.setPendingMicrophoneEvent();
    state.onUpdate(16);
    EXPECT_EQ(blows, 1);
    // The first of these updates latches the second blow. The next one has nothing pending and
    // drops it before the state has looked, so the count stays at 1.
    input.update();
    input.update();
    state.onUpdate(16);
    EXPECT_EQ(blows, 1);
    // The slot writes to a local variable and the state outlives this test, so a connection left
    // in place would write to a dead stack frame on a later blow.
    connection.disconnect();
}

TEST_F(InteractingStateTest, ShakeEmitsTheSignalAndQueuesAScriptEvent)
{
    InteractingState& state = interacting();
    // Events left by earlier code would otherwise show up in the exact comparisons below.
    Tomora::clearScriptEvents();
    std::vector<std::pair<int, float>> shakes;
    {
        // Without a connected node the event is still queued.
        state.onShakeDeviceNotify(2, 9.5f);
        // The shake level becomes the event's number; the intensity of 9.5 reaches only the
        // signal.
        EXPECT_EQ(takeEvents(Event_ShakeDevice), std::vector<int>{2});
    }
    sigc::connection connection =
        state.mSigShakeDevice.connect([&](int level, float intensity) { shakes.emplace_back(level, intensity); });
    state.onShakeDeviceNotify(1, 4.5f);
    // Exactly one entry: the shake sent before the connection is not replayed. This has to be an
    // assertion that stops the test, because the next lines index the first element.
    ASSERT_EQ(shakes.size(), 1u);
    EXPECT_EQ(shakes[0].first, 1);
    EXPECT_FLOAT_EQ(shakes[0].second, 4.5f);
    EXPECT_EQ(takeEvents(Event_ShakeDevice), std::vector<int>{1});
    connection.disconnect();
}

// The host's "tilt" lines: readings reach the input manager through the
// platform's accelerometer listener and become grades, signals and events.
TEST_F(InteractingStateTest, HostTiltReadingsBecomeGradesSignalsAndScriptEvents)
{
    MyAccelerometerListener listener;
    ASSERT_EQ(Quorvel::Selk::CEventMPI().RegisterEventListener(&listener), Quorvel::Selk::kNoErr);
    InteractingState& state = interacting();
    std::vector<int> grades;
    sigc::connection connection = state.mSigTiltDevice.connect([&](int grade) { grades.push_back(grade); });
    InputManager::instance().getAccelerometer().setMode(1);
    Tomora::clearScriptEvents();

    std::string traces;
    // The grade has the opposite sign to x: 8 gives -1 and -8 gives 1. Each reading gets its own
    // update before the next is sent, and the level reading at the start is reported too, as grade
    // 0.
    for (int x : {0, 8, -8}) {
        Quorvel::Selk::Host::SendAccelerometer(x, 0, 10);
        traces += tracesOf([&] { state.onUpdate(33); });
    }
    EXPECT_NE(traces.find("[Accelerometer] Tilt 0 0"), std::string::npos) << traces;
    EXPECT_NE(traces.find("[Accelerometer] Tilt 8 -1"), std::string::npos);
    EXPECT_NE(traces.find("[Accelerometer] Tilt -8 1"), std::string::npos);
    EXPECT_EQ(grades, (std::vector<int>{0, -1, 1}));
    EXPECT_EQ(takeEvents(Event_TiltDevice), (std::vector<int>{0, -1, 1}));

    connection.disconnect();
    // The listener lives on this stack frame and must be unregistered before it goes. The
    // registration belongs to the platform and not to the temporary CEventMPI object that made it,
    // so another temporary can remove it.
    Quorvel::Selk::CEventMPI().UnregisterEventListener(&listener);
}

// A running stage over the fixture book with page 1's texts at three levels;
// the book's SISI type comes from the derived fixture.
class InteractingWordsTest : public stagetest::ISCoreStage {
protected:
    const char* Group() const override { return "TomoraInteracting"; }
    void PrepareFolder() override { ASSERT_EQ(0, system((std::string("cp -r '") + SB_TEST_DIR + "/Data/Book' .").c_str())); }
    // Goes into the book's SISIType property, which decides whether the global or the sliding
    // press signal of a word is bound.
    virtual const char* SisiType() const { return "GlobalSISI"; }

    std::string BookSection() const override
    {
        return "<g nodeType=\"nodeProperty\">" + stagetest::Prop("StoryTextMdd", "Story") +
               stagetest::Prop("BookStructPath", "Book/Book.xml") + stagetest::Prop("BookLevelSet", "L0") +
               stagetest::Prop("SISIType", SisiType()) + "</g>";
    }

    void SetUp() override
    {
        ASSERT_EQ(rflx::ec_ok, rflx::initialize());
        stagetest::ISCoreStage::SetUp();
        mSpread = ISCore_CurrentScene(IStage::NavID_Book);
        ASSERT_NE(nullptr, mSpread);
        const std::string folder = std::string("Data/") + ISCore_GetBookName() + "/Languages";
        // The output stream below does not create folders. Without this one the file would fail to
        // open and no story text would be written.
        ASSERT_EQ(0, system(("mkdir -p '" + folder + "'").c_str()));
        std::ofstream(folder + "/Story_US.xml") << R"(<?xml version="1.0"?>
<StoryTexts>
  <StoryText><ID>0_1_L1_Story</ID><Text>I see a cat.</Text></StoryText>
  <StoryText><ID>0_1_L2_Story</ID><Text>The dog runs.</Text></StoryText>
  <StoryText><ID>0_1_L3_Story</ID><Text>A big red hen sits.</Text></StoryText>
</StoryTexts>
)";
        tracesOf([] { Tomora::QzEngine::startUp(); });
        // Set only once the engine has started. TearDown runs even after a failed assertion in
        // SetUp, and this flag keeps it from stepping or shutting down an engine that never came
        // up.
        mStarted = true;
        ASSERT_TRUE(engine().internal_LoadSpreadData(0, 0));
        for (int level = 1; level <= 3; ++level)
            mTexts[level - 1] = addText(level);
        // Must follow addText, so that the three texts are already in the scene when its objects
        // are cached.
        ASSERT_TRUE(engine().internal_CacheStageObjects());
    }

    void TearDown() override
    {
        if (mStarted) {
            // Leaving the interacting state disconnects the words, which belong to the stage, so
            // it has to happen before the base class takes the stage down. The switch is only a
            // request; the step below carries it out.
            engine().switchTo(Tomora::ESS_Dummy);
            tracesOf([] { engine().step(0); });
        }
        stagetest::ISCoreStage::TearDown();
        if (mStarted)
            tracesOf([] { Tomora::QzEngine::shutDown(); });
    }

    // Adds one story text for page 1 to the spread. The checks here do not stop the function,
    // since the stopping kind works only in functions that return void; hence the separate null
    // test before the fields are set.
    _XUIOBJ* addText(int level)
    {
        _XUIOBJ* object = nullptr;
        EXPECT_EQ(XUI_S_OK, XuiCreateObject("ISMediaText", &object));
        ISMediaText* text = IStage::ISObjectCast<ISMediaText>(object);
        EXPECT_NE(nullptr, text);
        if (text) {
            text->m_nLevel = level;
            text->m_nPage = 1;
        }
        XuiElementSetBounds(object, 400, 200);
        EXPECT_EQ(XUI_S_OK, XuiElementAddChild(mSpread, object));
        return object;
    }

    void enterInteracting()
    {
        engine().switchTo(Tomora::ESS_Interacting);
        tracesOf([] { engine().step(0); });
        // A failure here ends only this helper; the calling test goes on.
        ASSERT_EQ(engine().getCurrentStateId(), Tomora::ESS_Interacting);
    }

    static ISMediaText& textOf(_XUIOBJ* object) { return *IStage::ISObjectCast<ISMediaText>(object); }
    ISMediaText& level(int n) { return textOf(mTexts[n - 1]); }

    // The words whose press signal of that kind is connected, and the
    // words flagged as not narrated.
    static std::vector<std::string> boundWords(ISMediaText& text, bool sliding)
    {
        // Words are collected in text order, so the result can be compared directly with a list
        // built from the flags.
        std::vector<std::string> words;
        for (ISActiveText* word : text.m_Words)
            if (!(sliding ? word->m_SigSlidingPress : word->m_SigGlobalPress).empty())
                words.push_back(word->m_Word.text);
        return words;
    }

    _XUIOBJ* mSpread = nullptr;
    // Indexed by level minus 1, the same way as a page's presenter slots.
    _XUIOBJ* mTexts[3] = {nullptr, nullptr, nullptr};
    bool mStarted = false;
};

TEST_F(InteractingWordsTest, NarratedWordsOfTheCurrentPresenterAreBoundWhileInteracting)
{
    enterInteracting();
    ISMediaText& text = *IStage::ISObjectCast<ISMediaText>(engine().getStoryTextPresenter(-1, Tomora::ELI_Invalid));
    // Blanks and the full stop are flagged 0x10 and never bound.
    std::vector<std::string> narrated;
    for (ISActiveText* word : text.m_Words)
        if (!(word->m_Word.flags & Word::kNotNarrated))
            narrated.push_back(word->m_Word.text);
    ASSERT_FALSE(narrated.empty());
    ASSERT_LT(narrated.size(), text.m_Words.size());
    EXPECT_EQ(boundWords(text, false), narrated);
    EXPECT_TRUE(boundWords(text, true).empty());

    // A press sounds the word.
    ISActiveText* word = text.m_Words.front();
    // The signal carries the word itself, and the state passes on that word's control handle as
    // the entry value. No step has run since, so the sub-state is still only pending.
    word->m_SigGlobalPress.emit(word);
    Tomora::InteractingSubStateMachine& machine = interacting().subStates();
    EXPECT_EQ(machine.getPendingState(), machine.getState(Tomora::EISS_Sisi));
    EXPECT_EQ(enterValue(machine), word->m_hObj);

    // Rebuilt content is bound again, once.
    text.ReflushContent(std::string("A new text."));
    // No engine step lies between the rebuild and this check, so the binding follows from the
    // content change itself and not from the next frame.
    EXPECT_FALSE(boundWords(text, false).empty());
    for (ISActiveText* rebuilt : text.m_Words)
        EXPECT_LE(rebuilt->m_SigGlobalPress.size(), 1u);

    // Leaving drops every connection.
    engine().switchTo(Tomora::ESS_Dummy);
    tracesOf([] { engine().step(0); });
    EXPECT_TRUE(boundWords(text, false).empty());
    // If this signal stayed connected, a later rebuild would bind words again for a state that is
    // no longer active.
    EXPECT_TRUE(text.m_SigContentChanged.empty());
}

TEST_F(InteractingWordsTest, ReadModeOrLevelChangeBindsTheNewPresenter)
{
    enterInteracting();
    _XUIOBJ* first = engine().getStoryTextPresenter(-1, Tomora::ELI_Invalid);
    ASSERT_NE(first, nullptr);
    ISMediaText& bound = textOf(first);
    // Without words bound at the start, finding none after the change would prove nothing.
    ASSERT_FALSE(boundWords(bound, false).empty());

    // Another presenter for the page's level: a read-mode change binds it
    // and lets the old one go.
    Tomora::PageResource& page = *engine().getCurSpread()->pageList[0];
    const int slot = engine().getReadLevel() - Tomora::ELI_Level1;
    // Takes the next level's text and wraps round: slot 0 gives index 1, and slot 2 gives index 0.
    _XUIOBJ* other = mTexts[(slot + 1) % 3];
    page.storyTextPresenters[slot] = XuiGetOuter(other);
    // Replacing the slot above notifies nobody; the state rebinds on this signal. It cannot find
    // the old text through the page any more, yet must still release it.
    engine().mSigReadModeChanged.emit();
    EXPECT_TRUE(boundWords(bound, false).empty());
    EXPECT_FALSE(boundWords(textOf(other), false).empty());
    // Bound twice stays one connection per word.
    engine().mSigReadLevelChanged.emit();
    // The presenter is the same as before, so rebinding has to drop the earlier connections first.
    // Two connections on a word would report one press twice.
    for (ISActiveText* word : textOf(other).m_Words)
        EXPECT_LE(word->m_SigGlobalPress.size(), 1u);
    EXPECT_EQ(textOf(other).m_SigContentChanged.size(), 1u);
}

class InteractingSlidingWordsTest : public InteractingWordsTest {
protected:
    const char* SisiType() const override { return "SlidingSISI"; }
};

TEST_F(InteractingSlidingWordsTest, SlidingPressEntersSlidingSisiAndANullWordRebinds)
{
    // Confirms that the property text "SlidingSISI" was read as type 1 before anything relies on
    // sliding signals.
    ASSERT_EQ(engine().getSISIType(), 1);
    enterInteracting();
    ISMediaText& text = *IStage::ISObjectCast<ISMediaText>(engine().getStoryTextPresenter(-1, Tomora::ELI_Invalid));
    EXPECT_TRUE(boundWords(text, false).empty());
    ASSERT_FALSE(boundWords(text, true).empty());

    ISActiveText* word = nullptr;
    // Runs to the end without a break, so the last bound word is the one used.
    for (ISActiveText* candidate : text.m_Words)
        if (!candidate->m_SigSlidingPress.empty())
            word = candidate;
    ASSERT_NE(word, nullptr);
    word->m_SigSlidingPress.emit(word);
    Tomora::InteractingSubStateMachine& machine = interacting().subStates();
    EXPECT_EQ(machine.getPendingState(), machine.getState(Tomora::EISS_SlidingSisi));
    EXPECT_EQ(enterValue(machine), word->m_hObj);

    // A slide reported without a word binds the story text again.
    Tomora::PageResource& page = *engine().getCurSpread()->pageList[0];
    const int slot = engine().getReadLevel() - Tomora::ELI_Level1;
    _XUIOBJ* other = mTexts[(slot + 1) % 3];
    page.storyTextPresenters[slot] = XuiGetOuter(other);
    // The null word gives no handle to enter a sub-state with, so the state only rebinds. It drops
    // the connection whose signal is being emitted at that moment, which sigc++ allows. The old
    // word stays alive, since its text remains in the scene.
    word->m_SigSlidingPress.emit(nullptr);
    EXPECT_TRUE(boundWords(text, true).empty());
    EXPECT_FALSE(boundWords(textOf(other), true).empty());
}

} // namespace
