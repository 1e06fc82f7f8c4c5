/*
 * Keeps the registry of loaded skins and makes the visuals that controls are drawn with. A skin is
 * loaded under a prefix, and its visuals are then found by name among the root's children or the
 * nodes registered later. XuiLoadControlVisual ties this together: it bubbles up for a prefix,
 * tries candidate names until one is made or refused, sets the control as owner and sends
 * XM_INIT_RESOURCES. From then on the visual draws and hit-tests with its owner's transform and
 * passes timeline events to it. The list of visuals being loaded is process-wide state that bounds
 * nesting and breadth while controls inside visuals load their own.
 */
#include "xui/Class/XuiVisualClass.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <optional>
#include <set>

#include "GEBase/trace.h"
#include "GERender/GLTextureManager.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Core/XUIObjectData.h"
#include "xui/Core/XuiObject.h"
#include "xui/Core/XuiObjectDataBinary.h"
#include "xui/Core/XuiStdNamedFrame.h"
#include "xui/Core/XuiTexture.h"
#include "xui/Core/XuiTimeline.h"
#include "xui/Utils/XUIAllocatedArray.h"

using namespace Xui;

// Skins lie by value in this vector, so adding or erasing one can move the others. A XuiSkin
// pointer from FindSkin holds just until the next such change.
std::vector<XuiSkin> Xui::g_Skins;

