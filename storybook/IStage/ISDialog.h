// The stage's popups for code and scripts: activity popups with their skins,
// message, reward and dictionary boxes, the activity HUD's texts, the
// end-of-book question buttons and the page-hint indicator of the compact HUD.
#pragma once
#include <cstdint>

#include "Tomora/TomoraTypes.h"

struct _XUIOBJ;
struct ShakeAndDragInfo;

// The init data an activity popup receives with Init; valid only while the
// opening call runs.
struct ISActivityInitData {
    uint32_t cbSize;  // sizeof(ISActivityInitData)
    const char* szVisual;
    // The prefix the activity's skin visuals are registered under, or null.
    const char* szPrefix;
    uint32_t reserved0[8];
    uint32_t cbData;
    // The caller's data: for the activity states a pointer to the activity's
    // curriculum pointer.
    void* pvData;
    uint32_t reserved1[3];
};

// The room a caller gives the skin prefix that the marksman and drag-and-drop
// openers hand back.
const unsigned kISVisualPrefixSize = 64;

// Builds the activity popup from the only child of the visual (under the
// prefix) below parent, initialises it with an ISActivityInitData and plays
// its opening transition; the transition's result. 0x80004005 for a missing
// visual, parent or child.
int ISUI_ShowActivity(const char* visual, _XUIOBJ* parent, void* data, unsigned size, const char* prefix);
// With the book scene's visual prefix when the visual is registered under it.
int ISUI_ShowBinaryChoice(const char* visual, _XUIOBJ* parent, void* data, unsigned size, const char* skinPath,
                          char* outPrefix);
int ISUI_ShowShakeAndDrag(const char* visual, _XUIOBJ* parent, ShakeAndDragInfo* info);
// Load the activity's skin under a new prefix first ("X.xml" gives "X.xui";
// drag and drop takes "DragAndDrop_Skin.xui" from the folder of skinPath).
// outPrefix (kISVisualPrefixSize bytes) gets the prefix, empty when the skin
// did not load; the activity then opens without one.
int ISUI_ShowMarksman(const char* visual, _XUIOBJ* parent, void* data, unsigned size, const char* skinPath,
                      char* outPrefix);
int ISUI_ShowDragAndDrop(const char* visual, _XUIOBJ* parent, void* data, unsigned size, const char* skinPath,
                         char* outPrefix);
// Loads the skin file (a path as it stands) under a new prefix and opens the
// activity with it; outPrefix as above.
int ISUI_ShowActivityWithSkin(const char* visual, _XUIOBJ* parent, void* data, unsigned size, const char* skinFile,
                              char* outPrefix);
// Close the activity popup of that kind when one is open; always 0.
int ISUI_CloseBinaryChoice();
int ISUI_CloseDragAndDrop();
int ISUI_CloseMarksman();
int ISUI_CloseShakeAndDrag();
// Closes box, or with null the topmost popup of the popup layer; 0x80004005
// when there is none or box is the popup page itself.
int ISUI_Close(_XUIOBJ* box);

// A "NotifyBox" message box on the popup page.
int ISUI_MessageBox(const char* title, const char* text, int buttonCount, const char** buttonTexts);
int ISUI_MessageBox_YesNo(int a, int b, _XUIOBJ* parent);
int ISUI_MessageBox_ReadModeTransfer();
int ISUI_ShakeAndDrag_ShakeHint();
int ISUI_MessageBox_LevelUp();
int ISUI_ShowRewardBox(int value, void* data);
int ISUI_ShowVDBox(void* data);

// The activity HUD's texts: a count below 1 and a time below 1 ms clear
// theirs; the time shows as minutes (at most 99) and seconds. Always 0.
int ISActivity_SetCAText(int n);
int ISActivity_SetWaText(int n);
int ISActivity_SetTimerText(int ms);
// The book engine runs an activity / the current page has one.
bool ISActivity_IsRunning();
bool ISActivity_IsEnabled();
// The end-of-book question buttons ("EOB_Question..." stage buttons) under
// scene (default: the book scene). Enable and Show reach the direct children
// (index negative or past the last: all); 0x80004005 when there is none.
int ISActivity_EOB_EnableTexts(int enable, int index, _XUIOBJ* scene);
int ISActivity_EOB_ShowTexts(int show, _XUIOBJ* scene);
// The first three buttons among all descendants by id, in one process-wide
// array; outCount gets how many were found (up to 3).
_XUIOBJ** ISActivity_EOB_GetTexts(int* outCount, _XUIOBJ* scene);
// Not offered: 0x80004005.
int ISActivity_EOB_ResetTexts(_XUIOBJ* scene);
int ISActivity_SD_DropTexts();

// Tells the compact HUD's indicator about a new page, once per page.
void ISCore_IndicatorEnterNewPage();
// 0 tilt or shake, 1 drag, 2 blow.
void ISCore_NotifyIndicatorDone(Tomora::IndicatorType type);
