#include "Tomora/MusicAndAmbient.h"

#include "GEBase/trace.h"
#include "GESound/GESoundAPI.h"
#include "IStage/ISSndSequencer.h"
#include "Tomora/QzEngine.h"

#include <cstdlib>

namespace Tomora {

namespace Tomora_Internal {

struct MusicAndAmbientImp {
    enum { kKindNone = -1, kKindMusic = 0, kKindAmbient = 1 };
    // The package token between "<" and ">" holds at most this many characters.
    enum { kMaxTokenLength = 63, kPackageCount = 6 };

    bool musicStarted = false;
    bool ambientStarted = false;
    std::string musicSpec;
    std::string ambientSpec;
    std::string musicName;
    std::string ambientName;
    int musicPackage = 0;
    int ambientPackage = 0;
    int kind = kKindNone;
    unsigned instance = 0;
    bool musicPaused = false;
    bool ambientPaused = false;

    // Stops the tracked instance silently and forgets it with every flag.
    void reset()
    {
        if (instance != 0)
            ISSnd_StopSequenceByInstId(instance, 0);
        instance = 0;
        kind = kKindNone;
        musicStarted = ambientStarted = false;
        musicPaused = ambientPaused = false;
    }

    int play(int newKind)
    {
        reset();
        const bool music = newKind == kKindMusic;
        // A page without music or ambient names none: nothing to look up.
        if ((music ? musicName : ambientName).empty())
            return -1;
        ISSndSeqPlayParam param = {music ? musicName.c_str() : ambientName.c_str(),
                                   0,
                                   music ? 1 : 3,
                                   music ? musicPackage : ambientPackage,
                                   music ? 0u : 2u,
                                   nullptr,
                                   1};
        ISSndSeqNotifyDelegates delegates;
        delegates.stateDelegate = ISSeqStateDelegate(this, &MusicAndAmbientImp::stateChangedCallback);
        unsigned id = 0;
        const int result = ISSnd_PlaySequenceEx(&param, &delegates, &id);
        if (result < 0 || id == 0)
            return result < 0 ? result : -1;
        instance = id;
        kind = newKind;
        (music ? musicStarted : ambientStarted) = true;
        return result;
    }

    // Fades the tracked sequence of that kind out over 500 ms, while the
    // sound system still knows its sound.
    bool pause(int ofKind)
    {
        const bool music = ofKind == kKindMusic;
        if (kind != ofKind || !GESound::sndFindInstInfo(music ? GESound::sndGetMusicHandle()
                                                                : GESound::sndGetAmbientHandle()))
            return false;
        if (music)
            GESound::sndFadeMusicTo(0, 500, true, true);
        else
            GESound::sndFadeAmbientTo(0, 500, true, true);
        (music ? musicPaused : ambientPaused) = true;
        return true;
    }

    // Starts a paused kind again from its beginning and fades it in.
    bool resume(int ofKind)
    {
        const bool music = ofKind == kKindMusic;
        if (!(music ? musicPaused : ambientPaused))
            return false;
        play(ofKind);
        if (music)
            GESound::sndFadeMusicTo(255, 500, false, true);
        else
            GESound::sndFadeAmbientTo(255, 500, false, true);
        return true;
    }