namespace {

constexpr const char* kVisualSource = "Class/XuiVisualClass.cpp";
constexpr const char* kVisualClassName = "XuiVisual";
// The second skin of a scene is registered under its prefix followed by
// this, and visual names carrying it are looked up there.
constexpr const char* kSkin2 = "skin2";

// The number the next automatic prefix gets; the first is 0.
int AVPInstanceId = 0;

// The visuals being loaded, outermost first: a visual holds controls whose
// own visuals are made while it is initialised.
struct LoadingVisual {
    const XUIObjectData* node;
    std::string name;
};
std::vector<LoadingVisual> g_LoadingVisuals;
// The visuals made so far for the outermost one being loaded, itself
// included. The nesting cap bounds the depth of the tree a visual makes, not
// its breadth: visuals each holding a few controls drawn with the next make
// a tree as wide as the product of those counts.
size_t g_VisualsMade = 0;

// The ways a visual's load is cut short.
enum class Refusal { kLoadedAbove, kTooDeep, kTooMany };
// The refusals traced, one for each outermost visual of a skin file and way:
// a tree cut short refuses the same visuals for every control drawn with it,
// and a wide one thousands of them in one load.
std::set<std::string> g_TracedRefusals;

// The skin of that prefix; null picks the first skin.
XuiSkin* FindSkin(const char* prefix)
{
    // Null and "" are different questions: null takes the first skin whatever its prefix, while ""
    // looks for a skin whose prefix is empty.
    if (!prefix)
        return g_Skins.empty() ? nullptr : &g_Skins.front();
    for (XuiSkin& skin : g_Skins) {
        if (skin.prefix == prefix)
            return &skin;
    }
    return nullptr;
}

// The root of the data tree that holds the node. A node inside a tree lives
// in its parent's child array and cannot be freed alone, so a registered
// visual keeps its whole tree alive.
XUIObjectData* TreeOf(XUIObjectData* node)
{
    while (node && node->pParent)
        node = node->pParent;
    return node;
}

// Gives back the references the skin holds: one on the tree of each registered node, taken in
// XuiVisualRegister, and one on its root data. XuiSkin has no destructor that does this, so it
// must run before a skin leaves the registry.
void ReleaseSkin(XuiSkin& skin)
{
    for (XUIObjectData* node : skin.visuals)
        XUIObjectData_Release(TreeOf(node));
    skin.visuals.clear();
    XUIObjectData_Release(skin.pRootData);
    skin.pRootData = nullptr;
}

// A missing id reads as an empty string, so the result can go straight into strcmp. The text
// belongs to the node.
const char* IdOf(XUIObjectData* node)
{
    const char* id = "";
    XUIObjectData_GetId(node, &id);
    return id ? id : "";
}

bool IsVisualNode(const XUIObjectData* node)
{
    return node->szClassName && strcmp(node->szClassName, kVisualClassName) == 0;
}

// Returns an empty string when the class has no info or no name; TryCreate takes that as a
// candidate that is missing.
std::string ClassName(_XUICLASS* hClass)
{
    XUIClass info = {};
    if (XUI_FAILED(XuiGetClass(hClass, &info)) || !info.szClassName)
        return std::string();
    return info.szClassName;
}

// The visual prefix bubbled up from the object, or null when nobody answers.
const char* BubbleVisualPrefix(_XUIOBJ* hObj)
{
    // The answer starts as null, so a message that succeeds without anyone filling it in still
    // reads as no prefix. The text belongs to whoever answered; XuiLoadControlVisual copies it at
    // once.
    XUIMessageGetSetVisualPrefix answer = {nullptr};
    XUIMessage message;
    XuiMessage(&message, XM_GET_VISUAL_PREFIX);
    message.cbData = sizeof(answer);
    message.pvData = &answer;
    XUIRESULT hr = XuiBubbleMessage(hObj, &message);
    return XUI_SUCCEEDED(hr) ? answer.szPrefix : nullptr;
}

// The file of the skin whose data holds the node, for the reports.
std::string SkinFileOf(const XUIObjectData* node)
{
    const XUIObjectData* root = node;
    while (root && root->pParent)
        root = root->pParent;
    // Skins that share one file share its root, so the first of them in load order is reported. A
    // registered node may sit in a tree that is no skin's root data, which is why it is also
    // matched by itself.
    for (const XuiSkin& skin : g_Skins) {
        if (skin.pRootData == root)
            return skin.file;
        for (XUIObjectData* registered : skin.visuals) {
            if (registered == node)
                return skin.file;
        }
    }
    return std::string();
}

// "A > B > C": the names of the visuals being loaded.
std::string LoadingChain()
{
    std::string chain;
    for (const LoadingVisual& loading : g_LoadingVisuals)
        chain += (chain.empty() ? "" : " > ") + loading.name;
    return chain;
}

// Makes the objects of a visual node and hands them its skin's base path.
XUIRESULT CreateFromNode(XUIObjectData* node, const char* prefix, _XUIOBJ** hObj)
{
    _XUIOBJ* created = nullptr;
    // Unshared: a visual keeps its own timeline data, so it outlives a
    // skin that a scene frees before destroying its controls.
    XUIRESULT hr = XuiCreateObjectFromData(node, &created, 0, 0, 0);
    if (XUI_FAILED(hr) || !created) {
        // The builder hands the object out even when a later step failed.
        if (created)
            XuiDestroyObject(created);
        XUI_TRACE_ALWAYS_RAW("XuiVisualCreateInstance failed!\n");
        // A success code without an object becomes XUI_E_FAIL, so callers may take success to mean
        // that *hObj is set.
        return XUI_FAILED(hr) ? hr : XUI_E_FAIL;
    }
    // The message carries the address of this pointer. The visual copies the text in
    // OnSetBasePath, so it keeps its path when the skin is freed or given another one.
    const char* basePath = XuiVisualGetBasePath(prefix);
    XuiSendMessageData(XuiGetOuter(created), XM_SET_BASE_PATH, &basePath, sizeof(basePath));
    *hObj = created;
    return XUI_S_OK;
}

// One candidate of a control's visual, a name in a skin (null prefix: the
// default skin).
enum class Candidate { kMissing, kCreated, kRefused };

// Tries the candidate. A created visual stays marked as being loaded in
// *loading until its owner has initialised it.
Candidate TryCreate(const std::string& name, const char* prefix, _XUIOBJ* asker, _XUIOBJ** out, XUIRESULT* last,
                    std::optional<XuiVisualLoading>* loading)
{
    // An empty name is passed over without touching *last, so the result of an earlier candidate
    // survives it.
    if (name.empty())
        return Candidate::kMissing;
    XUIObjectData* node = nullptr;
    *last = XuiVisualFind(name.c_str(), prefix, &node, nullptr);
    if (XUI_FAILED(*last) || !node)
        return Candidate::kMissing;
    // The mark is set before any object is made, because controls inside this visual may ask for
    // their own visuals while CreateFromNode runs and must find it in the list.
    loading->emplace(node, IdOf(node), asker);
    if (!(*loading)->Admitted()) {
        loading->reset();
        *last = XUI_E_VISUAL_REFUSED;
        return Candidate::kRefused;
    }
    *last = CreateFromNode(node, prefix, out);
    if (XUI_FAILED(*last) || !*out) {
        // A visual that was found but could not be made counts as missing. Its mark is taken off
        // first, so the next candidate is not judged as nested inside it.
        loading->reset();
        return Candidate::kMissing;
    }
    return Candidate::kCreated;
}

}  // namespace

// The visual element

XuiVisual* Xui::XuiVisualFromHandle(_XUIOBJ* hObj)
{
    // The cast picks the part of the object that is its XuiVisual, since one object may consist of
    // several class instances.
    _XUIOBJ* part = XuiDynamicCast(hObj, XuiVisual::s_hClass);
    return part ? static_cast<XuiVisual*>(part->pInstance) : nullptr;
}

XUIRESULT XuiVisual::OnCreate()
{
    // Binds drawing to this instance directly, so OnRender is reached through the object's render
    // delegate.
    m_hObj->renderDelegate.Bind<XuiVisual, &XuiVisual::OnRender>(this);
    return XUI_S_OK;
}

