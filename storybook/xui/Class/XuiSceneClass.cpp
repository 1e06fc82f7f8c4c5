/*
 * Loads scenes from binary scene data and moves between them on a canvas by timeline transitions.
 * A navigation checks both scenes, then bubbles a start message from each; the scene's start
 * handler plays a named frame range, marks the scene as in transition and enters it in the
 * canvas's list of unlinked scenes. The end message carries the same end action, which decides
 * whether the scene is kept for going back, destroyed, or linked into the canvas's child list
 * again. When no range could be played, the end message follows the start at once, so a scene
 * given the destroy action may be gone when the starting call returns. The scene also answers for
 * base path, visual prefix and back scene, and turns key presses into focus moves among its
 * controls.
 */
#include "xui/Class/XuiSceneClass.h"

#include <cstring>
#include <string>
#include <vector>

#include "GEBase/trace.h"
#include "xui/Class/XuiCanvasClass.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Core/XUIObjectData.h"
#include "xui/Core/XuiFocus.h"
#include "xui/Core/XuiMessage.h"
#include "xui/Core/XuiModule.h"
#include "xui/Core/XuiNameTable.h"
#include "xui/Core/XuiObject.h"
#include "xui/Core/XuiObjectDataBinary.h"
#include "xui/Core/XuiPropVal.h"
#include "xui/Core/XuiTimeline.h"
#include "xui/Utils/XUIAllocatedArray.h"

using Xui::XuiScene;

