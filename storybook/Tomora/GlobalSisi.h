// The SISI player: sounds out one story-text word letter group by letter
// group. It plays the package-3 cue "SISI_<word>" and, for every SISI node
// the cue reaches, highlights that node's letters on the word control. When
// the cue stops (by itself or by request) the highlight is removed first and
// then the exit callback runs. Each user embeds its own player.
#pragma once
#include "GEBase/LiveObjects.h"

#include <string>
#include <vector>

struct _XUIOBJ;
struct ISSequencerStateChanged;
struct ISSequencerEvent;

namespace Tomora {

class GlobalSisi {
public:
    typedef void (*ExitCallback)();

    GlobalSisi() = default;
    // A cue still playing keeps sounding but no longer reports to the player.
    ~GlobalSisi();
    GlobalSisi(const GlobalSisi&) = delete;
    GlobalSisi& operator=(const GlobalSisi&) = delete;

    // Remembers the word and plays its SISI; a null word stops (true). False
    // for an object that is not a word and when the cue does not play.
    bool play(_XUIOBJ* word);
    bool stop();
    // Stops the cue with a report (the state callback then runs) and removes
    // the highlight.
    bool stopSound();
    // Ends the letter highlight on the word and forgets the word.
    int stopHighLightSISI();
    // Plays the sound name; true when the sequencer gave an instance.
    bool playSound();

    void stateChangedCallback(const ISSequencerStateChanged& changed);
    void eventCallback(const ISSequencerEvent& event);
    void beginHighLightSISI(const ISSequencerEvent& event);
    // The character positions one SISI event names: sub-id digits, one per
    // letter, or a run of letters from the first digit. Commas in the sub-id
    // are dropped first; an empty letter text or sub-id names nothing.
    static void getHighLightData(const char* letters, const char* subID, std::vector<int>& indices);

    // Called after the cue stopped and the highlight was removed.
    void setExitCallback(ExitCallback callback) { mExitCallback = callback; }
    unsigned instance() const { return mInstance; }
    const std::string& soundName() const { return mSoundName; }
    _XUIOBJ* word() const { return mWord.get(); }

private:
    unsigned mInstance = 0;
    std::string mSoundName;
    // The cue outlives the page: its callbacks may come after the word ended.
    LiveObjects::Ref<_XUIOBJ> mWord;
    ExitCallback mExitCallback = nullptr;
};

}  // namespace Tomora