XUIRESULT XuiVisual::OnRender(XUIMessageRender* render, int32_t& handled)
{
    // Marked handled even when nothing is drawn. A hidden visual, by either m_Show or
    // m_bShowState, returns success without drawing its children.
    handled = 1;
    XuiElement* element = XuiElementFromHandle(m_hObj);
    if (!element || !element->m_Show || !element->m_bShowState)
        return XUI_S_OK;
    // The owner's world matrix is taken as it stands and not recomputed here, unlike in OnHittest.
    // Without an owner the visual gets no parent transform.
    XuiElement* owner = XuiElementFromHandle(m_hOwner);
    element->UpdateXForm(owner ? &owner->m_FullXForm : nullptr, 0, nullptr);
    return element->DrawChildren(render);
}

XUIRESULT XuiVisual::OnHittest(XUIMessageHittest* hit, int32_t& handled)
{
    handled = 1;
    XuiElement* owner = XuiElementFromHandle(m_hOwner);
    XuiElement* element = XuiElementFromHandle(m_hObj);
    if (!owner || !element)
        return XUI_E_FAIL;
    if (!hit)
        return XUI_S_OK;
    // A hit test can come between frames, so the owner's matrix is refreshed first and the
    // visual's is then built on it. The reverse order would test against the owner's old position.
    owner->UpdateXForm(nullptr, 0, nullptr);
    element->UpdateXForm(&owner->m_FullXForm, 0, nullptr);
    hit->bHit = 0;
    if (!element->HitTest(XUIVector{hit->x, hit->y, 0.0f}))
        return XUI_S_OK;
    // Without effects the visual's whole area counts as a hit. With them a point inside the area
    // must also hit one of the children.
    if (!element->m_EnableEffects) {
        hit->bHit = 1;
        return XUI_S_OK;
    }
    // Children are asked from last to first and the first hit ends the search. Each gets a message
    // of its own that starts at no hit, so an answer cannot leak from one child to the next.
    for (XuiElement* child = element->m_pLastChild; child; child = child->m_pPrev) {
        child->UpdateXForm(nullptr, 0, nullptr);
        XUIMessageHittest childHit = {hit->x, hit->y, 0};
        XuiSendMessageData(XuiGetOuter(child->m_hObj), XM_HITTEST, &childHit, sizeof(childHit));
        if (childHit.bHit) {
            hit->bHit = childHit.bHit;
            break;
        }
    }
    return XUI_S_OK;
}

XUIRESULT XuiVisual::OnDestroy()
{
    // A visual destroyed before its control leaves no dangling slot behind.
    if (XuiControl* control = XuiControlFromHandle(m_hOwner)) {
        // Both sides are compared by outer handle, and the slot is cleared just when it still
        // names this visual. When XuiLoadControlVisual replaces a visual it has emptied the slot
        // already, and nothing is left to clear.
        if (control->m_hVisual && XuiGetOuter(control->m_hVisual) == XuiGetOuter(m_hObj))
            control->m_hVisual = nullptr;
    }
    m_hOwner = nullptr;
    return XUI_S_OK;
}

XUIRESULT XuiVisual::OnTimelineEnd(_XUIOBJ* hObj, int32_t& handled)
{
    handled = 1;
    XuiElement* element = XuiElementFromHandle(m_hObj);
    if (!element || !element->m_pTimeline)
        return XUI_S_OK;
    _XUIOBJ* outer = XuiGetOuter(m_hObj);
    // Sends the element to the frame of its timeline's current time, so the visual rests where the
    // animation ended. The children's timelines are then stopped too, unless
    // m_DisableTimelineRecursion leaves them running by themselves.
    XuiElementGotoTimeline(outer, XuiTimeToFrame(element->m_pTimeline->nTime), 1);
    if (!element->m_DisableTimelineRecursion) {
        for (XuiElement* child = element->m_pFirstChild; child; child = child->m_pNext)
            XuiElementStopTimeline(XuiGetOuter(child->m_hObj), 1);
    }
    if (!m_hOwner)
        return XUI_S_OK;
    // The owner is told last, after the visual has come to rest, and its result becomes the result
    // of this handler.
    _XUIOBJ* data = hObj;
    return XuiSendMessageData(m_hOwner, XM_TIMELINE_END, &data, sizeof(data));
}

XUIRESULT XuiVisual::OnInit(XUIMessageInit*, int32_t&)
{
    // Forgets any owner, so one set before this message would be lost. XuiLoadControlVisual sets
    // it after the object has been created.
    m_hOwner = nullptr;
    return XUI_S_OK;
}

