/*
 * Runs the reading menu: it opens sub-menus and tables of contents, notes what the user picks and
 * acts on it while the menu leaves. OnInit loads the skin and the book's button counts and maps,
 * which the later handlers read. A press opens a sub-menu or selects a table entry, a release
 * confirms a choice and closes through CloseHUD, and OnTransitionEnd then opens the chosen page,
 * spread or mini-game. m_LastPressed carries the choice through these steps, so it must keep its
 * value from the release to the end of the way out. The tutorial archive decides whether a menu or
 * mode plays its tutorial or its short sound.
 */
#include "HUD/ZuziDorHUD.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "GEBase/trace.h"
#include "HUD/HUD.h"
#include "HUD/HUDControls.h"
#include "IStage/ISCore.h"
#include "IStage/ISObjectCast.h"
#include "IStage/ISScene.h"
#include "IStage/ISSndSequencer.h"
#include "IStage/ISStageContext.h"
#include "IStage/IStageModule.h"
#include "Tomora/QzEngine.h"
#include "Tomora/TomoraTypes.h"
#include "UserProfile/ArchiveTutorial.h"
#include "UserProfile/PlayerProfile.h"
#include "ZuziDor/ZuziDorConfig.h"
#include "xui/Class/XuiButtonClass.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Class/XuiTextClass.h"
#include "xui/Class/XuiVisualClass.h"
#include "xui/Core/XuiTimeline.h"

namespace {

const char kTraceFile[] = "HUD/HUD";
const XUIRESULT kFail = static_cast<XUIRESULT>(0x80004005);
const char kCloseSound[] = "UI_HUD_Icon_CloseSFX_CloseSFX";
// Width used when a bounds request is not answered: the screen's.
const float kScreenWidth = 480.0f;

#define HUD_TRACE(...)                                                   \
    do {                                                                 \
        TraceCategoryGuard hudTraceGuard_(kTraceCategoryAll);            \
        trace(kTraceFile, __LINE__, false, false, false, __VA_ARGS__); \
    } while (0)

// The value starts empty and stays so if GetBookParam writes nothing. Callers rely on that: OnInit
// fails on an empty skin, and MakeTocMap adds no entry for an empty text.
std::string BookString(const char* key)
{
    std::string value;
    const char* book = ISCore_GetBookName();
    ZuziDorConfig::GetBookParam(value, key, book ? book : "");
    return value;
}

// Starts at 0, so a count that is not written means no buttons.
int BookInt(const char* key)
{
    int value = 0;
    const char* book = ISCore_GetBookName();
    ZuziDorConfig::GetBookParam(value, key, book ? book : "");
    return value;
}

void Slashes(std::string& path)
{
    for (char& c : path)
        if (c == '\\')
            c = '/';
}

using HUDControls::IdOf;

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// A control by its path under root; null when it is missing.
_XUIOBJ* Find(_XUIOBJ* root, const char* path) { return Xui::XuiFindChild(root, path, nullptr); }

// A control anywhere under root.
_XUIOBJ* FindAnywhere(_XUIOBJ* root, const char* id) { return Xui::XuiFindChildAll(root, id, nullptr); }

// Starts at 0, so a question nobody answers reads as no; OnKeyDown then treats the arrow as
// disabled or hidden.
int32_t AskInt(_XUIOBJ* control, uint32_t message)
{
    int32_t value = 0;
    XuiSendMessageData(control, message, &value, sizeof(value));
    return value;
}

void SetInt(_XUIOBJ* control, uint32_t message, int32_t value)
{
    XuiSendMessageData(control, message, &value, sizeof(value));
}

float WidthOf(_XUIOBJ* object)
{
    XUIMessageGetBounds bounds = {kScreenWidth, 0.0f};
    // Built by hand instead of through XuiSendMessageData, because bHandled has to be read after
    // the send: a send may succeed without anyone having filled in the bounds.
    XUIMessage message;
    XuiMessage(&message, XM_GET_BOUNDS);
    message.cbData = sizeof(bounds);
    message.pvData = &bounds;
    if (!object || XUI_FAILED(XuiSendMessage(object, &message)) || !message.bHandled)
        return kScreenWidth;
    return bounds.width;
}

// True when the format holds exactly one "%s" and after it one "%d" and no
// other conversion ("%%" is a plain percent sign).
bool IsPreviewFormat(const std::string& format)
{
    // The stage is 0 at the start, 1 after the "%s" and 2 after the "%d". "a/%s/%d.png" goes 0, 1,
    // 2 and passes; "%d/%s" fails at once, as a "%d" needs stage 1; "%s/%02d" fails because the
    // character after the second percent sign is 0.
    int stage = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%')
            continue;
        // A percent sign at the very end yields the null character, which matches no branch and is
        // refused.
        const char next = i + 1 < format.size() ? format[i + 1] : '\0';
        // Steps over the second character too, so that "%%d" is read as a percent sign followed by
        // a plain d and not as a "%d".
        ++i;
        if (next == '%')
            continue;
        if (next == 's' && stage == 0)
            stage = 1;
        else if (next == 'd' && stage == 1)
            stage = 2;
        else
            return false;
    }
    return stage == 2;
}

