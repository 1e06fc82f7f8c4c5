#include "IStage/ISBranchPopup.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "GEBase/trace.h"
#include "IStage/ISCore.h"
#include "IStage/ISDialog.h"
#include "IStage/ISMessageBox.h"
#include "IStage/ISRewardPage.h"
#include "IStage/ISSndSequencer.h"
#include "Tomora/QzEngine.h"
#include "Tomora/TomoraTypes.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Class/XuiMessageBoxClass.h"
#include "xui/Class/XuiSceneClass.h"
#include "xui/Class/XuiTextPresenterClass.h"

namespace {

// Branch boxes between the start of their arrival and the end of their
// leaving.
int GBranchSelectionCount = 0;
// The tip sequence now playing, 0 for none.
unsigned _audioRunningInst = 0;
// A choice with a tip was made: the box closes when that tip ends.
bool _branchFinished = false;
// The choice to launch once the box has left, -1 for none.
int _selectedIndex = -1;
_audioHandler _audioHandlerWrapper = {&_audioRunningInst, &_branchFinished, nullptr, &_selectedIndex};

const uint32_t kArriving = 1;
const uint32_t kArrivingAgain = 3;

// The number after name in id: none when the id does not hold the name or
// nothing follows it; `atoi` of the rest otherwise.
bool NumberAfter(const char* id, const char* name, int& value)
{
    const char* at = id ? strstr(id, name) : nullptr;
    if (!at || !at[strlen(name)])
        return false;
    value = atoi(at + strlen(name));
    return true;
}

// "Button" followed by a number 0 to 9.
bool IsNumberedButton(const char* id)
{
    int n = 0;
    return NumberAfter(id, "Button", n) && n >= 0 && n <= 9;
}

const Tomora::BranchParams* EngineBranch() { return Tomora::QzEngine::instance().getBranchParams(); }

void StopRunningTip()
{
    if (_audioRunningInst != 0)
        ISSnd_StopSequenceByInstId(_audioRunningInst, 0);
}

void _playAudioTipWithCallback(const char* name)
{
    StopRunningTip();
    ISSndSeqPlayParam param = {name, 0, -1, 0, 0, nullptr, 1};
    ISSndSeqNotifyDelegates delegates;
    delegates.stateDelegate = ISSeqStateDelegate(&_audioHandlerWrapper, &_audioHandler::stateChangedNotify);
    unsigned id = 0;
    ISSnd_PlaySequenceEx(&param, &delegates, &id);
    _audioRunningInst = id;
}

// Replaces the closing quote of each pair of straight double quotes by 0x1F.
std::string MarkQuotes(const char* text)
{
    std::string marked = text ? text : "";
    bool closing = false;
    for (char& c : marked) {
        if (c != '"')
            continue;
        if (closing)
            c = '\x1f';
        closing = !closing;
    }
    return marked;
}

// The first text presenter among the direct children of the control's
// visual, or null.
Xui::XuiTextPresenter* VisualTextPresenter(_XUIOBJ* control)
{
    _XUIOBJ* visual = nullptr;
    if (XUI_FAILED(XuiControlGetVisual(control, &visual)) || !visual)
        return nullptr;
    _XUIOBJ* child = nullptr;
    XuiElementGetFirstChild(visual, &child);
    for (; child; XuiElementGetNext(child, &child)) {
        if (_XUIOBJ* part = XuiDynamicCast(child, Xui::XuiTextPresenter::s_hClass))
            return static_cast<Xui::XuiTextPresenter*>(part->pInstance);
    }
    return nullptr;
}

// Sets a choice's text and sizes the clickable element to it, centred on
// its old width.
void FillClickableText(_XUIOBJ* element, const char* text)
{
    Xui::XuiControl* control = Xui::XuiControlFromHandle(element);
    if (!control)
        return;
    XUIMessageGetBounds bounds = {0.0f, 0.0f};
    const float oldWidth =
        XUI_SUCCEEDED(XuiSendMessageData(element, XM_GET_BOUNDS, &bounds, sizeof(bounds))) ? bounds.width : 0.0f;
    XUIVector position = {0.0f, 0.0f, 0.0f};
    XuiElementGetPosition(element, &position);
    const std::string marked = MarkQuotes(text);
    control->SetText(marked.c_str());
    Xui::XuiTextPresenter* presenter = VisualTextPresenter(element);
    if (!presenter)
        return;
    const Xui::XuiTextBox& box = presenter->m_TextBox;
    const float w = box.right - box.left;
    const float h = box.bottom - box.top;
    XuiElementSetBounds(presenter->m_hObj, w, h);
    presenter->SetText(control->m_Text.c_str());
    XuiElementSetBounds(presenter->m_hObj, w, h);
    XuiElementSetBounds(element, w, h);
    position.x += 0.5f * oldWidth - 0.5f * w;
    XuiElementSetPosition(element, &position);
}

// Hides the box's numbered buttons and fills each choice's icon and text.
void _SpreadBranchSelectionBoxPostInitor(_XUIOBJ* box, const ISSpreadBranchSelectionParams& params)
{
    Xui::XuiElement_ForEach(
        box,
        [&params](_XUIOBJ* element) {
            const char* id = Xui::XuiObjectId(element);
            int n = 0;
            if (IsNumberedButton(id)) {
                XuiElementSetShow(element, 0);
            } else if (id && strstr(id, "ImageIcon")) {
                NumberAfter(id, "ImageIcon", n);
                Xui::XuiControl* control = Xui::XuiControlFromHandle(element);
                if (n >= 0 && n < params.choiceCount && params.imageNames && control)
                    control->SetImage(nullptr, params.imageNames[n] ? params.imageNames[n] : "", 0);
            } else if (id && strstr(id, "ClickableText")) {
                NumberAfter(id, "ClickableText", n);
                if (n >= 0 && n < params.choiceCount)
                    FillClickableText(element, params.texts ? params.texts[n] : nullptr);
            }
        },
        true);
}

// The nearest scene at or above the element.
_XUIOBJ* NearestScene(_XUIOBJ* element)
{
    while (element && !Xui::XuiSceneFromHandle(element)) {
        _XUIOBJ* parent = nullptr;
        XuiElementGetParent(element, &parent);
        element = parent ? XuiGetOuter(parent) : nullptr;
    }
    return element;
}

// After a choice: the numbered buttons show, the chosen choice's icon and
// text take the focus look, the others the normal one.
void FocusMutex(_XUIOBJ* scene, _XUIOBJ* pressed, int value)
{
    Xui::XuiElement_ForEach(
        scene,
        [pressed, value](_XUIOBJ* element) {
            const char* id = Xui::XuiObjectId(element);
            if (IsNumberedButton(id)) {
                XuiElementSetShow(element, 1);
                return;
            }
            if (element == pressed || !id)
                return;
            const char* name = strstr(id, "ImageIcon") ? "ImageIcon" : strstr(id, "ClickableText") ? "ClickableText"
                                                                                                    : nullptr;
            if (!name)
                return;
            int n = 0;
            if (NumberAfter(id, name, n) && n == value)
                XuiControlPlayVisualRange(element, "Focus", "Focus", "EndFocus");
            else
                XuiControlPlayVisualRange(element, "Normal", "Normal", "EndNormal");
        },
        true);
}

}  // namespace