XUIRESULT XuiVisual::OnTimelineStart(_XUIOBJ* hObj, int32_t& handled)
{
    handled = 1;
    if (!m_hOwner)
        return XUI_S_OK;
    _XUIOBJ* data = hObj;
    return XuiSendMessageData(m_hOwner, XM_TIMELINE_START, &data, sizeof(data));
}

XUIRESULT XuiVisual::OnGetBasePath(const char** path, int32_t& handled)
{
    // Hands out a pointer into m_BasePath, which holds until the path is set again or the visual
    // is destroyed.
    if (path)
        *path = m_BasePath.c_str();
    handled = 1;
    return XUI_S_OK;
}

XUIRESULT XuiVisual::OnSetBasePath(const char* path, int32_t& handled)
{
    m_BasePath = path ? path : "";
    handled = 1;
    return XUI_S_OK;
}

XUIRESULT XuiVisual::OnGetVisualPrefix(XUIMessageGetSetVisualPrefix* prefix, int32_t& handled)
{
    handled = 1;
    if (!m_hOwner)
        return XUI_E_FAIL;
    // The visual is not a child of its control, so a question bubbling up from inside it would end
    // here. Asking again from the owner carries it on, through each enclosing visual in turn, to
    // whoever knows the prefix.
    const char* answer = BubbleVisualPrefix(XuiGetOuter(m_hOwner));
    if (!answer)
        return XUI_E_FAIL;
    if (prefix)
        prefix->szPrefix = answer;
    return XUI_S_OK;
}

XUIRESULT XuiVisual::OnInitResources(XUIMessage*, int32_t& handled)
{
    handled = 1;
    XuiElement* element = XuiElementFromHandle(m_hObj);
    // Each child gets a fresh message, and the first failure stops the walk, leaving the later
    // children without theirs.
    for (XuiElement* child = element ? element->m_pFirstChild : nullptr; child; child = child->m_pNext) {
        XUIMessage message;
        XuiMessage(&message, XM_INIT_RESOURCES);
        XUIRESULT hr = XuiBroadcastMessage(XuiGetOuter(child->m_hObj), &message);
        if (XUI_FAILED(hr))
            return hr;
    }
    return XUI_S_OK;
}

// The skin registry

const char* Xui::XuiGenAutoVisualPrefix()
{
    static char prefix[260];
    snprintf(prefix, sizeof(prefix), "[AutoVisualPrefix : %d]", AVPInstanceId);
    ++AVPInstanceId;
    return prefix;
}

Xui::XuiVisualLoading::XuiVisualLoading(const XUIObjectData* node, const char* name, _XUIOBJ* asker)
{
    // An empty list means this visual is the outermost, so the count starts again for each control
    // loaded from outside a visual.
    if (g_LoadingVisuals.empty())
        g_VisualsMade = 0;
    bool above = false;
    for (const LoadingVisual& loading : g_LoadingVisuals)
        above = above || loading.node == node;
    std::optional<Refusal> refusal;
    // The cycle is tested first, so a visual that contains itself is reported as such and not as
    // nested too deep. With a nesting cap of 8, the eighth visual finds seven in the list and is
    // admitted; a ninth inside it finds eight and is refused.
    if (above)
        refusal = Refusal::kLoadedAbove;
    else if (g_LoadingVisuals.size() >= kXuiMaxVisualNesting)
        refusal = Refusal::kTooDeep;
    else if (g_VisualsMade >= kXuiMaxVisualsPerControl)
        refusal = Refusal::kTooMany;
    if (!refusal) {
        g_LoadingVisuals.push_back(LoadingVisual{node, name ? name : ""});
        // The count is not lowered when a mark is taken off: it limits how many visuals one load
        // makes, not how many are being loaded at once.
        ++g_VisualsMade;
        m_bAdmitted = true;
        return;
    }
    const LoadingVisual outermost = g_LoadingVisuals.empty() ? LoadingVisual{node, name ? name : ""}
                                                              : g_LoadingVisuals.front();
    // The key joins skin file, outermost visual and way of refusal, so one visual refused both for
    // depth and for number is traced once for each.
    const std::string key =
        SkinFileOf(outermost.node) + '\n' + outermost.name + '\n' + std::to_string(static_cast<int>(*refusal));
    // Insertion fails when the key is there already; that refusal has been traced, and the texts
    // below need not be built.
    if (!g_TracedRefusals.insert(key).second)
        return;
    std::string why;
    switch (*refusal) {
    case Refusal::kLoadedAbove:
        why = "it is being loaded above it already";
        break;
    case Refusal::kTooDeep:
        why = "it would nest visuals more than " + std::to_string(kXuiMaxVisualNesting) + " deep";
        break;
    case Refusal::kTooMany:
        why = "the visuals made for one control would number more than " + std::to_string(kXuiMaxVisualsPerControl) +
              ", and the controls after it inside \"" + outermost.name + "\" go without theirs too";
        break;
    }
    TraceCategoryGuard guard(kTraceCategoryAll);
    trace(kVisualSource, __LINE__, false, false, false,
          "[Xui] Error: visual \"%s\" of %s refused for %s, which goes without it: %s (visuals being loaded: %s)",
          name ? name : "", SkinFileOf(node).c_str(), asker ? XuiElementGetAbsPath(XuiGetOuter(asker)) : "",
          why.c_str(), LoadingChain().c_str());
}