ArchiveTutorial* Tutorials() { return GetTitleArchiver()->data_of<ArchiveTutorial>(); }

// Checks the tutorial and answers whether it had been heard before.
bool HeardBefore(int tutorial)
{
    ArchiveTutorial* tutorials = Tutorials();
    const ETutorialType type = static_cast<ETutorialType>(tutorial);
    // Asking also marks the tutorial, so it should be asked once per choice: a second call for the
    // same tutorial answers true.
    if (tutorials->IsTutorialChecked(type))
        return true;
    tutorials->SetTutorialChecked(type);
    return false;
}

// A read-mode choice: its sound once the tutorial was heard, else the
// tutorial, on the mode's slot.
void PlayModeSound(int tutorial, const char* sound, const char* tutorialSequence, unsigned slot)
{
    // The slot must be the one OnTransitionEnd ends for the same control, which is its place in
    // kSlots plus one.
    actionInfo.playSequence(HeardBefore(tutorial) ? sound : tutorialSequence, slot, 1);
}

}  // namespace

XUIRESULT ZuziDorHUD::CreateInstance(_XUIOBJ* hObj, void** instance)
{
    return CreateTaggedInstance(hObj, instance, "IStage/../HUD/HUD");
}

XUIRESULT ZuziDorHUD::OnCreate()
{
    m_nSpreadSelected = m_nSelectedSpread = m_nSelectedSpreadPage = 0;
    m_nMiniGameSelected = m_nMiniGameValue = m_nMiniGamePage = 0;
    return XUI_S_OK;
}

// Reads entries of the form "<button,value-page>" and appends them to map, so a caller wanting a
// fresh map clears it first. In "<3,5-2>" the comma stores 3, the dash stores 5 and the closing
// bracket stores 2 and adds the entry (3, 5, 2). Blanks and line ends are ignored, and a part
// whose separator is missing stays 0.
void ZuziDorHUD::MakeTocMap(TocMap& map, const std::string& text)
{
    long long number = 0;
    bool overflow = false;
    bool open = false;
    bool broken = false;
    TocEntry entry(0, 0, 0);
    // Moves the number read so far into a field and starts the next one. A number that was too
    // large stores 0 and marks the whole entry as broken, so it is dropped at its closing bracket.
    auto take = [&](int& slot) {
        if (overflow)
            broken = true;
        slot = static_cast<int>(overflow ? 0 : number);
        number = 0;
        overflow = false;
    };
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            number = number * 10 + (c - '0');
            // 2147483647 still fits, 2147483648 sets the flag. Going back to 0 keeps the sum small
            // however many digits follow, and the flag stays set until the number is taken.
            if (number > INT_MAX) {
                overflow = true;
                number = 0;
            }
        } else if (c == ',') {
            take(entry[0]);
        } else if (c == '-') {
            take(entry[1]);
        } else if (c == '<') {
            // A new opening bracket gives up the unfinished entry and starts afresh: "<1,2<3,4-5>"
            // yields just (3, 4, 5).
            if (open)
                HUD_TRACE("MakeTocMap: entry without '>' skipped in \"%s\"", text.c_str());
            open = true;
            broken = false;
            entry = TocEntry(0, 0, 0);
            number = 0;
            overflow = false;
        } else if (c == '>') {
            // Digits read outside an entry are thrown away here together with the bracket.
            if (!open) {
                HUD_TRACE("MakeTocMap: '>' without '<' skipped in \"%s\"", text.c_str());
                number = 0;
                overflow = false;
                continue;
            }
            take(entry[2]);
            if (broken)
                HUD_TRACE("MakeTocMap: number too large, entry skipped in \"%s\"", text.c_str());
            else
                map.push_back(entry);
            open = false;
        } else if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
            // A stray character does not spoil its entry: "<3,x5-2>" still gives (3, 5, 2).
            HUD_TRACE("MakeTocMap: stray character '%c' skipped in \"%s\"", c, text.c_str());
        }
    }
    // The text ended inside an entry, which is reported and not added.
    if (open)
        HUD_TRACE("MakeTocMap: entry without '>' skipped in \"%s\"", text.c_str());
}

// Builds the path of a button from its number. Reading levels count from 1 and reading modes from
// 0, so 2 gives "Reading level\ReadingLevel_2" for a level and "Reading mode\Read on my own" for a
// mode. A number out of range leaves the folder with its trailing backslash, and a null or unknown
// group leaves out untouched.
void ZuziDorHUD::GetControlName(int n, const char* group, std::string& out)
{
    if (!group)
        return;
    if (std::strcmp(group, "ReadingLevel") == 0) {
        out = "Reading level\\";
        if (n >= 1 && n <= 3)
            out += "ReadingLevel_" + std::to_string(n);
    } else if (std::strcmp(group, "ReadingMode") == 0) {
        static const char* const kModes[] = {"Read to me", "Read with me", "Read on my own"};
        out = "Reading mode\\";
        if (n >= 0 && n <= 2)
            out += kModes[n];
    }
}