int ISUI_MessageBox_Branch(const ISSpreadBranchSelectionParams* params)
{
    static int _bi = -1;
    if (!params) {
        TRACE_ALWAYS("ISUI_MessageBox_Branch: no parameters");
        return static_cast<int>(XUI_E_FAIL);
    }
    if (GBranchSelectionCount != 0)
        return static_cast<int>(XUI_E_FAIL);
    const char* visual = params->visualCount == 4   ? "ISSpreadBranchSection_4"
                         : params->visualCount == 3 ? "ISSpreadBranchSection_3"
                                                    : "ISSpreadBranchSection";
    _XUIOBJ* box = nullptr;
    const XUIRESULT shown = XuiShowMessageBoxEx(
        visual, 0, ISCore_GetPopupPage(), params->caption, params->text,
        params->visualCount > 0 ? static_cast<uint32_t>(params->visualCount) : 0u, params->buttonTexts, 0, 1, &box,
        params->closeHandler ? params->closeHandler : &ISBranchSelectionHandle,
        params->buttonsHandler ? params->buttonsHandler : &ISBranchSelectionButtonsHandle,
        params->transitionHandler ? params->transitionHandler : &ISBranchSelectionTransHandle);
    if (XUI_FAILED(shown))
        return static_cast<int>(shown);
    if (box) {
        _SpreadBranchSelectionBoxPostInitor(box, *params);
        _bi = -1;
        XuiElementSetUserData(box, reinterpret_cast<uintptr_t>(&_bi));
    }
    return static_cast<int>(shown);
}

