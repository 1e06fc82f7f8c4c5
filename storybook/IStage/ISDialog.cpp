/*
 * Opens and closes the stage's popups and offers small helpers for the activity HUD, the question
 * buttons and the page indicator. Every activity opener first settles the visual prefix, either
 * the book scene's or that of a skin it loads, and then goes through ISUI_ShowActivity, which
 * packs the init data and builds the popup. Closers look the popup up by class and layer and do
 * nothing when it is absent. Scenes and HUDs are fetched anew on each call; what outlives a call
 * is the button array of ISActivity_EOB_GetTexts and the last announced page in the stage context.
 */
#include "IStage/ISDialog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "GEBase/trace.h"
#include "HUD/ActivityHUD.h"
#include "HUD/IndicatorScene.h"
#include "HUD/ZuziDorHUD_Mini.h"
#include "IStage/ISBinaryChoice.h"
#include "IStage/ISButton.h"
#include "IStage/ISCore.h"
#include "IStage/ISDragAndDrop.h"
#include "IStage/ISMarksman.h"
#include "IStage/ISMessageBox.h"
#include "IStage/ISObjectCast.h"
#include "IStage/ISScene.h"
#include "IStage/ISShakeAndDrag.h"
#include "IStage/ISStageContext.h"
#include "IStage/IStageModule.h"
#include "Tomora/QzEngine.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Class/XuiMessageBoxClass.h"
#include "xui/Class/XuiSceneClass.h"
#include "xui/Class/XuiVisualClass.h"
#include "xui/Core/XuiFocus.h"
#include "xui/Core/XuiMessage.h"
#include "xui/Core/XuiObject.h"

namespace {

// The end-of-book question buttons are the stage buttons whose id starts so.
const char kQuestionPrefix[] = "EOB_Question";
// Less the terminating null: 12 characters are compared, so any suffix after the prefix matches.
// With 13 only the bare prefix would.
const size_t kQuestionPrefixLength = sizeof(kQuestionPrefix) - 1;
const int kMaxQuestionButtons = 3;

// The skin of every drag-and-drop activity, beside its curriculum file.
const char kDragAndDropSkin[] = "DragAndDrop_Skin.xui";

bool IsQuestionButton(_XUIOBJ* obj)
{
    if (!IStage::ISButton::s_hClass || !XuiIsInstanceOf(obj, IStage::ISButton::s_hClass))
        return false;
    const char* id = nullptr;
    return XUI_SUCCEEDED(XuiElementGetId(obj, &id)) && id && strncmp(id, kQuestionPrefix, kQuestionPrefixLength) == 0;
}

// The question buttons that are direct children of scene (default: the book
// scene), in child order.
std::vector<_XUIOBJ*> DirectQuestionButtons(_XUIOBJ* scene)
{
    std::vector<_XUIOBJ*> buttons;
    // With neither a scene nor a spread the list stays empty, which the callers turn into
    // kISCoreFail.
    if (!scene)
        scene = ISCore_GetSpread();
    _XUIOBJ* child = nullptr;
    if (scene)
        XuiElementGetFirstChild(scene, &child);
    for (; child; XuiElementGetNext(child, &child))
        if (IsQuestionButton(child))
            buttons.push_back(XuiGetOuter(child));
    return buttons;
}

// Appends depth first, a button before its own descendants, and also searches inside buttons.
// ISActivity_EOB_GetTexts relies on this order for buttons with equal ids.
void CollectQuestionButtons(_XUIOBJ* parent, std::vector<_XUIOBJ*>& out)
{
    _XUIOBJ* child = nullptr;
    for (XuiElementGetFirstChild(parent, &child); child; XuiElementGetNext(child, &child)) {
        if (IsQuestionButton(child))
            out.push_back(XuiGetOuter(child));
        CollectQuestionButtons(child, out);
    }
}

const char* IdOf(_XUIOBJ* obj)
{
    const char* id = nullptr;
    XuiElementGetId(obj, &id);
    return id ? id : "";
}

ActivityHUD* CurrentActivityHUD()
{
    return IStage::ISObjectCast<ActivityHUD>(ISCore_CurrentScene(IStage::NavID_Menu_Aux));
}

// "%d" of a count, empty below 1.
std::string CountText(int n) { return n < 1 ? std::string() : std::to_string(n); }

IndicatorScene* CurrentIndicator()
{
    ZuziDorHUD_Mini* hud = IStage::ISObjectCast<ZuziDorHUD_Mini>(ISCore_CurrentScene(IStage::NavID_Menu));
    return hud ? hud->GetIndicatorScene() : nullptr;
}

// The visual prefix the book scene answers, when visual is registered under
// it; else null.
const char* BookPrefixFor(const char* visual)
{
    _XUIOBJ* spread = ISCore_GetSpread();
    if (!spread)
        return nullptr;
    // The visual is looked up only to learn whether it exists under the prefix, so no results are
    // asked for. A null answer makes the activity open without a prefix.
    const char* prefix = IStage::ISSceneVisualPrefix(spread);
    if (!prefix || XUI_FAILED(XuiVisualFind(visual, prefix, nullptr, nullptr)))
        return nullptr;
    return prefix;
}

// Loads the skin file under a fresh automatic prefix and opens the activity
// with it; without the skin the activity opens with no prefix.
int ShowWithSkin(const char* visual, _XUIOBJ* parent, void* data, unsigned size, const std::string& skinFile,
                 char* outPrefix)
{
    // This string must live until ISUI_ShowActivity returns, because the init data only points at
    // its characters. A caller that needs the prefix later has to use its outPrefix copy.
    const std::string prefix = Xui::XuiGenAutoVisualPrefix();
    const bool loaded = !skinFile.empty() && XUI_SUCCEEDED(XuiLoadVisualFromText(skinFile.c_str(), prefix.c_str()));
    if (!loaded)
        XUI_TRACE_ALWAYS_RAW("XuiLoadVisualFromText failed : %s\n", skinFile.c_str());
    // Filled before the activity opens, and also when the load failed, so the caller never reads a
    // stale prefix. At most 63 characters and the null fit.
    if (outPrefix)
        snprintf(outPrefix, kISVisualPrefixSize, "%s", loaded ? prefix.c_str() : "");
    return ISUI_ShowActivity(visual, parent, data, size, loaded ? prefix.c_str() : nullptr);
}

// Closes the activity popup of that class on the layer when there is one.
template <class T>
int ClosePopup(unsigned layer, void (T::*close)())
{
    if (T* popup = IStage::ISObjectCast<T>(ISCore_GetCurrentPopupPageEx(layer, T::s_hClass)))
        (popup->*close)();
    return 0;
}

}  // namespace