// Derives the frame names from the part after the backslash: level 2 gives "ReadingLevel_2_big"
// and "End_ReadingLevel_2_big".
void ZuziDorHUD::GetAnimationString(int n, const char* group, std::string& big, std::string& endBig)
{
    std::string name;
    GetControlName(n, group, name);
    const size_t slash = name.find('\\');
    // True for an unknown group or a number out of range; both outputs then keep what they held.
    if (slash == std::string::npos || slash + 1 == name.size())
        return;
    big = name.substr(slash + 1) + "_big";
    endBig = "End_" + big;
}

XUIRESULT ZuziDorHUD::GotoAndPlayControllNameFrame(_XUIOBJ* control, const char* from, const char* to)
{
    return XuiControlPlayVisualRangeEx(control, from, from, to, 0);
}

XUIRESULT ZuziDorHUD::GotoAndPlayTimeLineNameFrame(_XUIOBJ* object, const char* fromFrame, const char* toFrame,
                                                   int notify)
{
    XUITimeline* timeline = nullptr;
    if (XUI_FAILED(XuiElementGetTimeline(object, &timeline)) || !timeline)
        return kFail;
    const XUINamedFrame* from = XUITimeline_FindNamedFrame(timeline, fromFrame);
    const XUINamedFrame* to = XUITimeline_FindNamedFrame(timeline, toFrame);
    // A missing frame name counts as nothing to play and still reports success, unlike a missing
    // timeline, which fails above.
    if (!from || !to)
        return XUI_S_OK;
    XUITimeline_GotoFrame(timeline, from->nFrame);
    XUITimeline_Play(timeline, from->nFrame, from->nFrame, to->nFrame, 0, notify);
    return XUI_S_OK;
}

void ZuziDorHUD::SetPreviewImage(_XUIOBJ* button, const char* name, const char* configKey, int n)
{
    std::string format;
    ZuziDorConfig::GetParam(format, configKey);
    Slashes(format);
    // The configured text is about to serve as a printf format with a string and an int, so any
    // other set of conversions must be stopped before snprintf reads its arguments.
    if (!IsPreviewFormat(format)) {
        HUD_TRACE("SetPreviewImage: %s \"%s\" is not a path with one %%s and one %%d; no preview for %s", configKey,
                  format.c_str(), name ? name : "");
        return;
    }
    const char* book = ISCore_GetBookName();
    char path[512];
    const int length = std::snprintf(path, sizeof(path), format.c_str(), book ? book : "", n);
    // snprintf returns the length it needed without the terminator, so 511 still fits and 512
    // means the path was cut. A cut path is not sent, and the button keeps the image it has.
    if (length < 0 || static_cast<size_t>(length) >= sizeof(path)) {
        HUD_TRACE("SetPreviewImage: the preview path of %s is too long", name ? name : "");
        return;
    }
    XUIMessageSourceImage image = {path};
    XuiSendMessageData(XuiGetOuter(button), XM_SET_SOURCE_DATA_IMAGE, &image, sizeof(image));
}

void ZuziDorHUD::PlayLevelSound(const std::string& level)
{
    // The level is the last digit of the control's id, so "ReadingLevel_2" gives 2; an empty id
    // gives 0 and plays nothing.
    const int n = level.empty() ? 0 : level.back() - '0';
    if (n < 1 || n > 3)
        return;
    // With levelType "0" the sounds sit one step higher: level 2 plays the cue of ReadingLevel3.
    // The slot below still uses the plain level, because OnTransitionEnd works from the button's
    // id.
    const int sound = BookString("levelType") == "0" ? n + 1 : n;
    const std::string name =
        "UI_HUD_Icon_ReadingLevel" + std::to_string(sound) + "_ReadingLevel" + std::to_string(sound);
    actionInfo.playSequence(name.c_str(), static_cast<unsigned long>(n), 1);
}

// Plays nothing itself: it files the two "big" frame names under the group the control belongs to
// and ignores the other names. InitRecordSubMenu later plays the pair kept for recording.
void ZuziDorHUD::PlayAnimate(_XUIOBJ* control, const char*, const char*, const char* big, const char* endBig,
                             const char*, const char*)
{
    const std::string id = IdOf(control);
    std::string* bigName = nullptr;
    std::string* endName = nullptr;
    if (id == "ReadingLevel_1" || id == "ReadingLevel_2" || id == "ReadingLevel_3")
        bigName = &m_ReadingLevelBig, endName = &m_ReadingLevelEndBig;
    else if (id == "Read with me" || id == "Read on my own" || id == "Read to me")
        bigName = &m_ReadModeBig, endName = &m_ReadModeEndBig;
    else if (id == "Title page" || id == "Story page" || id == "Glossary page" || id == "Reword page")
        bigName = &m_PageTypeBig, endName = &m_PageTypeEndBig;
    else if (id == "Start recording" || id == "My vorce off")
        bigName = &m_RecordBig, endName = &m_RecordEndBig;
    // A control of no known group leaves all the stored names as they are.
    if (!bigName)
        return;
    *bigName = big ? big : "";
    *endName = endBig ? endBig : "";
}

// Reads the same book parameter as OnInit, so the fonts belong to the skin that the menu loads. An
// empty name or "NONE" gives an empty list.
std::vector<_FTFont*> ZuziDorHUD::MakeSkinFonts()
{
    std::string skin = BookString("HUDSkin_2");
    Slashes(skin);
    if (skin.empty() || skin == "NONE")
        return {};
    return Xui::XuiMakeSkinFonts(skin.c_str());
}