namespace {

// Key codes of the direction keys that move focus (XuiInputKeyCode of the
// down, left and right buttons); every other key moves it up.
constexpr uint32_t kKeyDown = 2;
constexpr uint32_t kKeyLeft = 3;
constexpr uint32_t kKeyRight = 4;

// One value for the whole process, reached through the setter and getter near the end of the file.
intptr_t s_InterruptTransitionsDefault = 0;

// The start and end frame names of the four transition kinds.
struct TransitionFrames {
    // Must exist in the scene's timeline, or the range does not play.
    const char* start;
    // May be absent from the timeline; the play call then gets -1 as its end.
    const char* end;
};

// The table row is the kind minus one, so the rows must stay in the order of the kind values: kind
// 3 takes row 2, "TransBackTo". An unknown kind gives null.
const TransitionFrames* FramesOf(uint32_t kind)
{
    static const TransitionFrames kFrames[] = {
        {"TransTo", "EndTransTo"},
        {"TransFrom", "EndTransFrom"},
        {"TransBackTo", "EndTransBackTo"},
        {"TransBackFrom", "EndTransBackFrom"},
    };
    // The range test has to come before the subtraction: for kind 0 the unsigned index would wrap
    // round to a huge value.
    return kind >= XUI_TRANSITION_TO && kind <= XUI_TRANSITION_BACKFROM ? &kFrames[kind - 1] : nullptr;
}

// Fails when the object has no timeline, the kind is unknown or the start frame is not named in
// the timeline. OnTransitionStart turns that failure into an immediate end, so a scene without
// transition frames still changes place.
XUIRESULT PlayTransitionRange(_XUIOBJ* hScene, uint32_t kind)
{
    XUITimeline* timeline = nullptr;
    XuiElementGetTimeline(hScene, &timeline);
    const TransitionFrames* frames = FramesOf(kind);
    if (!timeline || !frames)
        return XUI_E_FAIL;
    const XUINamedFrame* start = XUITimeline_FindNamedFrame(timeline, frames->start);
    if (!start)
        return XUI_E_FAIL;
    const XUINamedFrame* end = XUITimeline_FindNamedFrame(timeline, frames->end);
    // With the start at frame 10 and the end at frame 25 the call gets 10, 10 and 25; with no end
    // frame it gets 10, 10 and -1.
    XuiElementPlayTimeline(hScene, start->nFrame, start->nFrame, end ? end->nFrame : -1, 0, 1);
    return XUI_S_OK;
}

// The canvas above the object and its instance.
XUIRESULT GetCanvas(_XUIOBJ* hObj, _XUIOBJ** hCanvas, Xui::XuiCanvas** canvas)
{
    // The outer handle is for messages and child list calls, the instance for direct calls on the
    // canvas part. Without a canvas both outputs become null, so a caller may ignore the result
    // and test the instance.
    _XUIOBJ* part = Xui::XuiFindParent(hObj, Xui::XuiCanvas::s_hClass);
    *hCanvas = part ? XuiGetOuter(part) : nullptr;
    *canvas = part ? static_cast<Xui::XuiCanvas*>(part->pInstance) : nullptr;
    return part ? XUI_S_OK : XUI_E_FAIL;
}

// A valid scene handle becomes its outer handle, with its scene.
XUIRESULT GetDetailFromHandle(_XUIOBJ*& hScene, XuiScene** scene)
{
    // The handle must pass the validity test before it is cast to a scene.
    if (!XuiHandleIsValid(hScene) || !Xui::XuiSceneFromHandle(hScene))
        return XUI_E_INVALID_OBJECT;
    // The handle is changed in the caller too: comparing two scenes, as CheckNavigation does,
    // works only when both are outer handles.
    hScene = XuiGetOuter(hScene);
    *scene = Xui::XuiSceneFromHandle(hScene);
    return XUI_S_OK;
}

// The message and its data live in this stack frame, so a handler must not keep a pointer to
// either. The ended flag is read back from the same data once the bubble returns.
XUIRESULT BubbleTransition(uint32_t id, _XUIOBJ* hScene, uint32_t kind, uint32_t endAction, uint32_t layer,
                           uint32_t* ended)
{
    XUIMessage message;
    XUIMessageTransition data;
    XuiMessageTransition_(&message, id, &data, kind, endAction, layer, hScene);
    XUIRESULT hr = XuiBubbleMessage(hScene, &message);
    if (ended)
        *ended = data.bEnded;
    return hr;
}

// Starts a transition of the scene; a scene that could play no animation
// ends it at once. The start's result.
XUIRESULT StartTransition(_XUIOBJ* hScene, uint32_t kind, uint32_t endAction, uint32_t layer)
{
    uint32_t ended = 0;
    XUIRESULT hr = BubbleTransition(XM_TRANSITION_START, hScene, kind, endAction, layer, &ended);
    // The end goes out with the same kind, action and layer as the start. With the destroy action
    // the scene handle is dead after this, so callers must not use it again.
    if (ended)
        BubbleTransition(XM_TRANSITION_END, hScene, kind, endAction, layer, nullptr);
    return hr;
}

// Takes the scene out of the child list and under the canvas by its parent
// reference alone, then starts its transition.
XUIRESULT EnterScene(_XUIOBJ* hScene, _XUIOBJ* hCanvas, uint32_t kind, uint32_t endAction, uint32_t layer)
{
    // The scene must hang under the canvas before its transition starts: both the bubbling message
    // and the start handler's canvas lookup go up through the parent reference.
    XuiElementUnlink(hScene);
    Xui::XuiElementAttachToParent(hScene, hCanvas);
    return StartTransition(hScene, kind, endAction, layer);
}

// The two scenes of a navigation on one layer and the canvas above them.
struct NavigationPair {
    XuiScene* current;
    uint32_t layer;
    Xui::XuiCanvas* canvas;
    _XUIOBJ* hCanvas;
};

// The checks of a navigation between two scenes of one layer; the handles
// become outer handles.
XUIRESULT CheckNavigation(_XUIOBJ*& hCurrent, _XUIOBJ*& hOther, NavigationPair* pair)
{
    // Fills the pair completely only on success. The tests run left to right, so the transition
    // flags and layers are read only after both handles have proved to be scenes.
    XuiScene* other = nullptr;
    if (XUI_FAILED(GetDetailFromHandle(hCurrent, &pair->current)) ||
        XUI_FAILED(GetDetailFromHandle(hOther, &other)) || pair->current->m_bInTransition ||
        other->m_bInTransition || hCurrent == hOther || pair->current->m_nNavLayer != other->m_nNavLayer ||
        XUI_FAILED(GetCanvas(hCurrent, &pair->hCanvas, &pair->canvas))) {
        trace(__FILE__, __LINE__, false, false, false, "XuiScene: navigation from %s refused",
              Xui::XuiElementGetAbsPath(hCurrent));
        return XUI_E_FAIL;
    }
    // Both scenes are on this layer by now, so it serves for either of them.
    pair->layer = pair->current->m_nNavLayer;
    return XUI_S_OK;
}

// The scene node of the data: depth first from the root, the last child of
// a node searched before its earlier children.
XUIObjectData* FindSceneData(XUIObjectData* root)
{
    // Children are pushed first to last and popped from the end: with two scene children A and B,
    // B is the one returned.
    std::vector<XUIObjectData*> stack = {root};
    while (!stack.empty()) {
        XUIObjectData* node = stack.back();
        stack.pop_back();
        // A node is tested before its children are pushed, so an outer scene wins over a scene
        // nested in it. Nodes without a class name are passed over, but their children are still
        // searched.
        if (node->szClassName && strcmp(node->szClassName, XuiScene::kClassName) == 0)
            return node;
        for (int32_t i = 0; node->pChildren && i < node->pChildren->nCount; ++i)
            stack.push_back(static_cast<XUIObjectData*>(node->pChildren->At(i)));
    }
    return nullptr;
}

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

// Null comes back as null, which lets XuiSceneCreate test the name after skipping.
const char* SkipSeparators(const char* text)
{
    while (text && IsSeparator(*text))
        ++text;
    return text;
}

// The directory with its trailing run of separators made one "/".
std::string AsDirectory(std::string path)
{
    // An empty path stays empty, so that a file without a folder does not end up in "/". "Data//"
    // becomes "Data/", and a path of separators alone becomes "/".
    if (path.empty())
        return path;
    while (!path.empty() && IsSeparator(path.back()))
        path.pop_back();
    return path + "/";
}

// The text up to and including its last "/", else its last "\"; empty when
// it has neither.
std::string UpToLastSeparator(const std::string& text)
{
    // A "/" takes precedence even when a "\" follows it: "a/b\c.xui" gives "a/".
    size_t at = text.rfind('/');
    if (at == std::string::npos)
        at = text.rfind('\\');
    return at == std::string::npos ? std::string() : text.substr(0, at + 1);
}

// The scene file's full path and its directory, from the caller's base path
// (or none) and file name.
void ScenePaths(const char* basePath, const char* file, std::string* directory, std::string* fullPath)
{
    // Leading separators are dropped, so without a base path "/Data/Menu/a.xui" gives the path
    // "Data/Menu/a.xui" and the directory "Data/Menu/".
    file = SkipSeparators(file);
    if (!basePath) {
        *directory = AsDirectory(UpToLastSeparator(file));
        *fullPath = file;
        return;
    }
    basePath = SkipSeparators(basePath);
    // A file name that repeats the whole base path is taken relative to it.
    // Only whole folder names count: "Dialogs/a.xui" in "Data/Book/" stays
    // as it is, where a plain common prefix would make it "ialogs/a.xui".
    size_t baseLength = strlen(basePath);
    // The length leaves out trailing separators, so that the character after the match in the file
    // name can be tested as a folder boundary.
    while (baseLength && IsSeparator(basePath[baseLength - 1]))
        --baseLength;
    // For the base "Data/Book/" the length is 9; "Data/Book/a.xui" matches, has "/" at index 9 and
    // shrinks to "a.xui". The index is within the text because the 9 characters before it have
    // just matched.
    if (baseLength && strncmp(file, basePath, baseLength) == 0 && IsSeparator(file[baseLength]))
        file = SkipSeparators(file + baseLength);
    *directory = AsDirectory(basePath);
    *fullPath = *directory + file;
    // Folders in the file name belong to the scene's directory: "Sub/a.xui" in "Data/Book/" gives
    // "Data/Book/Sub/", against which the scene's own relative names are meant.
    if (strchr(file, '/') || strchr(file, '\\'))
        *directory = UpToLastSeparator(*fullPath);
}

}  // namespace