int ISUI_ShowActivity(const char* visual, _XUIOBJ* parent, void* data, unsigned size, const char* prefix)
{
    // Both init and the descriptor below live on this stack frame, so a popup has to copy what it
    // wants to keep. Zeroing first leaves the reserved words 0.
    ISActivityInitData init = {};
    init.cbSize = sizeof(init);
    init.szVisual = visual;
    init.szPrefix = prefix;
    init.cbData = size;
    init.pvData = data;
    const Xui::XuiPopupFromVisual from = {visual, prefix, parent, &init, "ISUI_ShowActivity", "Activity", false};
    return Xui::XuiShowPopupFromVisual(from, nullptr);
}

int ISUI_ShowActivityWithSkin(const char* visual, _XUIOBJ* parent, void* data, unsigned size, const char* skinFile,
                              char* outPrefix)
{
    return ShowWithSkin(visual, parent, data, size, skinFile ? skinFile : "", outPrefix);
}

int ISUI_ShowBinaryChoice(const char* visual, _XUIOBJ* parent, void* data, unsigned size, const char*, char*)
{
    // The visual comes from the book scene's own skin, so no file is loaded and the caller's
    // outPrefix stays untouched.
    return ISUI_ShowActivity(visual, parent, data, size, BookPrefixFor(visual));
}

int ISUI_ShowShakeAndDrag(const char* visual, _XUIOBJ* parent, ShakeAndDragInfo* info)
{
    return ISUI_ShowActivity(visual, parent, info, info ? sizeof(*info) : 0, BookPrefixFor(visual));
}

int ISUI_ShowMarksman(const char* visual, _XUIOBJ* parent, void* data, unsigned size, const char* skinPath,
                      char* outPrefix)
{
    // The skin is the curriculum file with "ui" for its last two characters.
    std::string skin = skinPath ? skinPath : "";
    if (skin.size() < 2) {
        TRACE_ALWAYS("ISUI_ShowMarksman: skin path \"%s\" is too short", skin.c_str());
        skin.clear();
    } else {
        // "unit3.xml" becomes "unit3.xui". The old ending is not checked, so whatever the last two
        // characters are, they are replaced.
        skin.replace(skin.size() - 2, 2, "ui");
    }
    return ShowWithSkin(visual, parent, data, size, skin, outPrefix);
}

