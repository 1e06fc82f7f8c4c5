#include "IStage/ISSound.h"

// Nothing plays through the stage's listener until the stage's sound plays
// are built, so there is nothing of the stage's to stop.
int ISSnd_StopAll() { return 0; }
