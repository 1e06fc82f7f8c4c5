// The reward pages: badge pop-ups shown one at a time from the reward queue.
#pragma once

// Shows the next queued reward pop-up when none is on screen.
void ISUI_CheckRewardPagePopupEvent();
