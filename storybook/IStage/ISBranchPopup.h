// The book engine's questions to the stage's pop-ups: the branch-choice box
// and the badge pop-ups the outro waits for. Neutral until the branch box and
// the reward pop-ups are built: the branch box is refused and no badge shows.
#pragma once

struct _XUIOBJ;

typedef int (*PFN_ISBRANCH_BUTTONS)(_XUIOBJ* box, int index, _XUIOBJ* pressed);
typedef int (*PFN_ISBRANCH_TRANSITION)(_XUIOBJ* box, unsigned long state, int ended);
typedef int (*PFN_ISBRANCH_CLOSE)(_XUIOBJ* box, int index, void* data, unsigned int size);

// Filled by the caller and read only during ISUI_MessageBox_Branch; null
// handlers leave the stage's default ones in force.
struct ISSpreadBranchSelectionParams {
    const char* caption = nullptr;
    const char* text = nullptr;
    const char** buttonTexts = nullptr;
    // Chooses the box's visual and is its button count.
    int visualCount = 0;
    // Per choice: the icon image and the clickable text.
    const char** imageNames = nullptr;
    const char** texts = nullptr;
    int choiceCount = 0;
    PFN_ISBRANCH_BUTTONS buttonsHandler = nullptr;
    PFN_ISBRANCH_CLOSE closeHandler = nullptr;
    PFN_ISBRANCH_TRANSITION transitionHandler = nullptr;
};

// Shows the branch-choice box; the chosen branch reaches the engine once the
// box has left. 0x80004005 when it is not shown.
int ISUI_MessageBox_Branch(const ISSpreadBranchSelectionParams* params);
// True while a badge pop-up is shown or pop-up requests are queued.
bool ISUI_IsShowingBadgePopUp();