XUIRESULT ZuziDorHUD::OnInit(XUIMessageInit*, int32_t& handled)
{
    handled = 1;
    // Starts before the skin is loaded, so the opening sound is heard even when the load fails.
    ISSnd_PlaySequenceUI("UI_HUD_Icon_OpenSFX_OpenSFX", 0, 0);
    std::string skin = BookString("HUDSkin_2");
    Slashes(skin);
    const std::string prefix = Xui::XuiGenAutoVisualPrefix();
    if (skin.empty() || XUI_FAILED(XuiLoadVisualFromText(skin.c_str(), prefix.c_str()))) {
        HUD_TRACE("ZuziDorHUD::OnInit XuiLoadVisualFromText failed! %s", skin.c_str());
        return kFail;
    }
    // Set after a successful load and not before, because OnDestroy takes a non-empty name to mean
    // that there are visuals to free.
    m_Skin = skin;
    XUIMessageGetSetVisualPrefix set = {prefix.c_str()};
    XuiSendMessageData(XuiGetOuter(m_hObj), XM_SET_VISUAL_PREFIX, &set, sizeof(set));

    _XUIOBJ* scene = XuiGetOuter(m_hObj);
    // Kept for OnKeyDown, which sends its press to this arrow.
    m_hDownArrow = FindAnywhere(scene, "Down_Arrowhead");
    std::string name;
    // Index 0 holds level 1 but mode 0, as the two groups count from different numbers.
    for (int n = 0; n < 3; ++n) {
        GetControlName(n + 1, "ReadingLevel", name);
        m_hLevelButtons[n] = Find(scene, name.c_str());
        GetControlName(n, "ReadingMode", name);
        m_hModeButtons[n] = Find(scene, name.c_str());
    }
    // Books with levelType "1" take the pictures of the level buttons from the configuration,
    // under "Root.HUD_Readlevel_1" to "Root.HUD_Readlevel_3". A button the skin lacks is passed
    // over.
    if (BookString("levelType") == "1") {
        for (int n = 0; n < 3; ++n) {
            if (!m_hLevelButtons[n])
                continue;
            std::string image;
            ZuziDorConfig::GetParam(image, "Root.HUD_Readlevel_" + std::to_string(n + 1));
            XUIMessageSourceImage source = {image.c_str()};
            XuiSendMessageData(m_hLevelButtons[n], XM_SET_SOURCE_DATA_IMAGE, &source, sizeof(source));
        }
    }
    m_nSpreadButtonCount = 0;
    m_nMiniGameButtonCount = 0;
    m_nSpreadButtonCount = BookInt("SpreadTocButtonCount");
    m_nMiniGameButtonCount = BookInt("MiniGameTocButtonCount");
    m_nMiniGameCount = BookInt("MiniGameCount");
    // MakeTocMap appends, so without clearing a second OnInit would add to the old entries.
    m_SpreadMap.clear();
    m_MiniGameMap.clear();
    MakeTocMap(m_SpreadMap, BookString("SpreadTocMapTable"));
    MakeTocMap(m_MiniGameMap, BookString("MiniGameTocMapTable"));
    return XUI_S_OK;
}

XUIRESULT ZuziDorHUD::OnDestroy()
{
    if (m_Skin.empty())
        return XUI_S_OK;
    if (const char* prefix = IStage::ISSceneVisualPrefix(m_hObj)) {
        // Copied so that the name outlives whatever the freeing does to the text it came from.
        const std::string copy = prefix;
        XuiFreeVisuals(copy.c_str());
    }
    return XUI_S_OK;
}

XUIRESULT ZuziDorHUD::OnWantFocus(int32_t* want, int32_t& handled)
{
    // Answers no and claims the message, so the menu scene itself does not ask for focus.
    if (want)
        *want = 0;
    handled = 1;
    return XUI_S_OK;
}

XUIRESULT ZuziDorHUD::OnTimer(XUIMessageTimer*, int32_t& handled)
{
    handled = 1;
    return XUI_S_OK;
}

// Shared start of the sub-menus. The first opening plays the tutorial in slot 10, and HeardBefore
// marks it in the same step, so later openings get the short press sound. m_OpenMenu is set either
// way.
void ZuziDorHUD::OpenMenu(int tutorial, const char* sound, const char* tutorialSequence, const char* menu)
{
    if (HeardBefore(tutorial)) {
        m_PressSound.playOnPress(sound);
    } else {
        // Armed first, as a cue with user value 10 that ended before may have
        // marked the slot's sound as stopped: the slot would end at once and
        // the tutorial's own end find nothing to lower the input lock.
        actionInfo.clearSlot(10);
        actionInfo.transEnd(10);
        actionInfo.playSequence(tutorialSequence, 10, 1);
    }
    m_OpenMenu = menu;
}