Xui::XuiVisualLoading::~XuiVisualLoading()
{
    // Taking off the last entry is right just because marks end in the reverse order of their
    // making, as they do when held in nested calls. A refused mark added nothing and must remove
    // nothing.
    if (m_bAdmitted)
        g_LoadingVisuals.pop_back();
}

void Xui::XuiDestroySkins()
{
    // Skins loaded after this may trace their refusals anew.
    g_TracedRefusals.clear();
    for (XuiSkin& skin : g_Skins)
        ReleaseSkin(skin);
    g_Skins.clear();
}

XUIRESULT XuiLoadVisualFromText(const char* file, const char* prefix)
{
    XuiSkin* skin = FindSkin(prefix);
    if (!skin) {
        // An unknown prefix gets its entry before the file is loaded. Should the load fail, the
        // entry stays with an empty file name, so the same prefix can be loaded again later.
        XuiSkin fresh;
        fresh.prefix = prefix ? prefix : "";
        g_Skins.push_back(fresh);
        skin = &g_Skins.back();
    }
    // The index is kept instead of the pointer, so the entry is looked up afresh after the load
    // below.
    const size_t index = size_t(skin - g_Skins.data());
    if (!skin->file.empty()) {
        if (prefix && file) {
            TraceCategoryGuard guard(1);
            trace(kVisualSource, __LINE__, false, false, false, "The Prefix: (%s) skin (%s) is already exist.", prefix,
                  file);
        }
        return XUI_E_FAIL;
    }
    std::string name = file ? file : "";
    XUIObjectData* root = nullptr;
    // Looks for data to share. Without a file name the first skin's data is taken, along with its
    // file name; otherwise the data of a skin loaded from the same file. The skin being filled is
    // passed over, as it has no data yet.
    for (const XuiSkin& other : g_Skins) {
        if (&other == skin)
            continue;
        if (name.empty() ? &other == &g_Skins.front() : other.file == name) {
            root = other.pRootData;
            if (root)
                name = other.file;
            break;
        }
    }
    if (!root) {
        if (name.empty()) {
            trace(kVisualSource, __LINE__, false, false, false, "XuiLoadVisualFromText: no skin file given for prefix (%s)",
                  prefix ? prefix : "");
            return XUI_E_FAIL;
        }
        XUIRESULT hr = XuiLoadObjectDataFromBinary(name.c_str(), &root);
        if (XUI_FAILED(hr) || !root) {
            trace(kVisualSource, __LINE__, false, false, false, "XuiLoadVisualFromText: cannot load %s (0x%08x)",
                  name.c_str(), unsigned(hr));
            return XUI_FAILED(hr) ? hr : XUI_E_FAIL;
        }
    }
    // A skin sharing another's data needs a reference of its own, because ReleaseSkin gives one
    // back for each skin.
    XUIObjectData_AddRef(root);
    XuiSkin& target = g_Skins[index];
    target.file = name;
    target.pRootData = root;
    // A backslash is looked for just when there is no forward slash. For "media/skins/main.xur"
    // the last slash is at 11, and the base path is the first 12 characters, "media/skins/".
    size_t slash = name.find_last_of('/');
    if (slash == std::string::npos)
        slash = name.find_last_of('\\');
    target.basePath = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
    return XUI_S_OK;
}

void XuiFreeVisuals(const char* prefix)
{
    XuiSkin* skin = FindSkin(prefix);
    if (!skin)
        return;
    // References go back before the entry is erased. Later skins move down one place, so freeing
    // the first skin makes the next one the default for a null prefix.
    ReleaseSkin(*skin);
    g_Skins.erase(g_Skins.begin() + (skin - g_Skins.data()));
}