    // Outside read to me the music's end starts the ambient; any other stop
    // leaves nothing tracked.
    void stateChangedCallback(const ISSequencerStateChanged& changed)
    {
        if (changed.newState != 0)
            return;
        if (kind != kKindMusic || musicPaused || QzEngine::instance().getReadMode() == ERM_ReadToMe) {
            kind = kKindNone;
            return;
        }
        play(kKindAmbient);
    }
};

namespace {

// "<n>name": package n (0 to 5) and the cue name; a spec without a leading "<"
// is a package-0 name. Bad tokens are traced and give package 0; a token too
// long for any package number is refused and leaves the name empty.
void parseSpec(const std::string& spec, std::string& name, int& package)
{
    name = spec;
    package = 0;
    if (spec.empty() || spec[0] != '<')
        return;
    const size_t close = spec.find('>');
    if (close == std::string::npos) {
        TRACE_ALWAYS("QzEngine: Incomplete sound sequence data package token: %s", spec.c_str());
        return;
    }
    const std::string token = spec.substr(1, close - 1);
    if (token.size() > MusicAndAmbientImp::kMaxTokenLength) {
        TRACE_ALWAYS("QzEngine: Sound sequence data package token is too long: %s", spec.c_str());
        name.clear();
        return;
    }
    name = spec.substr(close + 1);
    if (token.empty())
        return;
    char* end = nullptr;
    const long value = std::strtol(token.c_str(), &end, 10);
    if (*end != '\0' || value < 0 || value >= MusicAndAmbientImp::kPackageCount) {
        TRACE_ALWAYS("QzEngine: Sound sequence data package is invalid: %s", spec.c_str());
        return;
    }
    package = static_cast<int>(value);
}

} // namespace

} // namespace Tomora_Internal

using Tomora_Internal::MusicAndAmbientImp;

MusicAndAmbient::MusicAndAmbient() : mImp(new MusicAndAmbientImp()) {}

MusicAndAmbient::~MusicAndAmbient()
{
    // A sequence still playing must not call back into a deleted record.
    if (mImp->instance != 0)
        ISSnd_ClearSequenceCallback(mImp->instance);
    delete mImp;
}

bool MusicAndAmbient::set(const std::string& music, const std::string& ambient)
{
    // The kind is forgotten before the stop, so the music's stop cannot chain
    // to an ambient that nobody would track.
    if (mImp->instance != 0) {
        const unsigned instance = mImp->instance;
        mImp->kind = MusicAndAmbientImp::kKindNone;
        mImp->instance = 0;
        ISSnd_StopSequenceByInstId(instance, 1);
    }
    mImp->reset();
    if (music == mImp->musicSpec && ambient == mImp->ambientSpec)
        return false;
    mImp->musicSpec = music;
    mImp->ambientSpec = ambient;
    Tomora_Internal::parseSpec(music, mImp->musicName, mImp->musicPackage);
    Tomora_Internal::parseSpec(ambient, mImp->ambientName, mImp->ambientPackage);
    return true;
}

int MusicAndAmbient::playMusic() { return mImp->play(MusicAndAmbientImp::kKindMusic); }

int MusicAndAmbient::playAmbient() { return mImp->play(MusicAndAmbientImp::kKindAmbient); }

int MusicAndAmbient::stop()
{
    mImp->reset();
    return 0;
}

bool MusicAndAmbient::pauseMusic() { return mImp->pause(MusicAndAmbientImp::kKindMusic); }
bool MusicAndAmbient::pauseAmbient() { return mImp->pause(MusicAndAmbientImp::kKindAmbient); }
bool MusicAndAmbient::resumeMusic() { return mImp->resume(MusicAndAmbientImp::kKindMusic); }
bool MusicAndAmbient::resumeAmbient() { return mImp->resume(MusicAndAmbientImp::kKindAmbient); }

bool MusicAndAmbient::isPlaying() const
{
    return mImp->instance != 0 && ISSnd_IsSequencePlayingByInstId(mImp->instance) != 0;
}

bool MusicAndAmbient::isMusicPlaying() const { return isPlaying() && mImp->kind == MusicAndAmbientImp::kKindMusic; }

bool MusicAndAmbient::isAmbientPlaying() const
{
    return isPlaying() && mImp->kind == MusicAndAmbientImp::kKindAmbient;
}

bool MusicAndAmbient::isMusicDone() const { return mImp->musicStarted; }
bool MusicAndAmbient::isAmbientDone() const { return mImp->ambientStarted; }
const std::string& MusicAndAmbient::musicName() const { return mImp->musicName; }
const std::string& MusicAndAmbient::ambientName() const { return mImp->ambientName; }
int MusicAndAmbient::musicPackage() const { return mImp->musicPackage; }
int MusicAndAmbient::ambientPackage() const { return mImp->ambientPackage; }

} // namespace Tomora