XUIRESULT ZuziDorHUD::OnNotifyPress(_XUIOBJ* control, int32_t& handled)
{
    handled = 1;
    // Stored before any handler runs, since PressedNumber takes the button number from it.
    m_LastPressed = IdOf(control);
    m_PressSound.pressed(m_LastPressed);
    // Comes before the handlers, as they start cues of their own.
    ISSnd_StopSequence(0, 0, 0);
    // A reference and not a copy: clearing m_LastPressed in the last branch empties id as well, so
    // nothing may compare it after that.
    const std::string& id = m_LastPressed;
    if (id == "ReadingMode") {
        // Numbered buttons such as "PreviewButton12" are matched by a part of their id, the others
        // by the whole id.
        InitReadModeSubMenu();
    } else if (Contains(id, "PreviewButton")) {
        HandleSpreadTOCButton();
    } else if (id == "TableofContents") {
        InitSpreadTOC();
    } else if (id == "MiniGames") {
        InitMiniGameTOC();
    } else if (Contains(id, "MiniGameButton")) {
        HandleMiniGameTOCButton();
    } else if (id == "MyRecord") {
        InitRecordSubMenu();
    } else if (id == "ReadingLevel") {
        InitReadingLevelSubMenu();
    } else if (id == "UserRecordSwither") {
        HandleRecordSwitcher();
    } else if (id == "BackGroundButton") {
        // Goes back only while the current menu scene is of this class, so a press that arrives
        // under another menu scene does not move it.
        if (IStage::ISObjectCast<ZuziDorHUD>(ISCore_CurrentScene(IStage::NavID_Menu)))
            ISCore_NavigateBack(IStage::NavID_Menu);
    } else {
        // Level and mode buttons end up here too. Their choice is made at the release, which reads
        // the id again.
        m_OpenMenu.clear();
        m_LastPressed.clear();
    }
    return XUI_S_OK;
}

void ZuziDorHUD::InitSpreadTOC()
{
    OpenMenu(ETT_StoryMap, "UI_HUD_Icon_StoryMap_StoryMap", "All_All_All_Tutorial_StoryMap", "TableofContents");
    _XUIOBJ* scene = XuiGetOuter(m_hObj);
    _XUIOBJ* group = Find(scene, "PreviewGroup");
    if (group)
        XuiElementSetShow(group, 1);
    const float sceneWidth = WidthOf(scene);
    const float groupWidth = group ? WidthOf(group) : kScreenWidth;

    m_nSelectedSpread = ISCore_GetSpreadIndex();
    m_nSelectedSpreadPage = ISCore_GetPageId();
    // Used when the map has no entry for the current page: spread 4 then marks button 5. An entry
    // (7, 4, 1) marks button 7 instead while page 1 of spread 4 is open.
    m_nSpreadSelected = m_nSelectedSpread + 1;
    for (const TocEntry& entry : m_SpreadMap) {
        if (entry[1] == m_nSelectedSpread && entry[2] == m_nSelectedSpreadPage) {
            m_nSpreadSelected = entry[0];
            break;
        }
    }
    // Five columns 75 apart with buttons 70 wide take 4 * 75 + 70 = 370. The row is centred in the
    // scene and then shifted into the group, which is taken to be centred as well; the scene width
    // cancels out, so a group 480 wide gives 55.
    const int x0 = static_cast<int>((sceneWidth - 370.0f) * 0.5f - (sceneWidth - groupWidth) * 0.5f);
    const int count = m_nSpreadButtonCount;
    // Covers two runs of count buttons. The test for a positive count also keeps the remainder
    // below from dividing by zero.
    for (int n = 1; count > 0 && n <= 2 * count; ++n) {
        char name[32];
        std::snprintf(name, sizeof(name), "PreviewButton%d", n);
        _XUIOBJ* button = FindAnywhere(scene, name);
        if (!button)
            continue;
        {
            // The trace level is 0 while the preview is set and is put back straight after;
            // leaving this block early would keep it at 0.
            const unsigned level = getTraceLevel();
            setTraceLevel(0);
            SetPreviewImage(button, name, "Root.HUDPreview", n);
            setTraceLevel(level);
        }
        // Buttons n and n + count share one place. With a count of 10, buttons 7 and 17 both get r
        // = 6, which is the second column of the second row, at x0 + 75 and 45.
        const int r = (n - 1) % count;
        const XUIVector position = {static_cast<float>(x0 + (r % 5) * 75), static_cast<float>((r / 5) * 45), 0.0f};
        XuiElementSetPosition(button, &position);
        XuiElementSetBounds(button, 70.0f, 40.0f);
        XuiElementSetShow(button, 1);
        if (n == m_nSpreadSelected)
            GotoAndPlayControllNameFrame(button, "NormalSel", "EndNormalSel");
        else
            GotoAndPlayControllNameFrame(button, "Normal", "EndNormal");
    }
    // Started last, when the buttons already have their places and pictures.
    GotoAndPlayTimeLineNameFrame(scene, "pop_up_preview_begin", "pop_up_preview_end", 1);
}

// Reads the digits right after the prefix, so "PreviewButton12" gives 12. A missing prefix, no
// digits or a number above INT_MAX gives 0, which is no button, as the names count from 1.
int ZuziDorHUD::PressedNumber(const char* prefix) const
{
    const size_t at = m_LastPressed.find(prefix);
    if (at == std::string::npos)
        return 0;
    long long n = 0;
    for (size_t i = at + std::strlen(prefix); i < m_LastPressed.size(); ++i) {
        const char c = m_LastPressed[i];
        if (c < '0' || c > '9')
            break;
        n = n * 10 + (c - '0');
        if (n > INT_MAX)
            return 0;
    }
    return static_cast<int>(n);
}