XUIRESULT XuiVisualFind(const char* name, const char* prefix, XUIObjectData** node, XUIObjectData** rootData)
{
    if (node)
        *node = nullptr;
    if (rootData)
        *rootData = nullptr;
    XuiSkin* skin = FindSkin(prefix);
    if (!skin)
        return XUI_E_VISUAL_NOT_FOUND;
    if (!skin->pRootData)
        return XUI_E_UNEXPECTED;
    // Set before the name is looked up, so a caller gets the root data even when the visual is not
    // found. No reference is added to either result.
    if (rootData)
        *rootData = skin->pRootData;
    const char* wanted = name ? name : "";
    XUIAllocatedArray* children = skin->pRootData->pChildren;
    // Looks at the root's direct children alone, and before the registered nodes, so a visual from
    // the file wins over a registered one of the same name. A null name matches a visual without
    // an id.
    for (int32_t i = 0; children && i < children->nCount; ++i) {
        XUIObjectData* child = static_cast<XUIObjectData*>(children->At(i));
        if (IsVisualNode(child) && strcmp(IdOf(child), wanted) == 0) {
            if (node)
                *node = child;
            return XUI_S_OK;
        }
    }
    for (XUIObjectData* registered : skin->visuals) {
        if (strcmp(IdOf(registered), wanted) == 0) {
            if (node)
                *node = registered;
            return XUI_S_OK;
        }
    }
    return XUI_E_VISUAL_NOT_FOUND;
}

namespace {

// The picture paths of the node's images and nine-grids and those of its
// children, each with whether its element asks for an alpha mask. The depth
// is that of the skin's data, which its load has bounded.
void CollectPicturePaths(const XUIObjectData* node, std::set<std::pair<std::string, bool>>& paths)
{
    for (const char* name : {"ImagePath", "TextureFileName"}) {
        const XUIElementPropVal* path = XUIObjectData_OwnValue(node, name);
        if (path && path->type == XUI_EPT_STRING && path->strVal && *path->strVal) {
            // The mask flag is part of the entry, so a picture used both with and without a mask
            // is listed twice, once for each way of loading it.
            const XUIElementPropVal* effects = XUIObjectData_OwnValue(node, "EnableEffects");
            paths.emplace(path->strVal, effects && effects->type == XUI_EPT_BOOL && effects->boolVal);
        }
    }
    XUIAllocatedArray* children = node->pChildren;
    for (int32_t i = 0; children && i < children->nCount; ++i)
        CollectPicturePaths(static_cast<const XUIObjectData*>(children->At(i)), paths);
}

bool IsMessageBoxVisual(const XUIObjectData* visual, _XUICLASS* messageBox)
{
    XUIAllocatedArray* children = visual->pChildren;
    // Looks at direct children alone: a message box deeper inside the visual does not count.
    for (int32_t i = 0; children && i < children->nCount; ++i) {
        const XUIObjectData* child = static_cast<const XUIObjectData*>(children->At(i));
        _XUICLASS* hClass = child->szClassName ? XuiFindClass(child->szClassName) : nullptr;
        if (hClass && (hClass == messageBox || XuiClassDerivesFrom(hClass, messageBox)))
            return true;
    }
    return false;
}

}  // namespace

std::vector<XuiTexture*> XuiLoadSkinPopupImages(const char* prefix)
{
    std::vector<XuiTexture*> textures;
    XuiSkin* skin = FindSkin(prefix);
    _XUICLASS* messageBox = XuiFindClass("XuiMessageBox");
    if (!skin || !skin->pRootData || !messageBox)
        return textures;
    std::set<std::pair<std::string, bool>> paths;
    XUIAllocatedArray* children = skin->pRootData->pChildren;
    for (int32_t i = 0; children && i < children->nCount; ++i) {
        const XUIObjectData* child = static_cast<const XUIObjectData*>(children->At(i));
        if (IsVisualNode(child) && IsMessageBoxVisual(child, messageBox))
            CollectPicturePaths(child, paths);
    }
    // Loaded at once, not queued: a loading page works its queue one texture
    // a frame, and these would lengthen every page's load by their number.
    GLTextureManager* manager = gxGetTextureManager();
    // The loading mode and the alpha mask switch are shared state, so both are saved here and put
    // back after the loop, which changes them for its own loads.
    const int modeBefore = manager ? manager->m_iLoadingMode : 0;
    if (manager)
        manager->m_iLoadingMode = 0;
    const int maskBefore = XuiTextureAlphaMaskIsEnabled();
    for (const auto& path : paths) {
        // Must come before the load, which takes the switch as it stands at that moment. A picture
        // that cannot be loaded is left out of the result.
        XuiTextureAlphaMaskEnable(path.second ? 1 : 0);
        XuiTexture* texture = nullptr;
        if (XUI_SUCCEEDED(XuiLoadTexture(skin->basePath.c_str(), path.first.c_str(), &texture, 0)) && texture)
            textures.push_back(texture);
    }
    XuiTextureAlphaMaskEnable(maskBefore);
    if (manager)
        manager->m_iLoadingMode = modeBefore;
    return textures;
}