bool ISUI_IsSpreadBranchSelectePromptingVisible() { return GBranchSelectionCount != 0; }

void ISBranchSelectionButtonsHandle(_XUIOBJ* box, int32_t index, _XUIOBJ* pressed)
{
    if (index != -1)
        return;
    uintptr_t data = 0;
    XuiElementGetUserData(box, &data);
    int* bi = reinterpret_cast<int*>(data);
    if (!bi || *bi != -1)
        return;
    const char* id = Xui::XuiObjectId(pressed);
    int value = -1;
    const bool named = NumberAfter(id, "ImageIcon", value) || NumberAfter(id, "ClickableText", value);
    if (!named || value == -1) {
        // Some other button of the box: it leaves without a choice.
        *bi = -1;
        XuiElementSetUserData(box, 0);
        ISUI_Close(box);
        StopRunningTip();
        return;
    }
    *bi = value;
    FocusMutex(NearestScene(pressed), pressed, value);
    const Tomora::BranchParams* branch = EngineBranch();
    if (branch && value >= 0 && value < branch->branchCount) {
        if (const char* tip = branch->tipSequences[value])
            _playAudioTipWithCallback(tip);
        // A tip that did not start would never end and close the box: the
        // branch then launches at once, as without a tip.
        if (branch->tipSequences[value] && _audioRunningInst != 0) {
            _selectedIndex = value;
            _branchFinished = true;
        } else {
            Tomora::QzEngine::instance().launchBranchByReservedParams(value);
            ISUI_Close(box);
        }
        return;
    }
    {
        TraceCategoryGuard guard(kTraceCategoryAll);
        trace(__FILE__, 175, false, false, false, "BranchBox: Invalid Id %d!\n", value);
    }
    ISUI_Close(box);
}

void ISBranchSelectionTransHandle(_XUIOBJ* box, uint32_t boxState, int32_t ended)
{
    if (boxState == kArriving || boxState == kArrivingAgain) {
        if (!ended) {
            if (GBranchSelectionCount++ == 0)
                ISUI_ShowMenu(0);
            ISSnd_PlaySequenceUI("UI_HUD_PopUp_Appears", 0, 0);
            return;
        }
        _audioRunningInst = 0;
        _branchFinished = false;
        _selectedIndex = -1;
        _audioHandlerWrapper.box = box;
        const Tomora::BranchParams* branch = EngineBranch();
        if (branch && branch->introSequence)
            _playAudioTipWithCallback(branch->introSequence);
        return;
    }
    if (!ended || GBranchSelectionCount == 0)
        return;
    if (--GBranchSelectionCount != 0)
        return;
    // The box is gone: a tip still running must not close it again.
    _audioHandlerWrapper.box = nullptr;
    _branchFinished = false;
    if (ISCore_GetReadMode() == 0)
        ISCore_SetReadMode(2, 1);
    ISUI_ShowMenu(1);
    if (_selectedIndex != -1) {
        const int choice = _selectedIndex;
        _selectedIndex = -1;
        Tomora::QzEngine::instance().launchBranchByReservedParams(choice);
    }
}

void ISBranchSelectionHandle(_XUIOBJ* box, int32_t, void*, uint32_t)
{
    uintptr_t data = 0;
    XuiElementGetUserData(box, &data);
    const int* bi = reinterpret_cast<const int*>(data);
    if (!bi)
        return;
    if (*bi != -1)
        ISSnd_PlaySequenceUI("UI_HUD_PageTurn", 0, 0);
    // The box never raised the any-input counter, so it does not lower it:
    // lowering it here took away another holder's raise.
    XuiElementSetUserData(box, 0);
}

void _audioHandler::stateChangedNotify(const ISSequencerStateChanged& changed)
{
    if (changed.newState != 0)
        return;
    *runningInst = 0;
    if (*branchFinished && box)
        ISUI_Close(box);
}

bool ISUI_IsShowingBadgePopUp()
{
    return IStage::GActivedRewardPageCount != 0 || !IStage::GRewardPageStack.empty();
}
