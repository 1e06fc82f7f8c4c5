/*
 * Rebuilds a two-column grid of word buttons whenever a letter arrives from the glide strip, and
 * answers presses on words, arrows and the letter picture with sounds. OnInitResources looks up
 * the page's children and registers the page with the strip; OnButtonNotify then loads the
 * letter's words, makes their buttons, places them and colours them, in that order. Replaced
 * buttons are hidden at once and destroyed later by OnTimer or OnDestroy. Lock flags live in the
 * shared word records, so a change made through the debug dialog shows up when the letter is
 * loaded again.
 */
#include "IStage/ISICanRead.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "DataBase/ICRWordBase.h"
#include "GEBase/sys.h"
#include "GEBase/trace.h"
#include "IStage/ISAchievement.h"
#include "IStage/ISActiveText.h"
#include "IStage/ISCastTo.h"
#include "IStage/ISGlideControl.h"
#include "IStage/ISMediaText.h"
#include "IStage/ISPhysicsScene.h"
#include "IStage/ISSndSequencer.h"
#include "Tomora/QzEngine.h"
#include "xui/Class/XuiButtonClass.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Core/XuiMessage.h"
#include "xui/Core/XuiTimer.h"

using namespace Xui;

namespace IStage {

namespace {

// One flag for the whole program rather than one per page: OnNotifyPress reads it before opening
// the dialog, and OnNotifyPressRelease ignores lock changes while it is off.
bool gDebug = false;

// The I-can-read sounds: their own user value in their own cue package.
const unsigned kSoundUser = 100;
const int kSoundPackage = 5;

const char kPopupSequence[] = "2_5_A_Sign_ICANREAD";
const char kWordVisual[] = "ICanReadButton";
const float kWordWidth = 100.0f;
const float kWordHeight = 25.0f;
// The pitches exceed the button size by 2, leaving a gap of 2 between columns (102 - 100) and rows
// (27 - 25), so size and pitch have to change together.
const float kColumnPitch = 102.0f;
const float kRowPitch = 27.0f;
const float kStripWidth = 1000.0f;
const float kArrowStep = 20.0f;

void StopSounds() { ISSnd_StopSequence(0, kSoundUser, kSoundPackage); }

void PlaySound(const char* name)
{
    // Stopping first keeps the page to one sound at a time; a null or empty name therefore just
    // silences the current one.
    StopSounds();
    if (name && *name)
        ISSnd_PlaySequence(name, kSoundUser, 0, kSoundPackage, 0, nullptr, 0, nullptr, nullptr);
}

void SetShowState(_XUIOBJ* hObj, int32_t show)
{
    if (hObj)
        XuiSendMessageData(hObj, XM_SET_SHOW_STATE, &show, sizeof(show));
}

bool IdIs(_XUIOBJ* hObj, const char* id)
{
    // An object without an id matches nothing and is kept away from strcmp.
    const char* own = XuiObjectId(hObj);
    return own && std::strcmp(own, id) == 0;
}

}  // namespace

void ICR_SetDebug(bool on) { gDebug = on; }

bool ICR_IsDebug() { return gDebug; }

// A dead button is skipped without renumbering the rest: with buttons 0, 1 and 2 and the middle
// one destroyed, f gets 0 and 2, and the grid keeps its hole.
template <class F>
void ISICanRead::ForEachButton(F f)
{
    for (size_t i = 0; i < mButtonHandles.size() && i < mButtons.size(); ++i) {
        // The button is fetched again from its checked handle, because the pointer stored in
        // mButtons dangles once the object is destroyed.
        ISMediaText* button = XuiHandleIsValid(mButtonHandles[i]) ? ISCastTo<ISMediaText>(mButtonHandles[i]) : nullptr;
        if (button)
            f(i, button);
    }
}

XUIRESULT ISICanRead::OnCreate()
{
    m_hObj->renderDelegate.Bind<ISICanRead, &ISICanRead::OnRender>(this);
    getPhysicsConfig()->mouseTouch = 1;
    return XUI_S_OK;
}

XUIRESULT ISICanRead::OnRender(XUIMessageRender*, int32_t&) { return XUI_S_OK; }

XUIRESULT ISICanRead::OnDestroy()
{
    getPhysicsConfig()->mouseTouch = 0;
    // The timer that would destroy these is killed below, so buttons still waiting go now,
    // whatever time they have left.
    for (const PendingDestroy& pending : mPendingDestroys) {
        if (!XuiHandleIsValid(pending.object))
            continue;
        XuiElementUnlink(pending.object);
        XuiDestroyObject(pending.object);
    }
    mPendingDestroys.clear();
    XuiKillTimer(m_hObj, kDestroyTimer);
    return XUI_S_OK;
}

XUIRESULT ISICanRead::OnInitResources(XUIMessage*, int32_t&)
{
    _XUIOBJ* self = XuiGetOuter(m_hObj);
    auto child = [self](const char* id) { return XuiGetOuter(XuiFindChild(self, id, nullptr)); };
    auto descendant = [self](const char* id) { return XuiGetOuter(XuiFindChildAll(self, id, nullptr)); };
    mLeftArrow = child("LeftArrow");
    mRightArrow = child("RightArrow");
    mLetterAnimControl = child("LetterAnimControl");
    mGlideContainer = child("GlideControl");
    mButtonContainer = child("ButtonContainer");
    mTouchPopup = child("pop_up_6");
    mTestText = descendant("Test_text");
    mTestLocked = descendant("Test_locked");
    mTestUnlocked = descendant("Test_unlocked");
    mTestLockedAll = descendant("Test_lockedAll");
    mTestUnlockedAll = descendant("Test_unlockedAll");
    mTestBg = descendant("bg");

    ShowDebugDialog(0, nullptr, 1);
    CreateGlideControl();
    // If the strip could not be made, the page stays up without letters, and OnNotifyPress does
    // nothing beyond stopping sounds.
    if (ISGlideControl* glide = ISCastTo<ISGlideControl>(mGlide)) {
        std::vector<std::string> letters;
        for (char c = 'a'; c <= 'z'; ++c)
            letters.emplace_back(1, c);
        glide->InitButtons(letters);
        glide->SetButtonNotify(this);
    }
    // Runs until OnDestroy even while nothing is queued, so InitButton can queue old buttons
    // without starting a timer itself.
    XuiSetTimer(m_hObj, kDestroyTimer, 0);
    return XUI_S_OK;
}

void ISICanRead::CreateGlideControl()
{
    if (!mGlideContainer) {
        TRACE_ALWAYS("I-can-read page: no \"GlideControl\" for the letter strip");
        return;
    }
    _XUIOBJ* glide = nullptr;
    if (XUI_FAILED(XuiCreateObject(ISGlideControl::kClassName, &glide)) || !glide)
        return;
    // Zeroed so that an unanswered query gives the strip a height of 0 rather than an undefined
    // one.
    XUIMessageGetBounds bounds = {0.0f, 0.0f};
    XuiSendMessageData(mGlideContainer, XM_GET_BOUNDS, &bounds, sizeof(bounds));
    if (XUI_FAILED(XuiElementAddChild(mGlideContainer, glide))) {
        // No parent holds the strip yet, so it has to be destroyed here.
        XuiDestroyObject(glide);
        return;
    }
    XuiSendMessageData(glide, XM_INIT, nullptr, 0);
    XuiElementSetBounds(glide, kStripWidth, bounds.height);
    XuiSendMessageData(glide, XM_INIT_RESOURCES, nullptr, 0);
    SetShowState(glide, 1);
    // Stored last, so that a failure above leaves mGlide null.
    mGlide = glide;
}

void ISICanRead::OnButtonNotify(std::string letter)
{
    if (letter.empty())
        return;
    // Just the first character counts, which lets OnNotifyPressRelease pass a whole word: "apple"
    // reloads the letter a.
    mCurLetter = letter[0];
    mWords.clear();
    getIcrWordList(mWords, mCurLetter);
    // InitButton leaves the new buttons hidden; ReflushICRPosition shows each one after placing
    // it, so none is seen at a wrong spot.
    InitButton(mWords, mButtons);
    ReflushICRPosition();

    if (mLetterAnimControl) {
        // The name needs 9 bytes with its terminator: 'B' gives "letter_b". The cast to unsigned
        // char keeps tolower defined for negative char values.
        char visual[16];
        snprintf(visual, sizeof visual, "%s%c", "letter_",
                 static_cast<char>(std::tolower(static_cast<unsigned char>(mCurLetter))));
        XuiControlSetVisual(mLetterAnimControl, visual);
        static const char* const kLooks[3][2] = {
            {"Normal", "EndNormal"}, {"Improve", "EndImprove"}, {"Complete", "EndComplete"}};
        // The state indexes kLooks directly, so its rows must stay in the order all locked, some
        // locked, none locked.
        const int state = GetLetterLockedState(mWords);
        XuiControlPlayVisualRange(mLetterAnimControl, kLooks[state][0], nullptr, kLooks[state][1]);
    }
    ClearIcrButtonColor();
    PlaySound(getSelectorSound());
    Tomora::QzEngine::instance().switchTo(Tomora::ESS_Interacting);
}

int ISICanRead::GetLetterLockedState(const std::vector<ICRWord*>& words)
{
    size_t locked = 0;
    for (const ICRWord* word : words)
        if (word && word->locked)
            ++locked;
    // Tested before the comparison below, where an empty list would count as fully locked (0 ==
    // 0). Of 5 words, 0 locked gives 2, 2 locked give 1 and 5 locked give 0.
    if (words.empty() || locked == 0)
        return 2;
    return locked == words.size() ? 0 : 1;
}

void ISICanRead::InitButton(const std::vector<ICRWord*>& words, std::vector<ISMediaText*>& buttons)
{
    for (_XUIOBJ* old : mButtonHandles) {
        if (!XuiHandleIsValid(old))
            continue;
        // The queue holds its own copy of the handle, so mButtonHandles can be cleared straight
        // away while OnTimer counts the delay down.
        mPendingDestroys.push_back({kDestroyDelayMs, old});
        SetShowState(old, 0);
    }
    buttons.clear();
    mButtonHandles.clear();
    if (!mButtonContainer)
        return;
    for (size_t i = 0; i < words.size(); ++i) {
        _XUIOBJ* object = nullptr;
        if (!words[i] || XUI_FAILED(XuiCreateObject(ISMediaText::kClassName, &object)) || !object)
            continue;
        char id[32];
        snprintf(id, sizeof id, "%s_%d", "IcrButton", static_cast<int>(i));
        if (XuiElement* element = XuiElementFromHandle(object))
            element->m_Id = id;
        if (XUI_FAILED(XuiElementAddChild(mButtonContainer, object))) {
            XuiDestroyObject(object);
            continue;
        }
        XuiSendMessageData(object, XM_INIT, nullptr, 0);
        // Visual and text are set before XM_INIT_RESOURCES is sent, so they are in place when the
        // button's resources are initialised.
        if (XuiControl* control = XuiControlFromHandle(object)) {
            control->m_Visual = kWordVisual;
            control->m_Text = words[i]->name;
        }
        ISMediaText* button = ISCastTo<ISMediaText>(object);
        if (!button)
            continue;
        button->ReflushContent(words[i]->name);
        button->m_nLevel = 0;
        XuiElementSetBounds(object, kWordWidth, kWordHeight);
        XuiSendMessageData(object, XM_INIT_RESOURCES, nullptr, 0);
        SetShowState(object, 0);
        // Both lists grow together, since ForEachButton pairs them by index.
        buttons.push_back(button);
        mButtonHandles.push_back(object);
    }
}

void ISICanRead::ReflushICRPosition()
{
    ForEachButton([](size_t i, ISMediaText* button) {
        // Even indexes go left and odd ones right, with i / 2 as the row: i = 5 lands at x = 102,
        // y = 2 * 27 = 54.
        const XUIVector position = {i % 2 ? kColumnPitch : 0.0f, kRowPitch * float(i / 2), 0.0f};
        _XUIOBJ* object = XuiGetOuter(button->m_hObj);
        XuiElementSetPosition(object, &position);
        SetShowState(object, 1);
    });
}

void ISICanRead::ClearIcrButtonColor()
{
    ForEachButton([this](size_t i, ISMediaText* button) {
        const ICRWord* word = i < mWords.size() ? mWords[i] : nullptr;
        // The colour is played on the text element inside the button, not on the button itself; if
        // that element is not found, the button keeps its look.
        ISActiveText* text = word ? button->FindWord(button->m_ContentText.c_str(), 0, 0) : nullptr;
        if (!text)
            return;
        _XUIOBJ* control = XuiGetOuter(text->m_hObj);
        if (word->locked)
            XuiControlPlayVisualRange(control, "Gray", nullptr, "EndGray");
        else
            XuiControlPlayVisualRange(control, "Black", nullptr, "EndBlack");
    });
}

XUIRESULT ISICanRead::OnTimer(XUIMessageTimer* timer, int32_t& handled)
{
    if (!timer || timer->nId != kDestroyTimer)
        return XUI_S_OK;
    handled = 1;
    const int32_t elapsed = static_cast<int32_t>(sys::getElapsedTimeMS());
    for (auto it = mPendingDestroys.begin(); it != mPendingDestroys.end();) {
        it->remainingMs -= elapsed;
        // The time must fall below zero, not just reach it: at 16 ms a tick, 1000 is down to 8
        // after 62 ticks and to -8 on the 63rd, when the button goes.
        if (it->remainingMs >= 0) {
            ++it;
            continue;
        }
        if (XuiHandleIsValid(it->object)) {
            XuiElementUnlink(it->object);
            XuiDestroyObject(it->object);
        }
        it = mPendingDestroys.erase(it);
    }
    return XUI_S_OK;
}

ICRWord* ISICanRead::FindICRWordByText(const std::string& text)
{
    // The match is exact, including case, and covers the chosen letter's words alone; the first of
    // two equal names wins.
    for (ICRWord* word : mWords)
        if (word && word->name == text)
            return word;
    return nullptr;
}

std::string ISICanRead::FindSequenceByText(const std::string& text)
{
    // An unknown text and a word without a sequence both give an empty string, which OnNotifyPress
    // takes as nothing to play.
    const ICRWord* word = FindICRWordByText(text);
    return word ? word->sequence : std::string();
}

XUIRESULT ISICanRead::OnNotifyPress(_XUIOBJ* source, int32_t&)
{
    // Comes before the checks, so that a press silences the page even when nothing else follows
    // from it.
    StopSounds();
    ISGlideControl* glide = ISCastTo<ISGlideControl>(mGlide);
    if (!glide || !source)
        return XUI_S_OK;
    if (IdIs(source, "LeftArrow")) {
        glide->MoveButtonPosition(kArrowStep);
        PlaySound(getSelectorSound());
    } else if (IdIs(source, "RightArrow")) {
        glide->MoveButtonPosition(-kArrowStep);
        PlaySound(getSelectorSound());
    } else if (IdIs(source, "LetterAnimControl")) {
        // State 2 also covers a letter without words, which therefore plays its unlocked sequence.
        if (const ICRLetter* letter = getIcrLetter(mCurLetter))
            PlaySound(GetLetterLockedState(mWords) == 2 ? letter->unlockedSequence.c_str()
                                                        : letter->lockedSequence.c_str());
    } else if (IdIs(source, "pop_up_6")) {
        PlaySound(kPopupSequence);
    }

    // Returning here for other controls leaves mCurWord as it was, so the release of a test button
    // still knows which word the dialog was opened for.
    if (!ISCastTo<ISActiveText>(source))
        return XUI_S_OK;
    XUIMessageSourceText record = {nullptr};
    XuiSendMessageData(XuiGetOuter(source), XM_GET_SOURCE_DATA_TEXT, &record, sizeof(record));
    const std::string text = record.szText ? record.szText : "";
    // Becomes null for a text that is not among the letter's words, which also makes
    // OnNotifyPressRelease ignore the test buttons.
    mCurWord = FindICRWordByText(text);
    // A word outside the chosen letter has no lock flag to show or change.
    if (gDebug && mCurWord)
        ShowDebugDialog(1, text.c_str(), mCurWord->locked);
    if (!mCurWord)
        return XUI_S_OK;
    if (mCurWord->locked) {
        const std::string sequence = FindSequenceByText(text);
        if (!sequence.empty())
            PlaySound(sequence.c_str());
    } else {
        ISCore_CheckAchievement(EAT_ICanRead, "");
    }
    return XUI_S_OK;
}

XUIRESULT ISICanRead::OnNotifyPressRelease(_XUIOBJ* source, int32_t&)
{
    if (!gDebug || !mGlide || !source || !mCurWord)
        return XUI_S_OK;
    // The flag is written to the word base's own record, so it outlasts the buttons and the reload
    // below.
    if (IdIs(source, "Test_unlocked"))
        mCurWord->locked = false;
    else if (IdIs(source, "Test_locked"))
        mCurWord->locked = true;
    else if (IdIs(source, "Test_lockedAll"))
        setAllIcrWordLocked(true);
    else if (IdIs(source, "Test_unlockedAll"))
        setAllIcrWordLocked(false);
    else
        return XUI_S_OK;
    // Hiding the dialog brings the word buttons back; the reload that follows replaces them and
    // refreshes the letter's look from the new flags.
    ShowDebugDialog(0, nullptr, 1);
    ClearIcrButtonColor();
    OnButtonNotify(mCurWord->name);
    return XUI_S_OK;
}

XUIRESULT ISICanRead::OnTransitionStart(XUIMessageTransition* transition, int32_t&)
{
    if (transition && transition->nKind == 2)
        StopSounds();
    return XUI_S_OK;
}

XUIRESULT ISICanRead::OnMouseDown(XUIMessageMouse*, int32_t&)
{
    StopSounds();
    return XUI_S_OK;
}

void ISICanRead::ShowDebugDialog(int show, const char* text, int locked)
{
    // The buttons get the negated flag, so they and the dialog take turns on the page.
    ForEachButton([show](size_t, ISMediaText* button) { SetShowState(XuiGetOuter(button->m_hObj), !show); });
    for (_XUIOBJ* control : {mTestText, mTestLocked, mTestUnlocked, mTestBg, mTestLockedAll, mTestUnlockedAll})
        SetShowState(control, show);
    // When hiding, text and locked are not read, so callers pass fillers for them.
    if (!show)
        return;
    if (mTestText) {
        XUIMessageSourceText record = {text};
        XuiSendMessageData(XuiGetOuter(mTestText), XM_SET_SOURCE_DATA_TEXT, &record, sizeof(record));
    }
    // The two controls mirror each other: a nonzero locked plays "Focus" on mTestLocked and
    // "KillFocus" on mTestUnlocked, and 0 swaps them.
    XuiControlPlayVisualRange(mTestLocked, locked ? "Focus" : "KillFocus", nullptr,
                              locked ? "EndFocus" : "EndKillFocus");
    XuiControlPlayVisualRange(mTestUnlocked, locked ? "KillFocus" : "Focus", nullptr,
                              locked ? "EndKillFocus" : "EndFocus");
}

}  // namespace IStage