XUIRESULT XuiVisualCreateInstance(const char* name, const char* prefix, _XUIOBJ** hObj)
{
    if (!hObj)
        return XUI_E_POINTER;
    *hObj = nullptr;
    XUIObjectData* node = nullptr;
    XUIRESULT hr = XuiVisualFind(name, prefix, &node, nullptr);
    if (XUI_FAILED(hr))
        return hr;
    // Makes the visual without marking it as being loaded and without an owner;
    // XuiLoadControlVisual sees to both for a control's visual.
    return CreateFromNode(node, prefix, hObj);
}

XUIRESULT XuiLoadControlVisual(_XUIOBJ* hControl, _XUIOBJ** slot, int32_t classFallback)
{
    if (!slot)
        return XUI_E_POINTER;
    if (*slot) {
        TraceCategoryGuard guard(1);
        trace(kVisualSource, __LINE__, false, false, false,
              "XuiLoadControlVisual: should release visual before load a new one!");
        // The slot is emptied before the old visual is destroyed, so nothing that runs during the
        // destruction finds a handle to it there.
        _XUIOBJ* old = *slot;
        *slot = nullptr;
        XuiDestroyObject(old);
    }
    XuiControl* control = XuiControlFromHandle(hControl);
    if (!control)
        return XUI_E_POINTER;
    _XUIOBJ* outer = XuiGetOuter(hControl);

    const char* asked = BubbleVisualPrefix(outer);
    std::string prefix = asked ? asked : "";
    _XUICLASS* hClass = XuiGetObjectClass(outer);

    const std::string visualName = control->m_Visual;
    // Success with an empty slot: the control asks for no visual, or names none and its class
    // names may not stand in.
    if (visualName == XUI_NO_VISUAL || (visualName.empty() && !classFallback))
        return XUI_S_OK;
    std::string name = visualName;
    // For example, a control named "skin2Button" under prefix "hud" searches the skin "hudskin2".
    if (name.find(kSkin2) != std::string::npos)
        prefix += kSkin2;

    _XUIOBJ* created = nullptr;
    XUIRESULT last = XUI_E_VISUAL_NOT_FOUND;
    // Declared outside the search so that the mark lasts until this function returns, covering the
    // XM_INIT_RESOURCES message below as well as the creation.
    std::optional<XuiVisualLoading> loading;
    bool refused = false;
    // Whether the search ends with this candidate: made, or refused.
    auto ends = [&](const std::string& candidate, const char* skin) {
        const Candidate result = TryCreate(candidate, skin, outer, &created, &last, &loading);
        refused = result == Candidate::kRefused;
        return result != Candidate::kMissing;
    };
    for (;;) {
        if (!prefix.empty()) {
            // Cuts the start that the name shares with the prefix, and separately the start it
            // shares with kSkin2. "skin2Button" with prefix "hudskin2" shares nothing with the
            // prefix and five characters with kSkin2, so the tries are "skin2Button" and then
            // "Button" in "hudskin2", then "Button" in the default skin.
            size_t common = 0;
            while (common < name.size() && common < prefix.size() && name[common] == prefix[common])
                ++common;
            size_t skin2 = 0;
            while (skin2 < name.size() && kSkin2[skin2] && name[skin2] == kSkin2[skin2])
                ++skin2;
            const std::string unprefixed = name.substr(common);
            const std::string unskinned = name.substr(skin2);
            if (ends(unprefixed, prefix.c_str()) || ends(unskinned, prefix.c_str()) || ends(unskinned, nullptr))
                break;
        }
        if (classFallback && name.empty())
            name = ClassName(hClass);
        // The uncut name comes last in a round, first in the prefix's skin and then in the default
        // one. A refusal ends the search like a success, so no fallback is drawn in place of a
        // refused visual.
        if (ends(name, prefix.c_str()) || ends(name, nullptr))
            break;
        if (!classFallback || !hClass)
            break;
        // The name is taken before hClass moves on to the base. For Visual "Foo" on class C,
        // derived from B, derived from a root A, the rounds try "Foo", "C" and "B"; the loop ends
        // when A turns out to have no base.
        name = ClassName(hClass);
        _XUICLASS* base = nullptr;
        XuiGetBaseClass(hClass, &base);
        hClass = base;
        if (!hClass)
            break;
    }

    // The refusal has its own report; the control goes without a visual.
    if (refused)
        return last;
    if (!created) {
        // A control that named no visual may go without one, so finding nothing for its class
        // names is no error.
        if (visualName.empty())
            return XUI_S_OK;
        std::string lower = visualName;
        // The cast matters: tolower is undefined for negative values, which a plain char may hold
        // for bytes above 127.
        for (char& c : lower)
            c = char(tolower(static_cast<unsigned char>(c)));
        if (lower == XUI_NO_VISUAL)
            return XUI_S_OK;
        TraceCategoryGuard guard(2);
        trace(kVisualSource, __LINE__, false, false, false, "[Xui] Error: load visual %s failed!  XuiControl path = %s",
              visualName.c_str(), XuiElementGetAbsPath(outer));
        return last;
    }
    // The owner must be set before XM_INIT_RESOURCES goes out: a prefix question asked from inside
    // the visual during that message would fail in OnGetVisualPrefix without one.
    if (XuiVisual* visual = XuiVisualFromHandle(created))
        visual->m_hOwner = outer;
    XUIMessage init;
    XuiMessage(&init, XM_INIT_RESOURCES);
    XuiSendMessage(XuiGetOuter(created), &init);
    *slot = created;
    return XUI_S_OK;
}