// Puts the other buttons back to their standard visual so that the new choice alone stays marked.
// The format must hold a single "%d", and a selection of 0 resets every button found.
void ZuziDorHUD::ResetButtons(const char* format, int count, int selected)
{
    _XUIOBJ* scene = XuiGetOuter(m_hObj);
    for (int n = 1; n <= count; ++n) {
        if (n == selected)
            continue;
        char name[32];
        std::snprintf(name, sizeof(name), format, n);
        if (_XUIOBJ* button = FindAnywhere(scene, name))
            XuiControlPlayStandardVisual(button);
    }
}

// The way back from a button to its target. Without an entry, button 4 stands for value 3 on page
// 1, which matches the button = spread + 1 rule in InitSpreadTOC. If a button is listed twice, the
// first entry wins.
void ZuziDorHUD::SelectEntry(const TocMap& map, int button, int& value, int& page)
{
    value = button - 1;
    page = 1;
    for (const TocEntry& entry : map) {
        if (entry[0] == button) {
            value = entry[1];
            page = entry[2];
            return;
        }
    }
}

void ZuziDorHUD::HandleSpreadTOCButton()
{
    const int n = PressedNumber("PreviewButton");
    m_nSpreadSelected = n;
    // Must come before the sound, which is picked by comparing the newly selected spread with the
    // reward spread.
    SelectEntry(m_SpreadMap, n, m_nSelectedSpread, m_nSelectedSpreadPage);
    m_PressSound.playOnPress(m_nSelectedSpread == ISCore_GetRewardSpreadId()
                                 ? "All_All_All_Tutorial_RewardPageBxit"
                                 : "UI_HUD_Icon_StorySpreadSelect_StorySpreadSelect");
    // Twice the count, as InitSpreadTOC lays out two runs of buttons.
    ResetButtons("PreviewButton%d", 2 * m_nSpreadButtonCount, n);
}

void ZuziDorHUD::InitMiniGameTOC()
{
    OpenMenu(ETT_Game, "UI_HUD_Icon_Game_Game", "All_All_All_Tutorial_Game", "MiniGames");
    _XUIOBJ* scene = XuiGetOuter(m_hObj);
    for (int n = 1; n <= 9; ++n) {
        char name[32];
        std::snprintf(name, sizeof(name), "MiniGameButton%d", n);
        _XUIOBJ* button = FindAnywhere(scene, name);
        if (!button)
            continue;
        // All nine names are visited so that surplus buttons get hidden: with a count of 4,
        // buttons 1 to 4 are shown and 5 to 9 are not.
        if (n <= m_nMiniGameButtonCount) {
            SetPreviewImage(button, name, "Root.HUDMiniGamePreview", n);
            XuiElementSetShow(button, 1);
        } else {
            XuiElementSetShow(button, 0);
        }
    }
    GotoAndPlayTimeLineNameFrame(scene, "MiniGame_Pop_Up", "MiniGame_pop_down", 1);
}

// Notes the choice without starting anything; the launch waits for OnTransitionEnd, when the menu
// has gone.
void ZuziDorHUD::HandleMiniGameTOCButton()
{
    const int n = PressedNumber("MiniGameButton");
    m_nMiniGameSelected = n;
    SelectEntry(m_MiniGameMap, n, m_nMiniGameValue, m_nMiniGamePage);
    m_PressSound.playOnPress("UI_HUD_Icon_GamesSelect_GamesSelect");
    ResetButtons("MiniGameButton%d", m_nMiniGameButtonCount, n);
}

void ZuziDorHUD::InitReadingLevelSubMenu()
{
    OpenMenu(ETT_ReadingLevel, "UI_HUD_Icon_ReadingLevel_ReadingLevel", "All_All_All_Tutorial_ReadingLevel",
             "ReadingLevel");
    _XUIOBJ* scene = XuiGetOuter(m_hObj);
    GotoAndPlayTimeLineNameFrame(scene, "Pop_up_1_up", "End_Pop_up_1_up", 1);
    const int level = ISCore_GetReadLevel();
    // The levels with a button end at 3, so from 4 up the menu opens with none checked.
    if (level >= 4)
        return;
    std::string name, big, endBig;
    GetControlName(level, "ReadingLevel", name);
    _XUIOBJ* button = Find(scene, name.c_str());
    if (!button)
        return;
    // Checks the current level's button and plays its "big" frames, so the menu opens with the
    // present setting marked.
    SetInt(button, XM_SET_CHECK_STATE, 1);
    GetAnimationString(level, "ReadingLevel", big, endBig);
    GotoAndPlayControllNameFrame(button, big.c_str(), endBig.c_str());
}

