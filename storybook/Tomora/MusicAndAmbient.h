// The book's music and ambient player: a page's music and ambient sound are
// sound-cue sequences of the stage's sequencer. The music plays once when a
// page's intro begins, the ambient afterwards; one of the two plays at a
// time, and the player tracks that one sequence instance.
#pragma once
#include <string>

namespace Tomora {

namespace Tomora_Internal {
struct MusicAndAmbientImp;
}

class MusicAndAmbient {
public:
    MusicAndAmbient();
    // Leaves a playing sequence to the sequencer.
    virtual ~MusicAndAmbient();
    MusicAndAmbient(const MusicAndAmbient&) = delete;
    MusicAndAmbient& operator=(const MusicAndAmbient&) = delete;

    // Forgets and stops what is tracked, then takes the page's two specs:
    // "<n>name" plays the cue "name" of package n (0 to 5), a spec without a
    // leading "<" is the name of a package-0 cue. False when both specs are
    // the ones already held.
    bool set(const std::string& music, const std::string& ambient);
    // Stop the tracked sequence silently and start the music (ambient); the
    // sequencer's result, negative on failure.
    int playMusic();
    int playAmbient();
    // Stops the tracked sequence silently and clears every flag.
    int stop();
    // Fade the tracked music (ambient) out over 500 ms; false when the tracked
    // sequence is not of that kind or the sound system no longer knows it.
    bool pauseMusic();
    bool pauseAmbient();
    // After a pause: start again from the beginning and fade in over 500 ms;
    // false when nothing of that kind was paused.
    bool resumeMusic();
    bool resumeAmbient();

    bool isPlaying() const;
    bool isMusicPlaying() const;
    bool isAmbientPlaying() const;
    // The music (ambient) was started since the last set, stop or play.
    bool isMusicDone() const;
    bool isAmbientDone() const;

    // The parsed specs, for the callers that show or test them.
    const std::string& musicName() const;
    const std::string& ambientName() const;
    int musicPackage() const;
    int ambientPackage() const;

private:
    Tomora_Internal::MusicAndAmbientImp* mImp;
};

} // namespace Tomora
