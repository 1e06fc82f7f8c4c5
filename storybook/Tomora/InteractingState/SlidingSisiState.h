// Interacting sub-state 3: the child slides a finger over a word and hears
// its letter sounds one by one, then the whole word and its extra sounds.
#pragma once
#include "DataBase/SlidingPhoneme.h"
#include "GESound/GESoundSystem.h"
#include "Tomora/tSpreadState.h"

#include <list>

struct _XUIOBJ;

namespace IStage {
class ISActiveText;
}

namespace Tomora {

class SlidingSisiState : public tInteractingSubState<EISS_SlidingSisi>, public GESound::GESoundFXListener {
public:
    enum InternalSlidingState : int32_t {
        ISS_Off = 0,
        ISS_Letters = 1,
        ISS_WordSlid = 2,
        ISS_WholeWord = 3,
        ISS_ExtraSounds = 4,
        ISS_Done = 5,
    };

    // Stops the state's sound, which would otherwise report to a freed
    // listener.
    ~SlidingSisiState() override;

    // Starts on the word handed as the enter value.
    void onEnter() override;
    void onExit() override;
    void onUpdate(const int& ms) override;
    bool onInit() override;
    void onDestroy() override;

    // The end notifications of the sounds the state plays.
    void Notify(const GESound::GESoundFXInstance* instance, GESound::eSFXCallbackMsgType message,
                GESound::GESoundFXNotifyInfo* info) override;
    void switchToInternal(InternalSlidingState state);
    // Stops the state's sound and plays the file of the sliding audio folder
    // once at volume 128, value as its priority.
    void playSound(const char* file, int value, GESound::GESoundFXListener* listener);

    _XUIOBJ* mWordControl = nullptr;
    int mSound = -1;
    // Milliseconds since the whole word was slid; -1 when not counting.
    int mWaitTime = -1;
    InternalSlidingState mInternal = ISS_Off;
    std::list<_audioSeqPkg> mQueue;
    int mQueueIndex = 0;

private:
    // Internal state 0, and General pending.
    void toGeneral();
    // Entering internal state 1: the letter under the finger.
    void soundLetter(IStage::ISActiveText& word);
    // A locked I-can-read word is unlocked, earns its achievement and plays
    // its effect at the word's centre.
    void unlockWord(IStage::ISActiveText& word);
    void playQueued();
};

} // namespace Tomora
