// The sample book's tour as its host test checks it, for the runs that play
// it with the title started later than the host's first frame (through the
// launcher).
#pragma once
#include <string>
#include <vector>

namespace sampletour {

// The frames of the tour that the checks look at, after the splash.
std::vector<int> tourShotFrames();
// The tour's checks of its saved frames in `out`, each frame `late` frames
// after the title's own frame number.
void expectTheTourFrames(const std::string& out, int late);

} // namespace sampletour
