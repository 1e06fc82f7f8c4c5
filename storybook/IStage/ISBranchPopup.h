// The book engine's questions to the stage's pop-ups: the branch-choice box,
// where the reader chooses how the story goes on, and the badge pop-ups the
// outro waits for (neutral until the reward pop-ups are built: no badge
// shows).
#pragma once
#include <cstdint>

struct _XUIOBJ;
struct ISSequencerStateChanged;

// The framework message box's own callbacks: a press inside the box (the
// digit of a pressed "Button" element, else -1), the start (0) and end (1)
// of each transition with the box's state, and the box having left.
typedef void (*PFN_ISBRANCH_BUTTONS)(_XUIOBJ* box, int32_t index, _XUIOBJ* pressed);
typedef void (*PFN_ISBRANCH_TRANSITION)(_XUIOBJ* box, uint32_t state, int32_t ended);
typedef void (*PFN_ISBRANCH_CLOSE)(_XUIOBJ* box, int32_t index, void* data, uint32_t size);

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

// Shows the branch-choice box on the popup page ("ISSpreadBranchSection_4",
// "_3" or "ISSpreadBranchSection" by the visual count); the chosen branch
// reaches the engine once the box has left. The show's result; 0x80004005
// while another branch box is up.
int ISUI_MessageBox_Branch(const ISSpreadBranchSelectionParams* params);
// True from the start of a branch box's arrival to the end of its leaving.
bool ISUI_IsSpreadBranchSelectePromptingVisible();

// The default handlers of the branch box.
void ISBranchSelectionButtonsHandle(_XUIOBJ* box, int32_t index, _XUIOBJ* pressed);
void ISBranchSelectionTransHandle(_XUIOBJ* box, uint32_t boxState, int32_t ended);
void ISBranchSelectionHandle(_XUIOBJ* box, int32_t index, void* data, uint32_t size);

// The object the tip sequences report to: the running tip, whether a choice
// waits for its tip's end, the open box and the choice to launch.
struct _audioHandler {
    unsigned* runningInst;
    bool* branchFinished;
    _XUIOBJ* box;
    int* selectedIndex;

    // A tip that stopped or ended: no tip runs; a choice waiting for it
    // closes the box.
    void stateChangedNotify(const ISSequencerStateChanged& changed);
};

// True while a badge pop-up is shown or pop-up requests are queued.
bool ISUI_IsShowingBadgePopUp();