// Class

const XUIElementPropDef* XuiScene::_GetPropDef(uint32_t* count)
{
    static XUIElementPropDef table[7];
    static bool filled = false;
    // The table is built on the first call and the same static array is handed out from then on.
    if (!filled) {
        table[0] = XuiPropDef<XuiScene>(XuiSharedPropName("DefaultFocus"), XUI_EPT_STRING, &XuiScene::m_DefaultFocus,
                                        XuiDefault_EmptyString(), "combobox bool focus");
        table[1] = XuiPropDef<XuiScene>(XuiSharedPropName("IgnorePresses"), XUI_EPT_BOOL, &XuiScene::m_IgnorePresses,
                                        XuiDefault_False(), "checkbox bool");
        table[2] = XuiPropDef<XuiScene>(XuiSharedPropName("InterruptTransitions"), XUI_EPT_BOOL,
                                        &XuiScene::m_InterruptTransitions, XuiDefault_False(), "combobox bool able");
        table[3] = XuiPropDef<XuiScene>(XuiSharedPropName("TransBackFrom"), XUI_EPT_STRING,
                                        &XuiScene::m_TransBackFrom, XuiDefault_EmptyString(), "combobox string enum");
        table[4] = XuiPropDef<XuiScene>(XuiSharedPropName("TransBackTo"), XUI_EPT_STRING, &XuiScene::m_TransBackTo,
                                        XuiDefault_EmptyString(), "combobox string enum");
        table[5] = XuiPropDef<XuiScene>(XuiSharedPropName("TransFrom"), XUI_EPT_STRING, &XuiScene::m_TransFrom,
                                        XuiDefault_EmptyString(), "combobox string enum");
        table[6] = XuiPropDef<XuiScene>(XuiSharedPropName("TransTo"), XUI_EPT_STRING, &XuiScene::m_TransTo,
                                        XuiDefault_EmptyString(), "combobox string enum");
        // Sorting may move the entries, so a property must not be looked up by the index used
        // above. Adding one means changing the 7 here, in the array size and in the count handed
        // back.
        XuiSortPropDefs(table, 7);
        filled = true;
    }
    *count = 7;
    return table;
}

// Null for an object that has no scene part; callers use this as their type test.
Xui::XuiScene* Xui::XuiSceneFromHandle(_XUIOBJ* hObj)
{
    _XUIOBJ* part = XuiDynamicCast(hObj, XuiScene::s_hClass);
    return part ? static_cast<XuiScene*>(part->pInstance) : nullptr;
}

XuiScene::~XuiScene()
{
    // Does nothing when OnDestroy has already released the table, since the release clears the
    // pointer.
    ReleaseValueTable();
}

XUIRESULT XuiScene::OnCreate()
{
    return Xui::XuiSetDefaultProps(this, &_GetPropDef);
}

void XuiScene::ReleaseValueTable()
{
    // The values are destructed one by one before their array is freed. The loop takes its length
    // from the array itself, not from m_nValueCount.
    if (m_pValueTable) {
        for (uint32_t i = 0; i < XuiDataArray_Count(m_pValueTable); ++i)
            XUIElementPropVal_Destruct(&m_pValueTable[i]);
        XuiDataArray_Free(m_pValueTable);
    }
    // Clearing the pointer makes a second release harmless.
    m_pValueTable = nullptr;
    m_nValueCount = 0;
}

// Takes over the ownership of the array, releasing the one held before. The caller's pointer and
// count are cleared through the references so that the caller cannot free the values as well.
void XuiScene::ManagePropValTable(XUIElementPropVal*& table, uint32_t& count)
{
    ReleaseValueTable();
    m_pValueTable = table;
    m_nValueCount = count;
    table = nullptr;
    count = 0;
}

XUIRESULT XuiScene::OnDestroy()
{
    ReleaseValueTable();
    // A scene that goes while the canvas still names it (as a current,
    // unlinked or back scene) must not leave a dead handle there.
    _XUIOBJ* hCanvas = nullptr;
    XuiCanvas* canvas = nullptr;
    // The lookup goes by parent references, so it also finds the canvas of a scene that is out of
    // the child list. A scene under no canvas has nothing to be forgotten.
    if (XUI_SUCCEEDED(GetCanvas(m_hObj, &hCanvas, &canvas)))
        canvas->ForgetScene(XuiGetOuter(m_hObj));
    return XUI_S_OK;
}

// A scene wants focus exactly when it is shown. The state starts at 0, so an unanswered query
// counts as not shown; it goes to the outer object so that a derived part can answer.
XUIRESULT XuiScene::OnWantFocus(int32_t* want, int32_t& handled)
{
    int32_t shown = 0;
    XuiSendMessageData(XuiGetOuter(m_hObj), XM_GET_SHOW_STATE, &shown, sizeof(shown));
    if (want)
        *want = shown;
    handled = 1;
    return XUI_S_OK;
}

// The scene passes focus on to its default control. Without one, the user's focus is cleared,
// unlike in SetDefaultFocus, which fails and leaves the focus as it was.
XUIRESULT XuiScene::OnSetFocus(_XUIOBJ*, int32_t& handled)
{
    handled = 1;
    _XUIOBJ* target = m_DefaultFocus.empty() ? nullptr : Find(m_DefaultFocus.c_str(), XuiControl::s_hClass);
    return XuiElementSetUserFocus(target ? XuiGetOuter(target) : nullptr, m_nFocusUser);
}

