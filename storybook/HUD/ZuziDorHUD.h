// "ZuziDorHUD": the book's full HUD on the menu layer, with the spread table
// of contents, the mini-game and activity menu, the reading-level, read-mode
// and recording menus. A choice plays its sound and closes the HUD; it takes
// effect through actionInfo once the sound has stopped and the closing
// transition has ended (pages and games directly at the transition's end).
#pragma once
#include <string>
#include <vector>

#include "GEBase/Math/tVector.h"
#include "HUD/HUDPressSound.h"
#include "xui/Core/XuiObjectImplBase.h"

struct _FTFont;
struct XUIMessageInput;
struct XUIMessageTimer;
struct XUIMessageTransition;

class ZuziDorHUD : public XuiObjectImplBase<ZuziDorHUD> {
public:
    static constexpr const char* kClassName = "ZuziDorHUD";
    static constexpr const char* kBaseClassName = "XuiScene";

    // One map entry: button number, value (spread index or mini-game id),
    // page.
    typedef tMath::tVector<int, 3> TocEntry;
    typedef std::vector<TocEntry> TocMap;

    static XUIRESULT CreateInstance(_XUIOBJ* hObj, void** instance);

    // Reads "<button,value-page>" entries; malformed entries and numbers that
    // do not fit an int are skipped with a trace.
    static void MakeTocMap(TocMap& map, const std::string& text);
    // The child path of level n (1-3) of "ReadingLevel" or mode n (0-2) of
    // "ReadingMode"; other groups leave out unchanged.
    static void GetControlName(int n, const char* group, std::string& out);
    static void GetAnimationString(int n, const char* group, std::string& big, std::string& endBig);
    static XUIRESULT GotoAndPlayControllNameFrame(_XUIOBJ* control, const char* from, const char* to);
    // Plays the object's timeline between two named frames; 0x80004005 without
    // a timeline, 0 (nothing played) when a frame is missing.
    static XUIRESULT GotoAndPlayTimeLineNameFrame(_XUIOBJ* object, const char* fromFrame, const char* toFrame,
                                                  int notify);
    // Formats the configured preview path with the book name and n and gives
    // it to the button; a format other than one "%s" then one "%d" is traced
    // and sets nothing.
    static void SetPreviewImage(_XUIOBJ* button, const char* name, const char* configKey, int n);
    static void PlayLevelSound(const std::string& level);
    // The fonts of the text looks of the book's HUD skin ("HUDSkin_2"), made
    // now, each to be destroyed with FTF_DestroyFont: the compact HUD holds
    // them, so that the touch that opens this HUD rasterises no font.
    static std::vector<_FTFont*> MakeSkinFonts();
    void PlayAnimate(_XUIOBJ* control, const char* small, const char* endSmall, const char* big, const char* endBig,
                     const char* popupDown, const char* endPopupDown);

    XUIRESULT OnCreate();
    XUIRESULT OnDestroy();
    XUIRESULT OnWantFocus(int32_t* want, int32_t& handled);
    XUIRESULT OnNotifyPress(_XUIOBJ* control, int32_t& handled);
    XUIRESULT OnNotifyPressRelease(_XUIOBJ* control, int32_t& handled);
    XUIRESULT OnTimelineEnd(_XUIOBJ*, int32_t&) { return XUI_S_OK; }
    XUIRESULT OnInit(XUIMessageInit* init, int32_t& handled);
    XUIRESULT OnTransitionStart(XUIMessageTransition* transition, int32_t& handled);
    XUIRESULT OnTransitionEnd(XUIMessageTransition* transition, int32_t& handled);
    XUIRESULT OnKeyDown(XUIMessageInput* input, int32_t& handled);
    XUIRESULT OnTimer(XUIMessageTimer* timer, int32_t& handled);

    void InitSpreadTOC();
    void InitMiniGameTOC();
    void InitReadingLevelSubMenu();
    void InitReadModeSubMenu();
    void InitRecordSubMenu();
    void HandleSpreadTOCButton();
    void HandleMiniGameTOCButton();
    void HandleRecordSwitcher();

    std::string m_ReadingLevel;
    std::string m_ReadMode;
    std::string m_PageType;
    std::string m_RecordState;
    std::string m_ReadingLevelBig, m_ReadingLevelEndBig;
    std::string m_ReadModeBig, m_ReadModeEndBig;
    std::string m_PageTypeBig, m_PageTypeEndBig;
    std::string m_RecordBig, m_RecordEndBig;
    std::string m_LastPressed;
    std::string m_OpenMenu;
    std::string m_Skin;

    _XUIOBJ* m_hDownArrow = nullptr;
    _XUIOBJ* m_hLevelButtons[3] = {};
    _XUIOBJ* m_hModeButtons[3] = {};

    int m_nSpreadButtonCount = 0;
    int m_nSpreadSelected = 0;
    int m_nSelectedSpread = 0;
    int m_nSelectedSpreadPage = 0;
    TocMap m_SpreadMap;

    int m_nMiniGameCount = 0;
    int m_nMiniGameButtonCount = 0;
    int m_nMiniGameSelected = 0;
    int m_nMiniGameValue = 0;
    int m_nMiniGamePage = 0;
    TocMap m_MiniGameMap;

    // A choice closed the HUD, heard as it was pressed or released: the way
    // out that the choice starts plays no close sound of its own.
    bool m_bCloseSoundPlayed = false;
    HUDPressSound m_PressSound;

private:
    // Plays the close sound, unless the press of the choice was heard, and
    // navigates the menu layer back.
    void CloseHUD();
    // The tutorial step of every menu opener: the menu's sound when the
    // tutorial was heard, else the tutorial on slot 10; the menu is open.
    void OpenMenu(int tutorial, const char* sound, const char* tutorialSequence, const char* menu);
    // The entry of a pressed button: its map entry, else value button - 1
    // and page 1.
    static void SelectEntry(const TocMap& map, int button, int& value, int& page);
    // The number after prefix in the last pressed id, 0 when there is none.
    int PressedNumber(const char* prefix) const;
    // Every numbered button of the format but the selected one returns to
    // its standard visual.
    void ResetButtons(const char* format, int count, int selected);
};