void ZuziDorHUD::InitReadModeSubMenu()
{
    OpenMenu(ETT_ReadingMode, "UI_HUD_Icon_ReadingMode_ReadingMode", "All_All_All_Tutorial_ReadingMode",
             "ReadingMode");
    _XUIOBJ* scene = XuiGetOuter(m_hObj);
    GotoAndPlayTimeLineNameFrame(scene, "Pop_up_2_up", "End_Pop_up_2_up", 1);
    if (ISCore_GetReadMode() > 2)
        return;
    // Read-to-me overrides the stored mode, and 0 is the index of "Read to me". The test above
    // looks at the stored mode first, so a mode above 2 marks no button even then.
    const int mode = ISCore_IsReadToMeEnable() ? 0 : ISCore_GetReadMode();
    std::string name, big, endBig;
    GetControlName(mode, "ReadingMode", name);
    _XUIOBJ* button = Find(scene, name.c_str());
    if (!button) {
        HUD_TRACE("Unable to find child control named: %s, mode: %d", name.c_str(), mode);
        return;
    }
    SetInt(button, XM_SET_CHECK_STATE, 1);
    GetAnimationString(mode, "ReadingMode", big, endBig);
    GotoAndPlayControllNameFrame(button, big.c_str(), endBig.c_str());
}

void ZuziDorHUD::InitRecordSubMenu()
{
    OpenMenu(ETT_Microphone, "UI_HUD_Icon_Microphone_Microphone", "All_All_All_Tutorial_Microphone", "MyRecord");
    m_RecordState = "My vorce off";
    _XUIOBJ* scene = XuiGetOuter(m_hObj);
    GotoAndPlayTimeLineNameFrame(scene, "Pop_up_5_up", "End_Pop_up_5_up", 1);
    _XUIOBJ* anim = Find(scene, "My record/UserRecordSwitherAnim");
    if (!anim)
        return;
    // The visual is chosen before the frames are played, since the frame names are looked up on
    // the control after the change.
    Xui::XuiControlSetVisual(anim, ISCore_IsUserRecordEnable() ? "On" : "Off");
    GotoAndPlayControllNameFrame(anim, m_RecordBig.c_str(), m_RecordEndBig.c_str());
}

void ZuziDorHUD::HandleRecordSwitcher()
{
    _XUIOBJ* anim = Find(XuiGetOuter(m_hObj), "My record/UserRecordSwitherAnim");
    if (!anim)
        return;
    const int now = ISCore_IsUserRecordEnable();
    // Swaps 0 and 1; any other stored value falls back to 0, so the switch turns off.
    const int next = now == 0 || now == 1 ? 1 - now : 0;
    ISCore_SetUserRecordEnable(next);
    Xui::XuiControlSetVisual(anim, next ? "On" : "Off");
    m_PressSound.playOnPress(next ? "UI_HUD_Icon_MyVoiceon_MyVoiceon" : "UI_HUD_Icon_MyVoiceoff_MyVoiceoff");
}

XUIRESULT ZuziDorHUD::OnNotifyPressRelease(_XUIOBJ* control, int32_t& handled)
{
    handled = 1;
    // Read again because the press clears the id of buttons it has no branch for, such as the
    // levels and modes.
    m_LastPressed = IdOf(control);
    const std::string& id = m_LastPressed;
    bool close = true;
    // Nothing to do but close: table entries were selected at the press.
    if (Contains(id, "PreviewButton") || Contains(id, "MiniGameButton") || id == "BackGroundButton") {
    } else if (id == "ReadingLevel_1" || id == "ReadingLevel_2" || id == "ReadingLevel_3") {
        PlayLevelSound(id);
        m_ReadingLevel = id;
        // The last digit is the level, so "ReadingLevel_3" asks for the frames of level 3.
        GetAnimationString(id.back() - '0', "ReadingLevel", m_ReadingLevelBig, m_ReadingLevelEndBig);
    } else if (id == "Read with me") {
        PlayModeSound(ETT_ReadWithMe, "UI_HUD_Icon_ReadWithME_ReadWithME", "All_All_All_Tutorial_ReadWithMe", 4);
        m_ReadMode = id;
    } else if (id == "Read on my own") {
        PlayModeSound(ETT_ReadOnMyOwn, "UI_HUD_Icon_ReadingOnMyOwn_ReadOnMyOwn", "All_All_All_Tutorial_ReadOnMyOwn",
                      5);
        m_ReadMode = id;
    } else if (id == "Read to me") {
        PlayModeSound(ETT_ReadToMe, "UI_HUD_Icon_ReadingToMe_ReadToMe", "All_All_All_Tutorial_ReadToMe", 6);
        m_ReadMode = id;
    } else if (id == "Title page" || id == "Story page" || id == "Glossary page") {
        m_PageType = id;
        m_PageTypeBig = id + "_big";
        // The end frame of the glossary is named with a space after "End", while the other two use
        // an underscore, as in "End_Title page_big".
        m_PageTypeEndBig = id == "Glossary page" ? "End Glossary page_big" : "End_" + id + "_big";
    } else if (id == "Reword page") {
        m_PageType = id;
        m_PageTypeBig = "Reword page_big";
        m_PageTypeEndBig = "End_Reword page_big";
        // Unlike the other page types, this one leaves the menu open.
        close = false;
    } else if (id == "Start recording") {
        PlayModeSound(ETT_MicrophoneAppLaunch, "UI_HUD_Icon_Record_Record", "All_All_All_Tutorial_MicrophoneAppLaunch",
                      7);
        m_RecordState = id;
        m_RecordBig = "Start recording_big";
        m_RecordEndBig = "End_Start recording_big";
    } else if (id == "UserRecordSwither") {
        m_RecordState = "MyRecord";
    } else {
        // Buttons that open a sub-menu, such as "ReadingMode", come here on release. The menu must
        // stay open for them, and the cleared id keeps a later OnTransitionEnd from acting on it.
        m_LastPressed.clear();
        close = false;
    }
    if (close)
        CloseHUD();
    return XUI_S_OK;
}