// Clears the user's focus if it is on a direct child of the scene; focus deeper down is left
// alone. The flag handled is not touched.
XUIRESULT XuiScene::OnKillFocus(_XUIOBJ*, int32_t&)
{
    _XUIOBJ* focus = XuiElementGetUserFocus(m_nFocusUser);
    for (XuiElement* child = XuiElementFromHandle(m_hObj)->m_pFirstChild; child && focus; child = child->m_pNext) {
        // Focus is held as an outer handle, so the child's handle is converted before the
        // comparison.
        if (XuiGetOuter(child->m_hObj) == focus) {
            XuiElementSetUserFocus(nullptr, m_nFocusUser);
            break;
        }
    }
    return XUI_S_OK;
}

XUIRESULT XuiScene::OnTimelineStart(_XUIOBJ*, int32_t& handled)
{
    handled = 1;
    return XUI_S_OK;
}

XUIRESULT XuiScene::OnGetBasePath(const char** path, int32_t& handled)
{
    XuiElement* parent = XuiElementFromHandle(m_hObj)->m_pParent;
    // A scene nested in another object and without a path of its own leaves the message unhandled,
    // so that something above it can answer. A scene directly under the canvas or without a parent
    // answers even with an empty path.
    if (!parent || XuiIsInstanceOf(parent->m_hObj, XuiCanvas::s_hClass) || !m_BasePath.empty()) {
        // Points into the member string: good only until the path is set again or the scene goes.
        if (path)
            *path = m_BasePath.c_str();
        handled = 1;
    }
    return XUI_S_OK;
}

XUIRESULT XuiScene::OnSetBasePath(const char* path, int32_t& handled)
{
    m_BasePath = path ? path : "";
    handled = 1;
    return XUI_S_OK;
}

XUIRESULT XuiScene::OnGetBackScene(XUIMessageGetBackScene* data, int32_t& handled)
{
    if (data)
        data->hBackScene = m_hBackScene;
    handled = 1;
    return XUI_S_OK;
}

XUIRESULT XuiScene::OnSetBackScene(XUIMessageSetBackScene* data, int32_t& handled)
{
    handled = 1;
    if (!data)
        return XUI_E_POINTER;
    // The old link goes back to the sender before it is overwritten. The new one is stored as an
    // outer handle, and a null scene clears the link.
    data->hPrevious = m_hBackScene;
    m_hBackScene = data->hNewScene ? XuiGetOuter(data->hNewScene) : nullptr;
    return XUI_S_OK;
}

XUIRESULT XuiScene::PlayTransitionOfKind(uint32_t kind)
{
    return PlayTransitionRange(XuiGetOuter(m_hObj), kind);
}

// A range that cannot play does not fail the start; it sets bEnded, on which StartTransition sends
// the end. The flag handled stays as it came, so this handler does not itself stop the bubble on
// its way to the canvas.
XUIRESULT XuiScene::OnTransitionStart(XUIMessageTransition* data, int32_t&)
{
    if (!data)
        return XUI_E_POINTER;
    // A second start is refused before anything is changed, so the running transition keeps its
    // kind and end action.
    if (m_bInTransition) {
        trace(__FILE__, __LINE__, false, false, false, "XuiScene: %s is already in a transition",
              XuiElementGetAbsPath(m_hObj));
        return XUI_E_FAIL;
    }
    _XUIOBJ* outer = XuiGetOuter(m_hObj);
    XUIRESULT played = XUI_S_OK;
    // With bNoAnimation no range is played and the kind is not recorded; the result stays good, so
    // bEnded is not raised below.
    if (!data->bNoAnimation) {
        m_nTransitionKind = data->nKind;
        played = PlayTransitionOfKind(data->nKind);
    }
    // From here until OnTransitionEnd clears it, this flag makes CheckNavigation refuse the scene.
    m_bInTransition = 1;
    m_nEndAction = data->nEndAction;
    XuiElementSetUserFocus(nullptr, XuiGetMouseUser());
    // The scene leaves the child list here and is entered in the canvas's unlinked list below. The
    // lookup that follows relies on the parent reference outlasting the unlink.
    XuiElementUnlink(outer);
    _XUIOBJ* hCanvas = nullptr;
    XuiCanvas* canvas = nullptr;
    if (XUI_SUCCEEDED(GetCanvas(outer, &hCanvas, &canvas)))
        canvas->AddUnlinkedScene(m_nNavLayer, outer);
    // The navigation functions give this action to arriving scenes, so a leaving scene is not
    // asked to play its visual.
    if (data->nEndAction == XUI_TRANSITION_ACTION_STAY) {
        uint32_t standard[4] = {0, 0, 0, 0};
        XuiSendMessageData(outer, XM_PLAY_VISUAL, standard, sizeof(standard));
    }
    if (XUI_FAILED(played))
        data->bEnded = 1;
    return XUI_S_OK;
}

