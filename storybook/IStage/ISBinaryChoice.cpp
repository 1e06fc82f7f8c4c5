/*
 * Asks a round of two-way questions and reacts to the button pressed. SetCurrentState carries the
 * flow: intro, ask, wait for an answer, right or wrong answer, then retry, next question or outro;
 * the ends of sequences and transitions move it on. mQuestion is the shared record: BindCurricular
 * fills it, and its kind selects the pair of buttons that the other methods show and accept.
 * ISBinaryChoiceButton turns a press into a bubbled XN_PRESS, which OnNotifyPress judges. The
 * cover is hidden only while an answer is awaited.
 */
#include "IStage/ISBinaryChoice.h"

#include <cstdio>
#include <cstring>

#include "GEBase/trace.h"
#include "IStage/ISAnim.h"
#include "IStage/ISCore.h"
#include "IStage/ISDialog.h"
#include "IStage/ISScene.h"
#include "IStage/IStageModule.h"
#include "xui/Class/XuiButtonClass.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Class/XuiTextClass.h"
#include "xui/Class/XuiVisualClass.h"
#include "xui/Core/XuiFocus.h"
#include "xui/Core/XuiModule.h"
#include "xui/Core/XuiTimeline.h"

namespace IStage {

namespace {

// The room of a picture visual's name, "Img" included.
const size_t kVisualNameSize = 128;

// The order matters: a question of kind k uses entries 2k and 2k + 1, so kind 1 takes "image1" and
// "image2". BindCurricular relies on the same layout.
const char* const kButtonIds[ISBinaryChoice::kButtonCount] = {"Yes", "No", "image1", "image2", "text1", "text2"};

}  // namespace

// Binary choice has no level intro and no music of its own; its visuals are
// the book's, it loads no skin.
ISBinaryChoice::ISBinaryChoice() : tISActivityPopup(kClassName, nullptr, {-1, BCS_NextQuestion, BCS_AfterRightAnswer, BCS_Outro, BCS_Finish}, false) {}

// Messages

XUIRESULT ISBinaryChoice::OnInitResources(XUIMessage* message, int32_t& handled)
{
    // The buttons load their visuals with the box's resources; the first
    // question sets pictures and texts on them.
    XUIRESULT hr = message ? XuiSendMessageToBase(m_hObj, message) : XUI_S_OK;
    if (XUI_FAILED(hr))
        return hr;
    handled = 1;
    BindControls();
    // The controls must be bound first, since entering the intro already covers and shows the
    // buttons.
    SetCurrentState(BCS_Intro);
    return hr;
}

XUIRESULT ISBinaryChoice::OnNotifyPress(_XUIOBJ* source, int32_t&)
{
    // Only the first press counts: mChosenAnswer stays set until BCS_WaitForAnswer resets it to
    // -1.
    if (mState != BCS_WaitForAnswer || mChosenAnswer != -1 || !source)
        return XUI_S_OK;
    const int kind = mQuestion.mKind;
    if (kind < 0 || 2 * kind + 1 >= kButtonCount)
        return XUI_S_OK;
    // BindControls stores outer handles, so the source is brought to its outer handle before
    // comparing.
    _XUIOBJ* pressed = XuiGetOuter(source);
    if (pressed == mButtons[2 * kind])
        mChosenAnswer = 0;
    else if (pressed == mButtons[2 * kind + 1])
        mChosenAnswer = 1;
    else
        return XUI_S_OK;

    bool right = false;
    if (kind == BinaryChoiceDataBase::kYesNo) {
        // The correct answer's word says whether "Yes" is the right button.
        const std::string& word = mQuestion.mAnswers[mQuestion.mCorrectIndex == 1 ? 1 : 0].mInfo;
        // With the correct word "NO", pressing No gives false == false, which is right; pressing
        // Yes gives false == true, which is wrong. Any word other than "YES" counts as no.
        right = (word == "YES") == (mChosenAnswer == 0);
    } else {
        right = mChosenAnswer == mQuestion.mCorrectIndex;
    }
    if (right) {
        mNextAction = BCS_RightAnswer;
        ISAnim_PlayActivityResponseCA();
    } else {
        mNextAction = BCS_WrongAnswer;
        ISAnim_PlayActivityResponseWA();
    }
    // 0 leaves the button visuals running, so the pressed button is not thrown back to "Normal".
    DisableActiveControl(0);
    Finish(static_cast<unsigned>(mNextAction));
    return XUI_S_OK;
}

// Actions and states

void ISBinaryChoice::UpdateCurrentState(float) {}

void ISBinaryChoice::PlayNextHeaderSequence(bool intro)
{
    CurricularHeader* header = Header();
    ISActivityPopup::PlayNextHeaderSequence(header ? (intro ? &header->mIntro : &header->mOutro) : nullptr);
}

void ISBinaryChoice::PlayAnswerSequence()
{
    const std::string& sequence = mQuestion.mAnswers[mChosenAnswer == 1 ? 1 : 0].mSequence;
    // An answer without a sequence goes on at once with mNextAction, which the wrong-answer state
    // therefore sets before calling this.
    if (mChosenAnswer < 0 || sequence.empty())
        seqStop(static_cast<unsigned>(mNextAction));
    else
        PlaySequence(sequence.c_str(), static_cast<unsigned long>(mState));
}

void ISBinaryChoice::SetCurrentState(State s)
{
    // A request for the current state does nothing, so the actions below run once per entry.
    if (s == mState)
        return;
    mState = s;
    if (EnterSharedState(s))
        return;
    switch (s) {
    case BCS_Intro:
        ISUI_EnableActivityReplay(1);
        Await(BCS_Ask);
        transEnd(BCS_Ask);
        // The question is bound and covered before slot 3 can finish, so
        // that the ask state always has one, also without an intro.
        BindCurricular();
        DisableActiveControl(1);
        mHeaderSeqIndex = 0;
        PlayNextHeaderSequence(true);
        break;
    case BCS_NextQuestion:
        Await(BCS_Ask);
        // BindCurricular hides all buttons, and DisableActiveControl then shows the new kind's
        // pair; the other way round the pair would stay hidden.
        BindCurricular();
        DisableActiveControl(1);
        Finish(BCS_Ask);
        break;
    case BCS_Ask:
        Await(BCS_WaitForAnswer);
        transEnd(BCS_WaitForAnswer);
        DisableActiveControl(1);
        PlayPrompt(mQuestion.mPrompt);
        break;
    case BCS_WaitForAnswer:
        // Both outcomes are armed, as only the press decides which one is finished.
        Arm(BCS_RightAnswer);
        Arm(BCS_WrongAnswer);
        EnableActiveControl();
        mChosenAnswer = -1;
        mNextAction = 0;
        break;
    case BCS_RightAnswer:
        Await(BCS_AfterRightAnswer);
        PlayAnswerSequence();
        mWrongCount = 0;
        MarkQuestion(true);
        transEnd(BCS_AfterRightAnswer);
        break;
    case BCS_WrongAnswer:
        // Three tries; after the third the question waits for its turn in
        // the round again. A wrong answer is not marked.
        if (RetryLeft()) {
            mNextAction = BCS_Retry;
        } else {
            mWrongCount = 0;
            mNextAction = MoveOn();
        }
        PlayAnswerSequence();
        transEnd(static_cast<unsigned>(mNextAction));
        break;
    case BCS_Retry:
        // No new question is bound, so the same one is asked again with its pictures and texts as
        // they are.
        Await(BCS_Ask);
        Finish(BCS_Ask);
        break;
    case BCS_Outro:
        BeginOutro(BCS_Finish, true);
        mHeaderSeqIndex = 0;
        // An activity ended early skips the outro.
        if (!RoundFinished())
            seqStop(BCS_Finish);
        else
            PlayNextHeaderSequence(false);
        break;
    default:
        break;
    }
}

// Sequences

void ISBinaryChoice::OnSequenceEnded()
{
    // The intro and outro ask for a further header sequence each time one ends; a prompt or an
    // answer has a single sequence and goes on to the stored state.
    switch (mState) {
    case BCS_Intro: PlayNextHeaderSequence(true); break;
    case BCS_Outro: PlayNextHeaderSequence(false); break;
    case BCS_Ask:
    case BCS_RightAnswer:
    case BCS_WrongAnswer: seqStop(static_cast<unsigned>(mNextAction)); break;
    default: break;
    }
}

// Controls

void ISBinaryChoice::BindControls()
{
    _XUIOBJ* outer = XuiGetOuter(m_hObj);
    mCover = Xui::XuiFindChildAll(outer, "Cover", Xui::XuiControl::s_hClass);
    for (int i = 0; i < kButtonCount; ++i) {
        _XUIOBJ* button = Xui::XuiFindChildAll(outer, kButtonIds[i], ISBinaryChoiceButton::s_hClass);
        // A missing button is logged and kept as null; the users of mButtons test for that.
        mButtons[i] = button ? XuiGetOuter(button) : nullptr;
        if (!button)
            TRACE_ALWAYS("ISBinaryChoice: the popup has no answer button \"%s\"", kButtonIds[i]);
    }
}

void ISBinaryChoice::DisableActiveControl(int resetVisuals)
{
    if (mCover)
        XuiElementSetShow(mCover, 1);
    const int kind = mQuestion.mKind;
    // A kind without a pair, such as 3, which would need entry 7, gets the cover only.
    if (kind < 0 || 2 * kind + 1 >= kButtonCount)
        return;
    for (int i = 2 * kind; i <= 2 * kind + 1; ++i) {
        if (!mButtons[i])
            continue;
        XuiElementSetShow(mButtons[i], 1);
        if (resetVisuals == 1)
            XuiControlPlayVisualRange(mButtons[i], "Normal", nullptr, nullptr);
    }
}

void ISBinaryChoice::EnableActiveControl()
{
    if (mCover)
        XuiElementSetShow(mCover, 0);
}

void ISBinaryChoice::BindCurricular()
{
    if (mCurricula)
        mCurricula->GetQuestion(&mQuestion);
    for (_XUIOBJ* button : mButtons)
        if (button)
            XuiElementSetShow(button, 0);
    if (mQuestion.mKind == BinaryChoiceDataBase::kPicture) {
        SetImageVisual(mButtons[2], mQuestion.mAnswers[0].mInfo);
        SetImageVisual(mButtons[3], mQuestion.mAnswers[1].mInfo);
    } else if (mQuestion.mKind == BinaryChoiceDataBase::kText) {
        SetVisualText(mButtons[4], mQuestion.mAnswers[0].mInfo);
        SetVisualText(mButtons[5], mQuestion.mAnswers[1].mInfo);
    }
}

bool ISBinaryChoice::IsVisualExist(const char* name)
{
    return XuiVisualFind(name, ISSceneVisualPrefix(m_hObj), nullptr, nullptr) == XUI_S_OK;
}

void ISBinaryChoice::SetImageVisual(_XUIOBJ* button, std::string name)
{
    if (!button)
        return;
    char visual[kVisualNameSize];
    // The buffer takes 127 characters and the terminator, so a name longer than 124 is cut. "Cat"
    // looks for "ImgCat" and falls back to "ImgInvalid" when that is absent.
    snprintf(visual, sizeof visual, "Img%s", name.c_str());
    if (!IsVisualExist(visual)) {
        TRACE_ALWAYS("Can not find visual %s in BinaryChoice.", visual);
        snprintf(visual, sizeof visual, "%s", "ImgInvalid");
    }
    Xui::XuiControlSetVisual(button, visual);
}

void ISBinaryChoice::SetVisualText(_XUIOBJ* button, std::string text)
{
    _XUIOBJ* visual = nullptr;
    if (!button || XUI_FAILED(XuiControlGetVisual(button, &visual)) || !visual)
        return;
    if (_XUIOBJ* element = Xui::XuiFindChildAll(visual, "text", nullptr))
        XuiTextElementSetText(element, text.c_str());
}

// ISBinaryChoiceButton

XUIRESULT ISBinaryChoiceButton::OnPress(XUIMessagePress*, int32_t& handled)
{
    // Marked handled even when disabled, so a disabled button swallows the press without a
    // notification.
    handled = 1;
    if (!XuiControlIsEnabled(m_hObj))
        return XUI_S_OK;
    XuiControlPlayVisualRange(XuiGetOuter(m_hObj), "Press", nullptr, "EndPress");
    uint8_t user = XuiGetMouseUser();
    return XuiBubbleNotify(m_hObj, XN_PRESS, m_hObj, 1, &user);
}

XUIRESULT ISBinaryChoiceButton::OnKillFocus(_XUIOBJ* other, int32_t& handled)
{
    // The loss of focus is passed on as a notification with the other element's handle as its
    // data.
    handled = 1;
    return XuiBubbleNotify(XuiGetOuter(m_hObj), XN_KILL_FOCUS, m_hObj, sizeof(other), &other);
}

XUIRESULT ISBinaryChoiceButton::OnTimelineEnd(_XUIOBJ*, int32_t& handled)
{
    handled = 1;
    return XUI_S_OK;
}

}  // namespace IStage
