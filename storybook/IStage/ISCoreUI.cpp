// The stage's popup layers, the HUD and the activity menu.
#include <algorithm>
#include <string>

#include "HUD/ZuziDorHUD_Mini.h"
#include "IStage/ISCore.h"
#include "IStage/ISMediaText.h"
#include "IStage/ISMessageIds.h"
#include "IStage/ISObjectCast.h"
#include "IStage/ISScene.h"
#include "IStage/ISSceneInitData.h"
#include "IStage/ISStageContext.h"
#include "IStage/ISText.h"
#include "IStage/IStageModule.h"
#include "ZuziDor/ZuziDorConfig.h"
#include "xui/Class/XuiButtonClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Class/XuiMessageBoxClass.h"
#include "xui/Class/XuiSceneClass.h"
#include "xui/Core/XuiMessage.h"
#include "xui/Core/XuiObject.h"

namespace {

// The popup layers, searched and cleared in this order.
const unsigned kPopupLayers[] = {IStage::NavID_PopUp, IStage::NavID_PopUp_Aux, IStage::NavID_PopUpEx};

// (x, y, z, w) times the 4x4 matrix m, both as the renderer lays them out.
void Transform(const float in[4], const float m[16], float out[4])
{
    // The vector is a row, so the translation sits in m[12] to m[14]: (0, 0, 0, 1) comes out as
    // m[12], m[13], m[14], m[15].
    for (int c = 0; c < 4; ++c)
        out[c] = in[0] * m[c] + in[1] * m[4 + c] + in[2] * m[8 + c] + in[3] * m[12 + c];
}

// The layer-0 scene's camera matrices, or the stage's default ones.
void BookCamera(float view[16], float projection[16])
{
    // Both outputs are filled on each path, so the caller needs no check. The defaults serve when
    // the scene is not an ISSceneBase, has no camera, or its camera fails the message.
    _XUIOBJ* scene = ISCore_GetSpread();
    IStage::ISSceneBase* base = IStage::ISObjectCast<IStage::ISSceneBase>(scene);
    ISCameraMatrices camera = {};
    if (base && base->m_hCamera &&
        XUI_SUCCEEDED(XuiSendMessageData(base->m_hCamera, XM_IS_GET_CAMERA_MATRICES, &camera, sizeof(camera)))) {
        std::copy(camera.view, camera.view + 16, view);
        std::copy(camera.projection, camera.projection + 16, projection);
        return;
    }
    std::copy(IStage::IStageModule::s_matDefaultView, IStage::IStageModule::s_matDefaultView + 16, view);
    std::copy(IStage::IStageModule::s_matDefaultProj, IStage::IStageModule::s_matDefaultProj + 16, projection);
}

// The activity menu goes where it hides no story text: at the bottom when the
// text lies in the upper half of the screen.
bool StoryTextInUpperHalf(IStage::ISMediaText* text)
{
    XUIMatrix full;
    // A text whose transform cannot be had counts as lying low, which sends the menu to the top.
    if (XUI_FAILED(XuiElementGetFullXForm(text->m_hObj, &full)))
        return false;
    const XUIVector origin = Xui::XuiTransformCoord(XUIVector{0, 0, 0}, full);
    float view[16], projection[16];
    BookCamera(view, projection);
    const float point[4] = {origin.x, origin.y, origin.z, 1};
    float eye[4], clip[4];
    Transform(point, view, eye);
    Transform(eye, projection, clip);
    // Only the sign of y matters, so the division by w is left out; that holds while w is
    // positive, as it is for a point in front of the camera. The text's origin alone decides, not
    // its extent.
    return clip[1] > 0;
}

// A configured file name with '/' separators.
std::string ConfigPath(const std::string& key)
{
    std::string value;
    ZuziDorConfig::GetParam(value, key);
    for (char& c : value)
        if (c == '\\')
            c = '/';
    return value;
}

} // namespace

// Goes from the last child to the first. A visit may remove the page it is given, but not the one
// before it, whose handle is already held. Without a scene on the layer nothing is visited.
void ISCore_ForEachPopupPage(unsigned layer, const std::function<void(_XUIOBJ*)>& visit)
{
    _XUIOBJ* child = nullptr;
    if (_XUIOBJ* scene = ISCore_CurrentScene(layer))
        XuiElementGetLastChild(scene, &child);
    while (child) {
        // The visit may unlink the child: take its neighbour first.
        _XUIOBJ* previous = nullptr;
        XuiElementGetPrev(child, &previous);
        visit(child);
        child = previous;
    }
}

// The count tells the pages found and the result those that closed: with three pages of which one
// refuses, count is 3 and the result 2.
int ISCore_ClearPopupPages(unsigned layer, int* count)
{
    int visited = 0;
    int closed = 0;
    ISCore_ForEachPopupPage(layer, [&](_XUIOBJ* child) {
        ++visited;
        if (XUI_SUCCEEDED(Xui::XuiMessageBox_Close(child)))
            ++closed;
    });
    if (count)
        *count = visited;
    return closed;
}