XUIRESULT XuiScene::OnTransitionEnd(XUIMessageTransition* data, int32_t& handled)
{
    if (!data)
        return XUI_E_POINTER;
    // An end without a running start is refused, so a repeated end message cannot destroy or link
    // the scene twice.
    if (!m_bInTransition)
        return XUI_E_FAIL;
    m_bInTransition = 0;
    _XUIOBJ* outer = XuiGetOuter(m_hObj);
    _XUIOBJ* hCanvas = nullptr;
    XuiCanvas* canvas = nullptr;
    // The result may be ignored: on failure the canvas is null, which the cases below test for.
    GetCanvas(outer, &hCanvas, &canvas);

    switch (data->nEndAction) {
    // The scene left by a forward navigation. It stays in the canvas's unlinked list as the back
    // scene, while its subtree is told to discard resources, with all bits set as the data.
    case XUI_TRANSITION_ACTION_KEEP: {
        uint32_t all = 0xFFFFFFFFu;
        XUIMessage message;
        XuiMessage(&message, XM_DISCARD_RESOURCES);
        message.cbData = sizeof(all);
        message.pvData = &all;
        XuiBroadcastMessage(outer, &message);
        return XUI_S_OK;
    }
    case XUI_TRANSITION_ACTION_DESTROY:
        // Stops the timelines below the scene silently, so that no end is announced from a tree
        // about to be destroyed.
        for (XuiElement* child = XuiElementFromHandle(m_hObj)->m_pFirstChild; child; child = child->m_pNext)
            Xui::XuiElementStopTimeline_(child->m_hObj, 1);
        if (canvas) {
            // The canvas must drop the handle while it still names a live object.
            canvas->RemoveUnlinkedScene(m_nNavLayer, outer);
            int32_t canvasHandled = 0;
            // Called directly, because the scene marks the message handled and is gone before the
            // bubble could carry it up to the canvas.
            canvas->OnTransitionEnd(data, canvasHandled);
        }
        handled = 1;
        // Last: nothing of this scene may be touched afterwards.
        XuiDestroyObject(outer);
        return XUI_S_OK;
    case XUI_TRANSITION_ACTION_STAY: {
        XuiElement* parent = XuiElementFromHandle(m_hObj)->m_pParent;
        if (canvas) {
            _XUIOBJ* previous = nullptr;
            _XUIOBJ* next = nullptr;
            // The canvas names the siblings the scene belongs between. It must be asked while the
            // scene is still in the unlinked list, hence the removal after the insertion.
            canvas->UpdataUnlinkNodeInfo(outer, &previous, &next);
            XuiElementInsertChild(hCanvas, outer, previous, next);
            canvas->RemoveUnlinkedScene(data->nNavLayer, outer);
        } else if (parent) {
            // Without a canvas there is no order to restore, so the scene is added to its parent
            // by the plain call.
            XuiElementAddChild(XuiGetOuter(parent->m_hObj), outer);
        }
        return XUI_S_OK;
    }
    default:
        return XUI_S_OK;
    }
}

XUIRESULT XuiScene::OnGetVisualPrefix(XUIMessageGetSetVisualPrefix* data, int32_t& handled)
{
    return XuiAnswerVisualPrefix(m_VisualPrefix, data, handled);
}

XUIRESULT XuiScene::OnSetVisualPrefix(XUIMessageGetSetVisualPrefix* data, int32_t& handled)
{
    return XuiStoreVisualPrefix(m_VisualPrefix, data, handled);
}

// Hands out a pointer into the prefix string, which goes stale when the prefix is stored anew.
// Null data still counts as handled.
XUIRESULT Xui::XuiAnswerVisualPrefix(const std::string& prefix, XUIMessageGetSetVisualPrefix* data, int32_t& handled)
{
    if (data)
        data->szPrefix = prefix.c_str();
    handled = 1;
    return XUI_S_OK;
}

// Null data or a null prefix stores an empty string, which is how a prefix is cleared.
XUIRESULT Xui::XuiStoreVisualPrefix(std::string& prefix, XUIMessageGetSetVisualPrefix* data, int32_t& handled)
{
    prefix = data && data->szPrefix ? data->szPrefix : "";
    handled = 1;
    return XUI_S_OK;
}

namespace {

// A key of another user than the scene's is not for it; 255 serves anyone.
bool ServesUser(uint32_t sceneUser, uint32_t keyUser)
{
    // Scene user 0 refuses a key of user 1, but takes one of user 0 or 255; a scene of user 255
    // takes both.
    return sceneUser == keyUser || sceneUser == XUSER_ANY || keyUser == XUSER_ANY;
}

}  // namespace

XUIRESULT XuiScene::OnKeyDown(XUIMessageInput* input, int32_t& handled)
{
    // Set before the user test, so a key of another user is marked handled as well, though nothing
    // is done with it.
    handled = 1;
    if (!input || !ServesUser(m_nFocusUser, input->dwUserIndex))
        return XUI_S_OK;
    const uint32_t user = input->dwUserIndex;
    // The key is handed out first and the focus read afterwards, so a handler that moves or clears
    // the focus decides where the navigation starts.
    XuiHandOutInputKeyMessage(XuiGetOuter(m_hObj), input, 1);
    _XUIOBJ* focus = XuiElementGetUserFocus(user);
    // The first press without any focus goes into choosing the default control; no move is made
    // for it.
    if (!focus)
        return SetDefaultFocus(user);
    uint32_t direction = XUI_CONTROL_NAVIGATE_UP;
    switch (input->dwKeyCode) {
    case kKeyDown: direction = XUI_CONTROL_NAVIGATE_DOWN; break;
    case kKeyLeft: direction = XUI_CONTROL_NAVIGATE_LEFT; break;
    case kKeyRight: direction = XUI_CONTROL_NAVIGATE_RIGHT; break;
    default: break;
    }
    return RequestNavigation(focus, direction, user);
}

XUIRESULT XuiScene::OnKeyUp(XUIMessageInput* input, int32_t& handled)
{
    handled = 1;
    if (input && ServesUser(m_nFocusUser, input->dwUserIndex))
        XuiHandOutInputKeyMessage(XuiGetOuter(m_hObj), input, 0);
    return XUI_S_OK;
}

XUIRESULT XuiScene::BroadcastToChildren(uint32_t id, void* data, int32_t& handled)
{
    // A scene inside the subtree of a scene that is broadcasting leaves the
    // message to that broadcast: broadcasting again would hand it to its
    // children twice.
    static int s_broadcasting = 0;
    if (s_broadcasting)
        return XUI_S_OK;
    // Reached by the outermost broadcast alone; a nested scene has returned above with handled
    // untouched.
    handled = 1;
    ++s_broadcasting;
    for (XuiElement* child = XuiElementFromHandle(m_hObj)->m_pFirstChild; child;) {
        // Taken before the message goes out, because a handler may unlink or destroy the child it
        // reaches.
        XuiElement* next = child->m_pNext;
        XUIMessage message;
        XuiMessage(&message, id);
        message.pvData = data;
        XuiBroadcastMessage(XuiGetOuter(child->m_hObj), &message);
        child = next;
    }
    --s_broadcasting;
    return XUI_S_OK;
}