const char* XuiVisualGetBasePath(const char* prefix)
{
    // The pointer leads into the skin's own string and goes stale when the path is changed or the
    // skin is freed.
    XuiSkin* skin = FindSkin(prefix);
    return skin ? skin->basePath.c_str() : "";
}

XUIRESULT XuiVisualSetBasePath(const char* basePath, const char* prefix)
{
    XuiSkin* skin = FindSkin(prefix);
    if (!skin)
        return XUI_E_VISUAL_NOT_FOUND;
    // Affects visuals made from now on; those already made keep the copy they were given.
    skin->basePath = basePath ? basePath : "";
    return XUI_S_OK;
}

XUIRESULT XuiVisualRegister(const char* name, XUIObjectData* node, const char* prefix)
{
    if (!node || !IsVisualNode(node))
        return XUI_E_FAIL;
    XuiSkin* skin = FindSkin(prefix);
    if (!skin)
        return XUI_E_VISUAL_NOT_FOUND;
    // The node is added just when the name is free. A name already in the skin returns success
    // with the node neither renamed nor referenced, and a skin without data returns its error.
    XUIRESULT hr = XuiVisualFind(name, prefix, nullptr, nullptr);
    if (hr != XUI_E_VISUAL_NOT_FOUND)
        return hr;
    if (!XUIObjectData_SetId(node, name ? name : ""))
        return XUI_E_FAIL;
    // The reference goes to the root of the node's tree, to match the release in ReleaseSkin and
    // XuiVisualUnregister.
    XUIObjectData_AddRef(TreeOf(node));
    skin->visuals.push_back(node);
    return XUI_S_OK;
}

XUIRESULT XuiVisualUnregister(const char* name)
{
    const char* wanted = name ? name : "";
    bool removed = false;
    for (XuiSkin& skin : g_Skins) {
        for (auto it = skin.visuals.begin(); it != skin.visuals.end(); ++it) {
            if (strcmp(IdOf(*it), wanted) == 0) {
                XUIObjectData* node = *it;
                // The node is copied out first because erasing ends the iterator's life. The break
                // is needed for the same reason; the search then goes on with the next skin.
                skin.visuals.erase(it);
                XUIObjectData_Release(TreeOf(node));
                removed = true;
                break;
            }
        }
    }
    return removed ? XUI_S_OK : XUI_E_VISUAL_NOT_FOUND;
}

XUIRESULT XuiVisualPlayRangeEx(_XUIOBJ* hVisual, const char* name, const char* startName, const char* endName,
                               int32_t loop)
{
    XUITimeline* timeline = nullptr;
    if (XUI_FAILED(XuiElementGetTimeline(hVisual, &timeline)) || !timeline)
        return XUI_E_FAIL;
    const XUINamedFrame* first = XuiFindVisualNamedframe(timeline, name);
    if (!first)
        return XUI_E_FAIL;
    // An end name that is not in the timeline is treated like none given: the state's own end
    // frame is used.
    const XUINamedFrame* last = endName ? XUITimeline_FindNamedFrame(timeline, endName) : nullptr;
    if (!last) {
        // The end of the state actually found, after any fallback.
        const char* ownEnd = XuiFindEndNameFrame(first->szName);
        last = ownEnd ? XUITimeline_FindNamedFrame(timeline, ownEnd) : nullptr;
    }
    const XUINamedFrame* start = startName ? XUITimeline_FindNamedFrame(timeline, startName) : nullptr;
    // With the state at frame 10, startName at 15 and the end at 30, the call passes 10, 15 and
    // 30. Without a start frame 10 is passed twice, and without an end frame the third value is
    // -1.
    return XuiElementPlayTimeline(hVisual, first->nFrame, start ? start->nFrame : first->nFrame,
                                  last ? last->nFrame : -1, loop, 1);
}

XUIRESULT XuiVisualPlayRange(_XUIOBJ* hVisual, const char* name, const char* startName, const char* endName)
{
    return XuiVisualPlayRangeEx(hVisual, name, startName, endName, 1);
}
