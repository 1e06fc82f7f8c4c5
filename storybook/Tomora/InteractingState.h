// Page state 4, in which the child plays with the page: it runs the page's
// touch-and-respond graph, binds the story text's words so that a pressed
// word is sounded, routes the HUD's requests to the engine, turns blow,
// shake and tilt reports into signals and script events, and keeps an inner
// machine over the word sub-states. It never leaves by itself.
#pragma once
#include "Tomora/DeviceDirSensor.h"
#include "Tomora/tSpreadState.h"

#include <sigc++/connection.h>
#include <sigc++/signal.h>

#include <vector>

struct _XUIOBJ;
class Sequence;

namespace IStage {
class ISActiveText;
class ISMediaText;
struct ISMBVisualDictionary;
}

namespace Tomora {

typedef tFSMachine<EInteractingSubState, int, void> InteractingSubStateMachine;

class InteractingState : public tSpreadState<ESS_Interacting>, public DeviceDirSensorCallback {
public:
    // Creates the four sub-states; General is the inner default.
    InteractingState();
    ~InteractingState() override;

    // Connects the engine's requests, binds the story text, starts the
    // touch-and-respond graph and emits mSigPageInteractingStart.
    void onEnter() override;
    // Ends the graph, drops every connection and exits the current sub-state,
    // which stays current for the next visit.
    void onExit() override;
    // Blow signal, sensor, graph, then one step of the inner machine.
    void onUpdate(const int& ms) override;

    // A touch or key: restarts a running graph so that its event nodes
    // register anew.
    void interrupt();
    void rebind();
    // Binds the current presenter's words, else those of an I-can-read
    // scene's word buttons.
    void rebindText();
    // Nothing unless object is a story-text presenter.
    void bindStoryText(_XUIOBJ* object);

    // Reports of the page's event nodes; each returns the inner machine to
    // General with the object as enter value.
    void onBnREvent();
    void onTnREvent(_XUIOBJ* object);
    void onPTAEvent(_XUIOBJ* word);
    void onTiltEvent(int grade);
    void onShakeEvent(int level);

    // Engine requests.
    bool onGotoNextPage();
    bool onGotoPrevPage();
    bool onReadStory();
    bool onChangeReadMode(EReadMode mode, bool keep);
    bool onChangeReadLevel(ELevelId level);
    void onReadModeChanged();
    void onReadLevelChanged();
    // State 7 with the page's activity type; false without an activity.
    bool onLaunchActivity();
    void onVisualDictionaryEvent(const IStage::ISMBVisualDictionary* record);

    // Word and presenter slots.
    void onOSTEditChanged(_XUIOBJ* presenter);
    void onSisiEvent(_XUIOBJ* word);
    // A null word rebinds the story text.
    void onSlidingSisiEvent(_XUIOBJ* word);

    void onShakeDeviceNotify(int level, float intensity) override;
    void onTiltDeviceNotify(int grade) override;

    InteractingSubStateMachine& subStates() { return mSubStates; }
    DeviceDirSensor& sensor() { return mSensor; }

    sigc::signal<void> mSigBnR;
    sigc::signal<void, int, float> mSigShakeDevice;
    sigc::signal<void, int> mSigTiltDevice;
    sigc::signal<void> mSigPageInteractingStart;

private:
    template <class T>
    void switchSubState(EInteractingSubState id, T value)
    {
        mSubStates.switchToWithData(id, value);
    }
    // Connects the press signals of the presenter's words by the book's SISI
    // type.
    void bindWords(IStage::ISMediaText* text);
    void dropTextConnections();
    void onWordGlobalPress(IStage::ISActiveText* word);
    void onWordSlidingPress(IStage::ISActiveText* word);
    void onPresenterChanged(IStage::ISMediaText* text);

    Sequence* mSequence = nullptr;
    InteractingSubStateMachine mSubStates;
    DeviceDirSensor mSensor;
    // The presenter and word connections of the current binding.
    std::vector<sigc::connection> mTextConnections;
};

} // namespace Tomora