XUIRESULT XuiScene::OnDragEnter(XUIMessage* message, int32_t& handled)
{
    return BroadcastToChildren(XM_DRAG_ENTER, message ? message->pvData : nullptr, handled);
}

XUIRESULT XuiScene::OnDragDrop(XUIMessageDragDrop* data, int32_t& handled)
{
    return BroadcastToChildren(XM_DRAG_DROP, data, handled);
}

// Looks at direct children only and returns the first match. The result is the child's handle as
// found, so callers convert it with XuiGetOuter; a null id matches a child whose id is empty.
_XUIOBJ* XuiScene::Find(const char* id, _XUICLASS* hClass)
{
    for (XuiElement* child = XuiElementFromHandle(m_hObj)->m_pFirstChild; child; child = child->m_pNext) {
        if (XuiIsInstanceOf(child->m_hObj, hClass) && child->m_Id == (id ? id : ""))
            return child->m_hObj;
    }
    return nullptr;
}

_XUIOBJ* XuiScene::FindFirstOf(_XUICLASS* hClass)
{
    for (XuiElement* child = XuiElementFromHandle(m_hObj)->m_pFirstChild; child; child = child->m_pNext) {
        if (XuiIsInstanceOf(child->m_hObj, hClass))
            return child->m_hObj;
    }
    return nullptr;
}

XUIRESULT XuiScene::SetDefaultFocus(uint32_t user)
{
    _XUIOBJ* target = m_DefaultFocus.empty() ? nullptr : Find(m_DefaultFocus.c_str(), XuiControl::s_hClass);
    // Fails without touching the user's current focus when no default is named or no child control
    // carries that name.
    if (!target)
        return XUI_E_FAIL;
    XuiElementSetUserFocus(XuiGetOuter(target), user);
    return XUI_S_OK;
}

// The first child in list order that reports a hit wins, even if a later one covers the same
// point. Returns an outer handle, unlike Find.
_XUIOBJ* XuiScene::Pick(const XUIVector& point, _XUICLASS* hClass)
{
    for (XuiElement* child = XuiElementFromHandle(m_hObj)->m_pFirstChild; child; child = child->m_pNext) {
        if (!XuiIsInstanceOf(child->m_hObj, hClass))
            continue;
        // The hit flag starts at 0, so a child that does not answer counts as missed.
        XUIMessageHittest hit = {point.x, point.y, 0};
        _XUIOBJ* outer = XuiGetOuter(child->m_hObj);
        XuiSendMessageData(outer, XM_HITTEST, &hit, sizeof(hit));
        if (hit.bHit)
            return outer;
    }
    return nullptr;
}

XUIRESULT XuiScene::RequestNavigation(_XUIOBJ* from, uint32_t direction, uint32_t user)
{
    XUIRESULT hr = XUI_S_OK;
    // The control's parent may take the move over.
    XuiElement* element = XuiElementFromHandle(from);
    if (element && element->m_pParent) {
        // The null target tells the parent that no control has been chosen yet; it may make the
        // move itself.
        XUIMessageRequestNavigation request = {direction, nullptr, 0, 0};
        XUIMessage message;
        XuiMessage(&message, XM_REQUEST_NAVIGATION);
        message.cbData = sizeof(request);
        message.pvData = &request;
        hr = XuiSendMessage(XuiGetOuter(element->m_pParent->m_hObj), &message);
        // Both are needed: a parent that merely returns success without handling the message
        // leaves the move to the search below.
        if (XUI_SUCCEEDED(hr) && message.bHandled)
            return hr;
    }
    _XUIOBJ* target = XuiControlGetNavigation(from, direction, 1, 1);
    // With no neighbour in that direction the focus stays put and the parent's result is returned.
    if (!target)
        return hr;
    XUIMessageRequestNavigation request = {direction, target, 0, 0};
    // The control being left hears of the target before the focus moves. Its result is returned,
    // but the focus moves whatever it says.
    hr = XuiSendMessageData(XuiGetOuter(from), XM_REQUEST_NAVIGATION, &request, sizeof(request));
    XuiElementSetUserFocus(XuiGetOuter(target), user);
    return hr;
}

// C functions

XUIRESULT XuiSendInitMessage(_XUIOBJ* hObj, void* initData)
{
    XUIMessageInit init;
    XUIMessage message;
    XuiMessageInit(&message, &init, initData);
    XUIRESULT hr = XuiSendMessage(XuiGetOuter(hObj), &message);
    // An object that fails its init stops the walk, so nothing below it is initialised.
    if (XUI_FAILED(hr))
        return hr;
    Xui::XuiElement* element = Xui::XuiElementFromHandle(hObj);
    for (Xui::XuiElement* child = element ? element->m_pFirstChild : nullptr; child; child = child->m_pNext) {
        // Each child hears of its parent before it gets its own init message, so a parent's init
        // runs ahead of its children's.
        XUIMessageParentChanged changed = {1, nullptr, hObj};
        hr = XuiSendMessageData(XuiGetOuter(child->m_hObj), XM_PARENT_CHANGED, &changed, sizeof(changed));
        if (XUI_FAILED(hr))
            return hr;
        XuiSendInitMessage(child->m_hObj, initData);
    }
    return hr;
}

