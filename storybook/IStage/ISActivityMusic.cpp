/*
 * Plays an activity's music in place of the stage's own sound: starting silences the shared
 * player, and stopping ends the sequence and brings the ambient sound back.
 */
#include "IStage/ISActivityMusic.h"

#include "GEBase/trace.h"
#include "IStage/ISSndSequencer.h"
#include "Tomora/MusicAndAmbient.h"
#include "Tomora/QzEngine.h"

namespace IStage {

namespace {

// The package of the activities' sound cues.
const int kActivityPackage = 4;
const int kPlayTypeMusic = 1;

}  // namespace

unsigned ISActivity_PlayMusic(const std::string& name, const ISSeqStateDelegate& callback, const char* owner)
{
    // Stopped before the name is checked, so an activity without music silences the player too.
    if (Tomora::MusicAndAmbient* player = Tomora::QzEngine::instance().getMusicAndAmbient())
        player->stop();
    if (name.empty())
        return kNoMusic;
    ISSndSeqPlayParam param = {name.c_str(), 0, kPlayTypeMusic, kActivityPackage, 0, nullptr, 1};
    ISSndSeqNotifyDelegates delegates;
    delegates.stateDelegate = callback;
    unsigned instance = 0;
    if (ISSnd_PlaySequenceEx(&param, &delegates, &instance) < 0) {
        TRACE_ALWAYS("%s: Play Music Failed: %s!\n", owner, name.c_str());
        return kNoMusic;
    }
    return instance;
}

void ISActivity_StopMusic(unsigned& instance)
{
    if (instance != kNoMusic)
        ISSnd_StopSequenceByInstId(instance, 0);
    // Resetting the caller's id makes a second stop harmless to sequences, though the ambient
    // sound is asked for again.
    instance = kNoMusic;
    if (Tomora::MusicAndAmbient* player = Tomora::QzEngine::instance().getMusicAndAmbient())
        player->playAmbient();
}

}  // namespace IStage