void ZuziDorHUD::CloseHUD()
{
    m_PressSound.playOnRelease(m_LastPressed, kCloseSound);
    // Set before navigating, because OnTransitionStart reads it to decide whether the closing
    // sound is still due.
    m_bCloseSoundPlayed = true;
    ISCore_NavigateBack(IStage::NavID_Menu);
}

XUIRESULT ZuziDorHUD::OnTransitionStart(XUIMessageTransition* transition, int32_t&)
{
    if (!transition)
        return XUI_S_OK;
    // Kind 1 is the way in: speech stops and the flag is cleared, so a mark left from an earlier
    // closing cannot silence the next one.
    if (transition->nKind == 1) {
        ISSnd_StopAllSpeechSequencer();
        m_bCloseSoundPlayed = false;
    } else if (transition->nKind == 2 || transition->nKind == 4) {
        // A choice closes as it is released, heard then or at its press: the
        // way out that follows it is the same close, heard once.
        if (!m_bCloseSoundPlayed)
            ISSnd_PlaySequenceUI(kCloseSound, 0, 0);
        m_bCloseSoundPlayed = false;
    }
    return XUI_S_OK;
}

XUIRESULT ZuziDorHUD::OnTransitionEnd(XUIMessageTransition* transition, int32_t&)
{
    if (!transition || (transition->nKind != 2 && transition->nKind != 4))
        return XUI_S_OK;
    // The order matters: the index plus one is the slot the choice's sound was started in. "Read
    // with me" has index 3 and ends slot 4, the number its release passed to PlayModeSound.
    static const char* const kSlots[] = {"ReadingLevel_1", "ReadingLevel_2", "ReadingLevel_3", "Read with me",
                                         "Read on my own", "Read to me",     "Start recording"};
    const std::string& id = m_LastPressed;
    for (unsigned slot = 0; slot < sizeof(kSlots) / sizeof(kSlots[0]); ++slot) {
        if (id == kSlots[slot]) {
            actionInfo.transEnd(slot + 1);
            return XUI_S_OK;
        }
    }
    if (Contains(id, "MiniGameButton")) {
        ISSnd_PlaySequenceUI("UI_HUD_Icon_GamesStart_GamesStart", 0, 0);
        // Buttons past the number of games stand for activities and open a spread instead: with a
        // MiniGameCount of 3, button 4 goes to the spread and page of its map entry.
        if (m_nMiniGameSelected > m_nMiniGameCount) {
            if (ISCore_OpenSpread(m_nMiniGameValue, m_nMiniGamePage, ISCore_GetReadMode(), 1) < 0)
                HUD_TRACE("open activity %d++ failed!\n", m_nMiniGameValue);
        } else if (m_nMiniGameValue < Tomora::MGID_ONE || m_nMiniGameValue >= Tomora::MGID_MAX) {
            // Only ids 0 to 2 name a game; anything else would index past
            // the engine's per-game tables.
            HUD_TRACE("ISCore_EnterMiniGame %d failed! not a mini-game id", m_nMiniGameValue);
        } else if (!Tomora::QzEngine::instance().launchMiniGame(static_cast<Tomora::EMiniGameID>(m_nMiniGameValue),
                                                                 true, true)) {
            HUD_TRACE("ISCore_EnterMiniGame %d failed!", m_nMiniGameValue);
        }
    } else if (Contains(id, "PreviewButton")) {
        // The page picked is the one already open, so no spread is opened. The mark is set before
        // ISCore_GotoPage so that it is in place when the page loads.
        if (m_nSelectedSpread == ISCore_GetSpreadIndex() && m_nSelectedSpreadPage == ISCore_GetPageId()) {
            Tomora::QzEngine::instance().markPageLoadFromHUD(true);
            ISCore_GotoPage(m_nSelectedSpreadPage);
        } else if (ISCore_OpenSpread(m_nSelectedSpread, m_nSelectedSpreadPage, ISCore_GetReadMode(), 1) < 0) {
            HUD_TRACE("ISCore_OpenSpread %d failed!", m_nSelectedSpread);
        }
    }
    return XUI_S_OK;
}

XUIRESULT ZuziDorHUD::OnKeyDown(XUIMessageInput* input, int32_t& handled)
{
    // Key code 4 acts as a press on the down arrow. It is left unhandled while a mini-game runs,
    // when the skin has no arrow, or when the arrow is disabled or hidden.
    if (ISCore_IsMiniGameRunning() || !input || input->dwKeyCode != 4 || !m_hDownArrow)
        return XUI_S_OK;
    if (!AskInt(m_hDownArrow, XM_GET_ENABLE_STATE) || !AskInt(m_hDownArrow, XM_GET_SHOW_STATE))
        return XUI_S_OK;
    handled = 1;
    ISInput_SkipOneFrame();
    Xui::XuiSendPress(m_hDownArrow, XM_PRESS);
    return XUI_S_OK;
}
