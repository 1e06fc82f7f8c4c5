// The stage's sound functions over the sound system: sounds the stage started
// for pages, scripts and controls, told apart from others by the stage's
// listener.
#pragma once

// Stops the current music and ambient sound and every stage-started effect
// and speech; sounds started elsewhere keep playing. 0.
int ISSnd_StopAll();