XUIRESULT XuiSceneCreate(const char* basePath, const char* file, void* initData, _XUIOBJ** scene)
{
    if (!scene)
        return XUI_E_POINTER;
    *scene = nullptr;
    const char* name = SkipSeparators(file);
    // A name made up of separators alone counts as no file.
    if (!name || !*name) {
        trace(__FILE__, __LINE__, false, false, false, "XuiSceneCreate: no scene file");
        return XUI_E_FAIL;
    }
    std::string directory;
    std::string fullPath;
    ScenePaths(basePath, file, &directory, &fullPath);

    XUIObjectData* data = nullptr;
    XUIRESULT hr = XuiLoadObjectDataFromBinary(fullPath.c_str(), &data);
    if (XUI_FAILED(hr) || !data) {
        trace(__FILE__, __LINE__, false, false, false, "XuiSceneCreate: cannot load %s (0x%08x)", fullPath.c_str(),
              unsigned(hr));
        // A load that reports success but gives no data must still come out as a failure.
        return XUI_FAILED(hr) ? hr : XUI_E_FAIL;
    }
    _XUIOBJ* hScene = nullptr;
    // Failures from here on fall through to the common clean-up, since the loaded data has to be
    // freed on those paths too.
    XUIObjectData* sceneData = FindSceneData(data);
    if (!sceneData) {
        trace(__FILE__, __LINE__, false, false, false, "XuiSceneCreate: %s holds no XuiScene", fullPath.c_str());
        hr = XUI_E_FAIL;
    } else {
        // The scene data goes right after: the objects take their own copies.
        hr = XuiCreateObjectFromData(sceneData, &hScene, 0, 0, 0);
    }
    XuiScene* instance = XUI_SUCCEEDED(hr) ? Xui::XuiSceneFromHandle(hScene) : nullptr;
    if (instance) {
        uint32_t count = uint32_t(data->nPoolValues);
        // The scene takes over the value pool and frees it in ReleaseValueTable. The call clears
        // the data's pool pointer and the local count, so the data's own count is zeroed
        // separately; otherwise the destruct below would meet values it no longer owns.
        instance->ManagePropValTable(data->pPool, count);
        data->nPoolValues = 0;
        const char* text = directory.c_str();
        // The base path is set before the init message, so that init handlers can already ask for
        // it.
        hr = XuiSendMessageData(XuiGetOuter(hScene), XM_SET_BASE_PATH, &text, sizeof(text));
        if (XUI_SUCCEEDED(hr))
            hr = XuiSendInitMessage(hScene, initData);
    }
    // The tree and its block go in two steps, whether or not the scene was created.
    XUIObjectData_Destruct(data);
    XuiFree(data);
    if (XUI_FAILED(hr) || !instance) {
        // An object may exist even though a later step failed; it is destroyed here and the
        // caller's pointer stays null.
        if (hScene)
            XuiDestroyObject(hScene);
        trace(__FILE__, __LINE__, false, false, false, "XuiSceneCreate: cannot create the scene of %s (0x%08x)",
              fullPath.c_str(), unsigned(hr));
        return XUI_FAILED(hr) ? hr : XUI_E_FAIL;
    }
    *scene = XuiGetOuter(hScene);
    return hr;
}

XUIRESULT XuiSceneNavigateFirst(_XUIOBJ* hCanvas, _XUIOBJ* hScene, uint32_t user)
{
    XuiScene* scene = XuiHandleIsValid(hScene) ? Xui::XuiSceneFromHandle(hScene) : nullptr;
    if (!scene || !XuiHandleIsValid(hCanvas) || !XuiIsInstanceOf(hCanvas, Xui::XuiCanvas::s_hClass)) {
        trace(__FILE__, __LINE__, false, false, false, "XuiSceneNavigateFirst: no canvas or no scene");
        return XUI_E_INVALID_OBJECT;
    }
    if (scene->m_bInTransition)
        return XUI_E_FAIL;
    hScene = XuiGetOuter(hScene);
    // The focus user is set before the scene is moved, so a failure here leaves the scene where it
    // was.
    XUIRESULT hr = XuiElementInitUserFocus(hScene, user, 1);
    if (XUI_FAILED(hr))
        return hr;
    return EnterScene(hScene, XuiGetOuter(hCanvas), XUI_TRANSITION_TO, XUI_TRANSITION_ACTION_STAY,
                      scene->m_nNavLayer);
}

XUIRESULT XuiSceneNavigateForward(_XUIOBJ* hCurrent, int32_t, _XUIOBJ* hNext, uint32_t)
{
    NavigationPair pair;
    if (XUI_FAILED(CheckNavigation(hCurrent, hNext, &pair)))
        return XUI_E_FAIL;
    // The current scene is given the keep action, so its handle stays good even if its end follows
    // at once, and it can be stored as the back scene below.
    StartTransition(hCurrent, XUI_TRANSITION_FROM, XUI_TRANSITION_ACTION_KEEP, pair.layer);
    EnterScene(hNext, pair.hCanvas, XUI_TRANSITION_TO, XUI_TRANSITION_ACTION_STAY, pair.layer);
    XUIMessageSetBackScene back = {hCurrent, nullptr};
    XuiSendMessageData(hNext, XM_SET_BACK_SCENE, &back, sizeof(back));
    return XUI_S_OK;
}

XUIRESULT XuiSceneNavigateBack(_XUIOBJ* hCurrent, _XUIOBJ* hBack, uint32_t)
{
    NavigationPair pair;
    if (XUI_FAILED(CheckNavigation(hCurrent, hBack, &pair)))
        return XUI_E_FAIL;
    // The back scene enters first. The leaving scene is started last because, with no range to
    // play, it is destroyed within that call.
    EnterScene(hBack, pair.hCanvas, XUI_TRANSITION_BACKTO, XUI_TRANSITION_ACTION_STAY, pair.layer);
    StartTransition(hCurrent, XUI_TRANSITION_BACKFROM, XUI_TRANSITION_ACTION_DESTROY, pair.layer);
    return XUI_S_OK;
}

