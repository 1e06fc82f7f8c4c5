#include "Tomora/MusicAndAmbient.h"

namespace Tomora {

// Nothing plays until the player is built on the sound-cue sequencer.
MusicAndAmbient::MusicAndAmbient() = default;
MusicAndAmbient::~MusicAndAmbient() = default;

bool MusicAndAmbient::isMusicPlaying() const { return false; }
bool MusicAndAmbient::isAmbientPlaying() const { return false; }
void MusicAndAmbient::pauseMusic() {}
void MusicAndAmbient::pauseAmbient() {}
int MusicAndAmbient::resumeAmbient() { return 0; }
void MusicAndAmbient::resumeMusic() {}

} // namespace Tomora
