// The book's music and ambient player: one music and one ambient sound-cue
// sequence at a time, paused and resumed around movies, mini-games and pauses.
#pragma once

namespace Tomora {

class MusicAndAmbient {
public:
    MusicAndAmbient();
    virtual ~MusicAndAmbient();
    MusicAndAmbient(const MusicAndAmbient&) = delete;
    MusicAndAmbient& operator=(const MusicAndAmbient&) = delete;

    bool isMusicPlaying() const;
    bool isAmbientPlaying() const;
    void pauseMusic();
    void pauseAmbient();
    // Non-zero when something was resumed.
    int resumeAmbient();
    void resumeMusic();
};

} // namespace Tomora