int ISUI_ShowDragAndDrop(const char* visual, _XUIOBJ* parent, void* data, unsigned size, const char* skinPath,
                         char* outPrefix)
{
    const std::string path = skinPath ? skinPath : "";
    size_t end = path.rfind('\\');
    if (end == std::string::npos)
        end = path.rfind('/');
    const std::string folder = end == std::string::npos ? std::string() : path.substr(0, end + 1);
    return ShowWithSkin(visual, parent, data, size, folder + kDragAndDropSkin, outPrefix);
}

int ISUI_CloseBinaryChoice()
{
    // T is spelled out because a pointer to an inherited member has the base class's type;
    // deduction could then look up the wrong class.
    return ClosePopup<IStage::ISBinaryChoice>(IStage::NavID_PopUp_Aux, &IStage::ISBinaryChoice::PushDown);
}

int ISUI_CloseDragAndDrop()
{
    return ClosePopup<IStage::ISDragAndDrop>(IStage::NavID_PopUp_Aux, &IStage::ISDragAndDrop::PushDown);
}

int ISUI_CloseMarksman()
{
    return ClosePopup<IStage::ISMarksman>(IStage::NavID_PopUp_Aux, &IStage::ISMarksman::PushDown);
}

int ISUI_CloseShakeAndDrag()
{
    return ClosePopup(IStage::NavID_PopUp, &IStage::ISShakeAndDrag::PopDownShakeAndDrag);
}

int ISUI_Close(_XUIOBJ* box)
{
    if (!box)
        box = ISCore_GetCurrentPopupPage(nullptr);
    // The popup page is the parent that boxes open on, so it is refused as a target. Outer handles
    // are compared because two handles can stand for different class levels of one object.
    _XUIOBJ* page = ISCore_GetPopupPage();
    if (!box || (page && XuiGetOuter(box) == XuiGetOuter(page)))
        return kISCoreFail;
    return Xui::XuiMessageBox_Close(box);
}

int ISUI_MessageBox(const char* title, const char* text, int buttonCount, const char** buttonTexts)
{
    // The count is cast to unsigned below, where -1 would become 4294967295 buttons.
    if (buttonCount < 0) {
        TRACE_ALWAYS("ISUI_MessageBox: %d buttons", buttonCount);
        return kISCoreFail;
    }
    return XuiShowMessageBoxEx("NotifyBox", 0, ISCore_GetPopupPage(), title, text, static_cast<uint32_t>(buttonCount),
                               buttonTexts, 0, 1, nullptr, nullptr, nullptr, nullptr);
}

int ISUI_MessageBox_YesNo(int a, int b, _XUIOBJ* parent)
{
    IStage::ISMBYesNo values;
    values.mValue1 = a;
    values.mValue2 = b;
    return IStage::ISShowMessageBoxYesNo("ISMessageBox_YesNo", parent ? parent : ISCore_GetPopupPage(), 0, &values);
}

int ISUI_MessageBox_ReadModeTransfer()
{
    return IStage::ISShowMessageBoxGP("ReadModeTransfer", ISCore_GetPopupPage(), -1);
}

int ISUI_ShakeAndDrag_ShakeHint() { return IStage::ISShowMessageBoxGP("Shake", ISCore_GetPopupPage(), 0); }

int ISUI_MessageBox_LevelUp()
{
    // This page opens on the NavID_PopUpEx scene, unlike the reward box below, which opens on the
    // popup page.
    IStage::ISMBReward reward;
    reward.mText1 = "";
    reward.mText2 = "";
    reward.mQuiet = 1;
    return IStage::ISShowRewardPage("LV_up", ISCore_CurrentScene(IStage::NavID_PopUpEx), 0, &reward);
}

int ISUI_ShowRewardBox(int value, void*)
{
    IStage::ISMBReward reward;
    reward.mQuiet = 0;
    return IStage::ISShowRewardPage("RewardPage", ISCore_GetPopupPage(), value, &reward);
}

int ISUI_ShowVDBox(void*)
{
    IStage::ISMBVisualDictionary entry;
    return IStage::ISShowVisualDictionary("VisualDictionary", ISCore_GetPopupPage(), &entry);
}

int ISActivity_SetCAText(int n)
{
    if (ActivityHUD* hud = CurrentActivityHUD())
        hud->SetCorrectAnswerString(CountText(n).c_str());
    return 0;
}

int ISActivity_SetWaText(int n)
{
    if (ActivityHUD* hud = CurrentActivityHUD())
        hud->SetWrongAnswerString(CountText(n).c_str());
    return 0;
}