int ISCore_ClearAllPopupPages(int* count)
{
    int visited = 0;
    int closed = 0;
    for (unsigned layer : kPopupLayers) {
        // Each call overwrites its count instead of adding to it, hence a fresh one per layer.
        int layerCount = 0;
        closed += ISCore_ClearPopupPages(layer, &layerCount);
        visited += layerCount;
    }
    if (count)
        *count = visited;
    return closed;
}

// Searches from the last child back, so the last matching page wins; a null class matches whatever
// page is there.
_XUIOBJ* ISCore_GetCurrentPopupPageEx(unsigned layer, _XUICLASS* hClass)
{
    _XUIOBJ* child = nullptr;
    if (_XUIOBJ* scene = ISCore_CurrentScene(layer))
        XuiElementGetLastChild(scene, &child);
    for (; child; XuiElementGetPrev(child, &child))
        if (!hClass || XuiIsInstanceOf(child, hClass))
            return child;
    return nullptr;
}

_XUIOBJ* ISCore_GetCurrentPopupPage(_XUICLASS* hClass)
{
    return ISCore_GetCurrentPopupPageEx(IStage::NavID_PopUp, hClass);
}

// Gives the page itself, not a flag. A page on an earlier layer of kPopupLayers hides those on
// later ones from the caller.
_XUIOBJ* ISCore_IsPopupPageVisible()
{
    for (unsigned layer : kPopupLayers)
        if (_XUIOBJ* page = ISCore_GetCurrentPopupPageEx(layer, nullptr))
            return page;
    return nullptr;
}

int ISUI_ShowMenu(int show)
{
    IStage::IStageContext* context = IStage::g_pIStageContext;
    // While this flag is set, a request to show the HUD is turned into one to hide it.
    if (context && context->m_MiniGameFromHUD[1])
        show = 0;
    _XUIOBJ* hud = ISCore_CurrentScene(IStage::NavID_Menu);
    if (!hud)
        return kISCoreFail;
    return XuiElementSetShow(XuiGetOuter(hud), show);
}

int ISUI_ReflushHUD()
{
    // A menu layer holding some other scene than the mini HUD is left alone and gives 0.
    ZuziDorHUD_Mini* hud = IStage::ISObjectCast<ZuziDorHUD_Mini>(ISCore_CurrentScene(IStage::NavID_Menu));
    return hud ? hud->UpdateUI() : 0;
}

int ISUI_IsActivityMenuShown()
{
    _XUIOBJ* menu = ISCore_CurrentScene(IStage::NavID_Menu_Aux);
    if (!menu)
        return 0;
    // The menu counts as shown when the layer's scene has one to go back to, which the layer's
    // first scene lacks. The answer starts zeroed, so a scene that does not reply counts as not
    // shown.
    XUIMessageGetBackScene answer = {};
    XuiSendMessageData(menu, XM_GET_BACK_SCENE, &answer, sizeof(answer));
    return answer.hBackScene ? 1 : 0;
}

int ISUI_ShowActivityMenu(int show, ActivityMenu menu)
{
    // Hidden twice (a state's end after its own "Stop"), the layer would go
    // back past its own first scene.
    if (!show)
        return ISUI_IsActivityMenuShown() ? ISCore_NavigateBack(IStage::NavID_Menu_Aux) : 0;
    // A menu already up stays where it is, even when the other place is asked for. This also keeps
    // the static names below from being rewritten while it is shown.
    if (ISUI_IsActivityMenuShown())
        return 0;
    bool bottom = menu == AM_Bottom;
    // With AM_Auto and no current story text, bottom stays false and the top menu is used.
    if (menu == AM_Auto)
        if (IStage::ISMediaText* text = ISText_GetCurrentStory(-1, nullptr))
            bottom = StoryTextInUpperHalf(text);
    // The names stay for the navigation, which keeps their pointers.
    static std::string sScene, sBasePath;
    sScene = ConfigPath(bottom ? "Root.ActivityHUDBottom" : "Root.ActivityHUDTop");
    sBasePath = ConfigPath("Root.UIBasePath");
    ISSceneInitData data;
    ISSceneInitDataInit(&data, sBasePath.c_str(), sScene.c_str(), nullptr, nullptr, 0, -1, -1);
    return ISCore_NavigateForward(IStage::NavID_Menu_Aux, &data);
}

int ISUI_EnableActivityReplay(int enable)
{
    _XUIOBJ* menu = ISCore_CurrentScene(IStage::NavID_Menu_Aux);
    // The result tells whether the button was found, not whether it is now visible.
    _XUIOBJ* button = menu ? Xui::XuiFindChildAll(menu, "ButtonRestart", Xui::XuiButton::s_hClass) : nullptr;
    if (!button)
        return 0;
    XuiElementSetShow(button, enable);
    return 1;
}
