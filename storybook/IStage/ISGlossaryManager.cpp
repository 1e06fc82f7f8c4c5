#include "IStage/ISGlossaryManager.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "DataBase/StoryTextBase.h"
#include "GEBase/trace.h"
#include "GERender/FTFont.h"
#include "IStage/ISButton.h"
#include "IStage/ISCastTo.h"
#include "IStage/ISMediaText.h"
#include "IStage/ISStageContext.h"
#include "Tomora/QzEngine.h"
#include "ZuziDor/ZuziDorConfig.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Class/XuiTextClass.h"

using namespace Xui;

namespace IStage {

namespace {

const char kButtonPrefix[] = "GlossaryButton";
const int kColumns = 3;
// A cell is 125 pixels wide, its word centred in the first 120; a line is
// 30 pixels high and its button 25.
const int kCellWidth = 125;
const int kWordRoom = 120;
const int kLineHeight = 30;
const float kButtonHeight = 25.0f;
const int kGridWidth = kColumns * kCellWidth;
const int kMargin = 5;
const int kDefaultLineCount = 4;

std::string ButtonId(size_t i)
{
    char id[64];
    std::snprintf(id, sizeof id, "%s_%d", kButtonPrefix, int(i));
    return id;
}

void SetOuterShowState(_XUIOBJ* hObj, int32_t show)
{
    XuiSendMessageData(XuiGetOuter(hObj), XM_SET_SHOW_STATE, &show, sizeof(show));
}

// The glossary settings of the book, read at every page turn.
struct GlossarySettings {
    std::string wordOrder;
    int lineCount = kDefaultLineCount;
    int offsetX = 0;
    int offsetY = 0;
};

GlossarySettings ReadSettings()
{
    GlossarySettings s;
    const std::string book = ISCore_GetBookName() ? ISCore_GetBookName() : "";
    ZuziDorConfig::GetBookParam(s.wordOrder, "GlossaryWordOrder", book);
    ZuziDorConfig::GetBookParam(s.lineCount, "GlossaryLineCount", book);
    ZuziDorConfig::GetBookParam(s.offsetX, "GlossaryPanelOffsetX", book);
    ZuziDorConfig::GetBookParam(s.offsetY, "GlossaryPanelOffsetY", book);
    // No line would divide the words into pages of none.
    if (s.lineCount < 1) {
        TRACE_ALWAYS("ISGlossaryManager: GlossaryLineCount %d is below 1; %d lines are used", s.lineCount,
                     kDefaultLineCount);
        s.lineCount = kDefaultLineCount;
    }
    return s;
}

}  // namespace

XUIRESULT ISGlossaryManager::OnCreate()
{
    m_hObj->renderDelegate.Bind<ISGlossaryManager, &ISGlossaryManager::OnRender>(this);
    return XUI_S_OK;
}

XUIRESULT ISGlossaryManager::OnRender(XUIMessageRender*, int32_t&)
{
    return XUI_S_OK;
}

XUIRESULT ISGlossaryManager::OnTimelineEnd(_XUIOBJ* hObj, int32_t&)
{
    // Only the end of the scene's own timeline (its arrival) shows the first
    // page. The scene's visual, the word buttons' look, plays its states
    // when the scene takes the focus, and reports their end here as well: a
    // touch on an empty place of the page, or the focus coming back from a
    // word's box, would turn the glossary back to its first page.
    if (hObj && XuiGetOuter(hObj) != XuiGetOuter(m_hObj))
        return XUI_S_OK;
    TurnToPage(0);
    return XUI_S_OK;
}

XUIRESULT ISGlossaryManager::OnInitResources(XUIMessage* message, int32_t& handled)
{
    handled = 1;
    XUIRESULT hr = XUI_S_OK;
    if (message && m_hObj->hBase) {
        XUIMessage forward = *message;
        forward.bHandled = 0;
        hr = XuiSendMessage(m_hObj->hBase, &forward);
    }
    InitGlossaryButton(Tomora::QzEngine::instance().getVisualDictionaryList());
    return hr;
}

void ISGlossaryManager::InitGlossaryButton(const std::vector<std::string>& words)
{
    // Buttons of an earlier call would stand beside the new ones under the
    // same ids.
    _XUIOBJ* scene = XuiGetOuter(m_hObj);
    for (size_t i = 0; i < mButtons.size(); ++i) {
        if (_XUIOBJ* old = XuiFindChild(scene, ButtonId(i).c_str(), nullptr)) {
            XuiElementUnlink(old);
            XuiDestroyObject(old);
        }
    }
    mButtons.clear();
    const XuiControl* own = XuiControlFromHandle(m_hObj);
    for (size_t i = 0; i < words.size(); ++i) {
        _XUIOBJ* object = nullptr;
        if (XUI_FAILED(XuiCreateObject(ISButton::kClassName, &object)) || !object)
            break;
        if (XuiElement* element = XuiElementFromHandle(object))
            element->m_Id = ButtonId(i);
        if (XUI_FAILED(XuiElementAddChild(scene, object))) {
            XuiDestroyObject(object);
            break;
        }
        XuiSendMessageData(object, XM_INIT, nullptr, 0);
        ISButton* button = ISCastTo<ISButton>(object);
        if (XuiControl* control = XuiControlFromHandle(object)) {
            if (own)
                control->m_Visual = own->m_Visual;
            control->m_Text = words[i];
        }
        if (button)
            button->SetText(words[i].c_str());
        XuiSendMessageData(object, XM_INIT_RESOURCES, nullptr, 0);
        SetOuterShowState(object, 0);
        mButtons.push_back(button);
    }
}

void ISGlossaryManager::RefreshButtons()
{
    _XUIOBJ* scene = XuiGetOuter(m_hObj);
    for (size_t i = 0; i < mButtons.size(); ++i)
        mButtons[i] = ISCastTo<ISButton>(XuiFindChild(scene, ButtonId(i).c_str(), nullptr));
}

void ISGlossaryManager::FindFontInfo()
{
    if (const XuiTextLook* look = FindVisualTextLook(m_hObj))
        mFont = look->m_pFont;
}

void ISGlossaryManager::MakeWordOrder(std::vector<tMath::tVector<float, 3>>& order, const std::string& text)
{
    // The numbers are written with '0' and '1'; only whether one is 0
    // matters, so a long one saturates instead of overflowing.
    const float kLargest = 1e9f;
    float a = 0.0f, b = 0.0f, number = 0.0f;
    bool inGroup = false;
    int commas = 0;
    for (char c : text) {
        if (c == '<') {
            inGroup = true;
            commas = 0;
            number = 0.0f;
        } else if (!inGroup) {
            continue;
        } else if (c == '0' || c == '1') {
            number = std::min(kLargest, number * 10.0f + float(c - '0'));
        } else if (c == ',') {
            (commas++ == 0 ? a : b) = number;
            number = 0.0f;
        } else if (c == '>') {
            order.push_back(tMath::tVector<float, 3>(a, b, number));
            inGroup = false;
        }
    }
}

void ISGlossaryManager::TurnToPage(int page)
{
    FindFontInfo();
    if (!mFont)
        return;
    const GlossarySettings settings = ReadSettings();
    std::vector<tMath::tVector<float, 3>> order;
    MakeWordOrder(order, settings.wordOrder);

    XUIMessageGetBounds bounds = {0.0f, 0.0f};
    XuiSendMessageData(XuiGetOuter(m_hObj), XM_GET_BOUNDS, &bounds, sizeof(bounds));

    RefreshButtons();
    const int64_t perPage = int64_t(settings.lineCount) * kColumns;
    const int64_t count = int64_t(mButtons.size());
    // A negative page would place buttons from before the first.
    if (page < 0 || int64_t(page) * perPage >= count) {
        TRACE_ALWAYS("Glossary page is out of range.\n");
        return;
    }
    mPageCount = int((count + perPage - 1) / perPage);
    mCurrentPage = page;
    for (ISButton* button : mButtons) {
        if (button)
            SetOuterShowState(button->m_hObj, 0);
    }

    const int left = int((bounds.width - kGridWidth - kMargin) * 0.5f) + settings.offsetX;
    const int top = int((bounds.height - float(settings.lineCount) * kLineHeight - kMargin) * 0.5f) + settings.offsetY;
    int64_t next = int64_t(page) * perPage;
    auto place = [&](int column, int line) {
        ISButton* button = mButtons[size_t(next++)];
        if (!button)
            return;
        const char* text = button->GetText();
        const int width = FTF_GetStringWidth(mFont, text ? text : "");
        button->SetBounder(float(width), kButtonHeight);
        const XUIVector position = {float(left + column * kCellWidth + (kWordRoom - width) / 2),
                                    float(top + line * kLineHeight), 0.0f};
        XuiElementSetPosition(XuiGetOuter(button->m_hObj), &position);
        SetOuterShowState(button->m_hObj, 1);
    };
    if (order.empty()) {
        for (int64_t j = 0; j < perPage && next < count; ++j)
            place(int(j % kColumns), int(j / kColumns));
        return;
    }
    for (int line = 0; line < settings.lineCount && size_t(line) < order.size(); ++line) {
        const float cells[kColumns] = {order[size_t(line)].x, order[size_t(line)].y, order[size_t(line)].z};
        for (int column = 0; column < kColumns && next < count; ++column) {
            if (cells[column] != 0.0f)
                place(column, line);
        }
    }
}

bool ISGlossaryManager::TurnBack()
{
    if (mCurrentPage <= 0)
        return false;
    TurnToPage(mCurrentPage - 1);
    return true;
}

bool ISGlossaryManager::TurnForward()
{
    if (mCurrentPage >= mPageCount - 1)
        return false;
    TurnToPage(mCurrentPage + 1);
    return true;
}

XUIRESULT ISGlossaryManager::OnNotifyPress(_XUIOBJ* source, int32_t& handled)
{
    handled = 1;
    const char* id = source ? XuiObjectId(source) : nullptr;
    if (!id || !std::strstr(id, kButtonPrefix))
        return XUI_S_OK;
    XUIMessageSourceText text = {nullptr};
    XuiSendMessageData(XuiGetOuter(source), XM_GET_SOURCE_DATA_TEXT, &text, sizeof(text));
    mWord = text.szText ? text.szText : "";
    std::transform(mWord.begin(), mWord.end(), mWord.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    mSequence = mWord + "_vd";
    Tomora::QzEngine& engine = Tomora::QzEngine::instance();
    const StoryText* description = engine.getVDDescription(mWord);
    mRecord = ISMBVisualDictionary();
    mRecord.mSequence = mSequence.c_str();
    mRecord.mWord = mWord.c_str();
    mRecord.mDescription = description ? description->text.c_str() : nullptr;
    if (!engine.mSigVisualDictionary.empty())
        engine.mSigVisualDictionary.emit(&mRecord);
    return XUI_S_OK;
}

}  // namespace IStage