int ISActivity_SetTimerText(int ms)
{
    ActivityHUD* hud = CurrentActivityHUD();
    if (!hud)
        return 0;
    char text[16] = "";
    // 125000 ms gives "02:05". Only the minutes are capped, so 6030000 ms (100 minutes 30 seconds)
    // shows "99:30". From 1 to 999 ms the text is "00:00", while 0 leaves it empty.
    if (ms >= 1)
        snprintf(text, sizeof(text), "%02d:%02d", std::min(ms / 60000, 99), ms / 1000 % 60);
    hud->SetTimeString(text);
    return 0;
}

bool ISActivity_IsRunning() { return Tomora::QzEngine::instance().getCurrentStateId() == Tomora::ESS_Activity; }

bool ISActivity_IsEnabled() { return Tomora::QzEngine::instance().hasActivity(); }

int ISActivity_EOB_EnableTexts(int enable, int index, _XUIOBJ* scene)
{
    const std::vector<_XUIOBJ*> buttons = DirectQuestionButtons(scene);
    if (buttons.empty())
        return kISCoreFail;
    // With three buttons, index 1 reaches the second one, and -1 or 3 reaches them all. The index
    // follows child order, not the id order of ISActivity_EOB_GetTexts.
    const bool all = index < 0 || index >= static_cast<int>(buttons.size());
    for (size_t i = 0; i < buttons.size(); ++i)
        if (all || static_cast<int>(i) == index)
            XuiControlSetEnable(buttons[i], enable);
    return 0;
}

int ISActivity_EOB_ShowTexts(int show, _XUIOBJ* scene)
{
    const std::vector<_XUIOBJ*> buttons = DirectQuestionButtons(scene);
    if (buttons.empty())
        return kISCoreFail;
    for (_XUIOBJ* button : buttons)
        XuiElementSetShow(button, show);
    // Focus is dropped for showing and hiding alike, so a hidden button does not keep it.
    XuiElementSetFocus(nullptr);
    return 0;
}

_XUIOBJ** ISActivity_EOB_GetTexts(int* outCount, _XUIOBJ* scene)
{
    // The next call overwrites this array, and entries beyond the returned count are not reset, so
    // read only the first outCount entries before calling again.
    static _XUIOBJ* sButtons[kMaxQuestionButtons] = {};
    if (!scene)
        scene = ISCore_GetSpread();
    std::vector<_XUIOBJ*> found;
    if (scene)
        CollectQuestionButtons(scene, found);
    // Sorting comes before the cut to three, so the lowest ids win wherever they sit in the tree.
    // The order is by bytes: "EOB_Question10" precedes "EOB_Question2".
    std::stable_sort(found.begin(), found.end(),
                     [](_XUIOBJ* a, _XUIOBJ* b) { return strcmp(IdOf(a), IdOf(b)) < 0; });
    const int count = std::min(static_cast<int>(found.size()), kMaxQuestionButtons);
    std::copy(found.begin(), found.begin() + count, sButtons);
    if (outCount)
        *outCount = count;
    return sButtons;
}

int ISActivity_EOB_ResetTexts(_XUIOBJ*) { return kISCoreFail; }

int ISActivity_SD_DropTexts() { return kISCoreFail; }

void ISCore_IndicatorEnterNewPage()
{
    IStage::IStageContext* context = IStage::g_pIStageContext;
    // Leaving before the page is recorded keeps it unannounced, so it is still reported once the
    // compact HUD is the current menu scene.
    if (!context || !IStage::ISObjectCast<ZuziDorHUD_Mini>(ISCore_CurrentScene(IStage::NavID_Menu)))
        return;
    const int spread = ISCore_GetSpreadIndex();
    const int page = ISCore_GetPageId();
    // The flag is needed because the stored spread and page mean nothing until the first
    // announcement.
    if (context->m_bIndicatorPageSeen && context->m_nIndicatorSpread == spread && context->m_nIndicatorPage == page)
        return;
    // Recorded before the indicator is told, so a nested call for the same page returns early.
    context->m_bIndicatorPageSeen = true;
    context->m_nIndicatorSpread = spread;
    context->m_nIndicatorPage = page;
    if (IndicatorScene* indicator = CurrentIndicator())
        indicator->EnterNewPage();
}

void ISCore_NotifyIndicatorDone(Tomora::IndicatorType type)
{
    if (IndicatorScene* indicator = CurrentIndicator())
        indicator->NotifyIndicatorDone(type);
}