XUIRESULT XuiSceneNavigateNewPage(_XUIOBJ* hCurrent, _XUIOBJ* hNext, uint32_t)
{
    NavigationPair pair;
    if (XUI_FAILED(CheckNavigation(hCurrent, hNext, &pair)))
        return XUI_E_FAIL;
    // The whole chain of back scenes goes: the new page replaces it.
    _XUIOBJ* back = Xui::XuiSceneAskBackScene(hCurrent);
    // The link is cut before the chain is destroyed, so that the current scene does not name a
    // dead scene while it plays its way out.
    pair.current->m_hBackScene = nullptr;
    while (back) {
        // Must be asked before the scene is destroyed, as the link lives in it. For a chain
        // current, B, A, this takes B first and then A.
        _XUIOBJ* further = Xui::XuiSceneAskBackScene(back);
        XuiScene* backScene = Xui::XuiSceneFromHandle(back);
        // Removed from the canvas's list first, so that the canvas holds no handle to a destroyed
        // scene. The pair's layer stands in when the handle gives no scene.
        pair.canvas->RemoveUnlinkedScene(backScene ? backScene->m_nNavLayer : pair.layer, back);
        XuiDestroyObject(back);
        back = further;
    }
    EnterScene(hNext, pair.hCanvas, XUI_TRANSITION_TO, XUI_TRANSITION_ACTION_STAY, pair.layer);
    // Last, since without a range to play this destroys the current scene at once.
    StartTransition(hCurrent, XUI_TRANSITION_FROM, XUI_TRANSITION_ACTION_DESTROY, pair.layer);
    return XUI_S_OK;
}

XUIRESULT XuiSceneNavigateBackToFirst(_XUIOBJ* hScene)
{
    _XUIOBJ* hCanvas = nullptr;
    Xui::XuiCanvas* canvas = nullptr;
    if (XUI_FAILED(GetCanvas(hScene, &hCanvas, &canvas)))
        return static_cast<XUIRESULT>(0x8030000Bu);
    return XUI_E_FAIL;
}

// This function and the three after it only play the frame range: no message is sent, so the scene
// is not marked as in transition and no end action is set.
XUIRESULT XuiScenePlayToTransition(_XUIOBJ* hScene)
{
    return PlayTransitionRange(hScene, XUI_TRANSITION_TO);
}

XUIRESULT XuiScenePlayFromTransition(_XUIOBJ* hScene)
{
    return PlayTransitionRange(hScene, XUI_TRANSITION_FROM);
}

XUIRESULT XuiScenePlayBackToTransition(_XUIOBJ* hScene)
{
    return PlayTransitionRange(hScene, XUI_TRANSITION_BACKTO);
}

XUIRESULT XuiScenePlayBackFromTransition(_XUIOBJ* hScene)
{
    return PlayTransitionRange(hScene, XUI_TRANSITION_BACKFROM);
}

// An object that is not a scene counts as not being in a transition.
int XuiSceneIsInTransition(_XUIOBJ* hScene)
{
    XuiScene* scene = Xui::XuiSceneFromHandle(hScene);
    return scene && scene->m_bInTransition ? 1 : 0;
}

XUIRESULT XuiSceneSetTransIndex(_XUIOBJ* hScene, uint32_t index, uint32_t value)
{
    XuiScene* scene = Xui::XuiSceneFromHandle(hScene);
    if (!scene)
        return XUI_E_INVALID_OBJECT;
    if (index == 0)
        scene->m_nSrcTransIndex = value;
    else if (index == 1)
        scene->m_nDestTransIndex = value;
    // The result is the value itself, also for an index other than 0 or 1, for which nothing is
    // stored.
    return static_cast<XUIRESULT>(value);
}

XUIRESULT XuiSceneInterruptTransitions(_XUIOBJ* hScene)
{
    if (!XuiHandleIsValid(hScene) || !Xui::XuiSceneFromHandle(hScene))
        return static_cast<XUIRESULT>(0x80070057u);
    return XuiSendMessageData(hScene, XM_INTERRUPT_TRANSITIONS, nullptr, 0);
}

XUIRESULT XuiSetInterruptTransitionsDefault(intptr_t value)
{
    s_InterruptTransitionsDefault = value;
    return XUI_S_OK;
}

intptr_t XuiGetInterruptTransitionsDefault()
{
    return s_InterruptTransitionsDefault;
}

_XUIOBJ* Xui::XuiSceneAskBackScene(_XUIOBJ* hScene)
{
    // Null beforehand, so an object that does not answer the message reads as having no back scene
    // and ends a walk along the chain.
    XUIMessageGetBackScene data = {nullptr};
    XuiSendMessageData(hScene, XM_GET_BACK_SCENE, &data, sizeof(data));
    return data.hBackScene;
}

int Xui::XuiCheckTransitionLegal(_XUIOBJ* hScene)
{
    return XuiSceneIsInTransition(hScene) ? 0 : 1;
}

// Stops the object, then its visual, then, if asked, its children. The visual is stopped with its
// whole subtree even when recursive is 0. The first failure ends the walk and leaves the rest
// running.
XUIRESULT Xui::XuiElementStopTimeline_(_XUIOBJ* hObj, int32_t recursive)
{
    XuiElement* element = XuiElementFromHandle(hObj);
    if (!element)
        return XUI_E_INVALID_OBJECT;
    // The silent stop of the runtime: no end is announced.
    ::XuiElementStopTimeline_(hObj, 0);
    // A control's visual is held by its own handle, so it is stopped separately from the children
    // walked below.
    XuiControl* control = XuiControlFromHandle(hObj);
    if (control && control->m_hVisual) {
        XUIRESULT hr = Xui::XuiElementStopTimeline_(control->m_hVisual, 1);
        if (XUI_FAILED(hr))
            return hr;
    }
    if (!recursive)
        return XUI_S_OK;
    for (XuiElement* child = element->m_pFirstChild; child; child = child->m_pNext) {
        XUIRESULT hr = Xui::XuiElementStopTimeline_(child->m_hObj, 1);
        if (XUI_FAILED(hr))
            return hr;
    }
    return XUI_S_OK;
}
