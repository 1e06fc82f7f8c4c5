// The level music of the activity popups: the book's music and ambient
// sound give way to it, it plays from the activities' sound package with
// the popup's own state callback (which starts it again when it ends), and
// when it stops the page's ambient sound comes back.
#pragma once
#include <string>

#include "IStage/ISSequencer.h"

namespace IStage {

// Plays the music with the callback; the instance, or kNoMusic when the
// name is empty or the package does not hold it (traced as
// "<owner>: Play Music Failed: <name>!").
unsigned ISActivity_PlayMusic(const std::string& name, const ISSeqStateDelegate& callback, const char* owner);
// Stops the instance without a notification (none for kNoMusic), sets it to
// kNoMusic and lets the book play the page's ambient sound again.
void ISActivity_StopMusic(unsigned& instance);

constexpr unsigned kNoMusic = 0xFFFFFFFFu;

}  // namespace IStage
