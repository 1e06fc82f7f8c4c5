/*
 * Runs the pop-up from opening to closing through its message handlers. OnInit copies the question
 * and hands it to the story text, OnInitResources lets the base class work first and then shifts
 * the words' groups, and the end of the opening timeline brings up the hint and the activity menu.
 * After that a shake drops words, and a button press checks the answer and reports it to the
 * current page's curriculum. The handlers share the story text pointer found in OnInit and test it
 * before use, since it may be null.
 */
#include "IStage/ISShakeAndDrag.h"

#include <vector>

#include "GEBase/trace.h"
#include "IStage/ISActiveText.h"
#include "IStage/ISCastTo.h"
#include "IStage/ISCore.h"
#include "IStage/ISDialog.h"
#include "IStage/ISMediaText.h"
#include "IStage/ISShakeHint.h"
#include "IStage/IStageModule.h"
#include "Tomora/PageResource.h"
#include "Tomora/QzEngine.h"
#include "xui/Class/XuiButtonClass.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Class/XuiGroupClass.h"
#include "xui/Class/XuiMessageBoxClass.h"
#include "xui/Class/XuiVisualClass.h"
#include "xui/Core/XuiMessage.h"
#include "xui/Core/XuiTimeline.h"

namespace IStage {

namespace {

constexpr const char* kSource = "IStage/ISShakeAndDrag.cpp";
// The sentence's extra pixels between lines in the pop-up.
constexpr int kLeading = 8;

}  // namespace

ISShakeAndDrag* ISShakeAndDrag::Current()
{
    return ISCastTo<ISShakeAndDrag>(ISCore_GetCurrentPopupPageEx(NavID_PopUp, s_hClass));
}

void ISShakeAndDrag::PopUpButton()
{
    if (mButtonUp)
        return;
    // The flag changes as the timeline starts, not when it ends, so a second call during the
    // animation is ignored too.
    mButtonUp = true;
    Xui::XuiElementPlayTimelineB(m_hObj, "CheckBegin", "EndCheckBegin", 0, 1);
}

void ISShakeAndDrag::PopDownButton()
{
    if (!mButtonUp)
        return;
    mButtonUp = false;
    Xui::XuiElementPlayTimelineB(m_hObj, "CheckFinish", "EndCheckFinish", 0, 1);
}

void ISShakeAndDrag::PopDownShakeAndDrag()
{
    DismissHints();
    Xui::XuiMessageBox_Close(XuiGetOuter(m_hObj));
}

void ISShakeAndDrag::DismissHints()
{
    // The popup layer also holds this pop-up itself, so the class test is what keeps it and other
    // pages open.
    ISCore_ForEachPopupPage(NavID_PopUp, [](_XUIOBJ* child) {
        if (XuiIsInstanceOf(child, ISShakeHint::s_hClass))
            Xui::XuiMessageBox_Dismiss(child);
    });
}

XUIRESULT ISShakeAndDrag::OnWantFocus(int32_t* want, int32_t& handled)
{
    if (want)
        *want = 0;
    // Marking the message handled keeps the base class from giving its own answer over the
    // refusal.
    handled = 1;
    return XUI_S_OK;
}

XUIRESULT ISShakeAndDrag::OnInit(XUIMessageInit* init, int32_t&)
{
    const auto* data = init ? static_cast<const ISActivityInitData*>(init->pvInitData) : nullptr;
    // Both sizes must match before the data is cast: cbSize for the init record here, cbData for
    // the question below. On a mismatch mInfo keeps its default content and the pop-up still
    // opens.
    const bool valid = data && data->cbSize == sizeof(ISActivityInitData);
    if (valid && data->szPrefix && *data->szPrefix) {
        XUIMessageGetSetVisualPrefix prefix = {data->szPrefix};
        XuiSendMessageData(XuiGetOuter(m_hObj), XM_SET_VISUAL_PREFIX, &prefix, sizeof(prefix));
    }
    if (valid && data->pvData && data->cbData == sizeof(ShakeAndDragInfo))
        mInfo = *static_cast<const ShakeAndDragInfo*>(data->pvData);
    else
        TRACE_ALWAYS("ISShakeAndDrag: opened without a question; the sentence stays empty");
    mStoryText = ISCastTo<ISMediaText>(XuiFindChildAll(XuiGetOuter(m_hObj), nullptr, ISMediaText::s_hClass));
    if (!mStoryText) {
        TRACE_ALWAYS("ISShakeAndDrag: %s has no story text; nothing can be dragged", Xui::XuiObjectId(m_hObj));
        return XUI_S_OK;
    }
    mStoryText->ReflushContent(mInfo.mText);
    mStoryText->SetDragIndex(std::vector<ShakeAndDrag_DragWord>(mInfo.mDragWords.begin(), mInfo.mDragWords.end()));
    mStoryText->m_nLeading = kLeading;
    // Level 0: the current story text on every page and reading level.
    mStoryText->m_nLevel = 0;
    // Not handled: the message box reads its own part of the init.
    return XUI_S_OK;
}

XUIRESULT ISShakeAndDrag::OnInitResources(XUIMessage* message, int32_t& handled)
{
    // The base class is called by hand because the words' visuals are needed below; handled is set
    // at the end so that it does not get the message a second time.
    const XUIRESULT hr = message ? XuiSendMessageToBase(m_hObj, message) : XUI_S_OK;
    if (XUI_FAILED(hr)) {
        TraceCategoryGuard guard(kTraceCategoryAll);
        trace(kSource, __LINE__, false, false, false, "ISMessageBox::OnInitResources failed!");
        return hr;
    }
    if (mStoryText) {
        // Each word's group turns about its middle: it moves by half the word.
        float width = 0.0f, height = 0.0f;
        for (ISActiveText* word : mStoryText->m_Words) {
            _XUIOBJ* visual = nullptr;
            if (XUI_FAILED(XuiControlGetVisual(XuiGetOuter(word->m_hObj), &visual)) || !visual)
                continue;
            _XUIOBJ* group = nullptr;
            // The variable is both cursor and result: it stops at the first direct child that is a
            // group, or ends up null when there is none, and the word is then skipped.
            for (XuiElementGetFirstChild(visual, &group); group; XuiElementGetNext(group, &group))
                if (XuiIsInstanceOf(group, Xui::XuiGroup::s_hClass))
                    break;
            if (!group)
                continue;
            XUIMessageGetBounds bounds = {width, height};
            if (XUI_SUCCEEDED(XuiSendMessageData(XuiGetOuter(word->m_hObj), XM_GET_BOUNDS, &bounds, sizeof(bounds)))) {
                width = bounds.width;
                height = bounds.height;
            }
            XUIVector position = {0.0f, 0.0f, 0.0f};
            XuiElementGetPosition(group, &position);
            // The shift is added to the present position: a word of 120 by 40 with its group at 0,
            // 0 moves it to 60, 20. Running this twice on the same visual would move the group
            // twice.
            position.x += width * 0.5f;
            position.y += height * 0.5f;
            XuiElementSetPosition(group, &position);
        }
    }
    handled = 1;
    return hr;
}

XUIRESULT ISShakeAndDrag::OnTimelineEnd(_XUIOBJ*, int32_t&)
{
    Xui::XuiMessageBox* box = Xui::XuiMessageBoxFromHandle(m_hObj);
    // Only the end of the way in: the pop-up has just appeared.
    if (!box || box->m_nState != Xui::XUI_MSGBOX_OPENING)
        return XUI_S_OK;
    // Old hints must go before the new one is opened; in the reverse order the new hint would be
    // dismissed as well.
    DismissHints();
    ISUI_ShakeAndDrag_ShakeHint();
    ISUI_ShowActivityMenu(1, AM_Top);
    ISUI_EnableActivityReplay(1);
    return XUI_S_OK;
}

XUIRESULT ISShakeAndDrag::OnNotifyPress(_XUIOBJ* source, int32_t& handled)
{
    // The source is tested only for being a button, not for being a certain one, so a press of any
    // button that reaches this handler counts as a check.
    if (!source || !XuiIsInstanceOf(source, Xui::XuiButton::s_hClass))
        return XUI_S_OK;
    PopDownButton();
    handled = 1;
    if (mStoryText)
        mStoryText->CheckAnswer();
    Tomora::PageResource* page = Tomora::QzEngine::instance().getCurPage();
    // The answer is checked before m_bAllRight is read here. Without a story text the question is
    // reported as wrong, and without a page or curriculum nothing is reported, though the check
    // still counts.
    if (page && page->activityCurriculum)
        page->activityCurriculum->MarkCurrentQuestionComplete(mStoryText && mStoryText->m_bAllRight ? Tomora::EAS_Correct
                                                                                                    : Tomora::EAS_Wrong);
    // The count goes up last, so IsOver is still false while the third of three checks is being
    // handled (2 of 3) and turns true after it.
    ++mCheckCount;
    return XUI_S_OK;
}

XUIRESULT ISShakeAndDrag::OnShake(XUIMessageInput*, int32_t&)
{
    if (mStoryText)
        mStoryText->DropText();
    return XUI_S_OK;
}

}  // namespace IStage
