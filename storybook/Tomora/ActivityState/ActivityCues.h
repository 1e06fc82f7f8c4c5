// The cue package that the activities play their sounds from, and the play
// types they pass with a cue.
#pragma once

namespace Tomora {
namespace ActivityCues {

const int kActivityPackage = 4;
const int kPlayTypeAuto = -1;
const int kPlayTypeMusic = 1;

} // namespace ActivityCues
} // namespace Tomora
