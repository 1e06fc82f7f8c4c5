// A visual: the drawing and the named-frame animations of a control, an
// element tree created from a skin by name. It is no child of its control:
// it knows the control as its owner and takes the owner's world matrix as
// its parent transform. The skins are kept in one process-wide registry.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "xui/Core/XuiObjectImplBase.h"

struct XUIObjectData;
namespace Xui {
struct XuiTexture;
}
struct XUIMessageHittest;

// Data of XM_GET_VISUAL_PREFIX and XM_SET_VISUAL_PREFIX: the prefix text,
// null until someone answers.
struct XUIMessageGetSetVisualPrefix {
    const char* szPrefix;
};

// No skin of that prefix, or no visual of that name in it.
constexpr XUIRESULT XUI_E_VISUAL_NOT_FOUND = static_cast<XUIRESULT>(0x80300026u);
// A control's visual that XuiVisualLoading did not admit; its trace has
// named it already.
constexpr XUIRESULT XUI_E_VISUAL_REFUSED = static_cast<XUIRESULT>(0x80300027u);

namespace Xui {

class XuiVisual : public XuiObjectImplBase<XuiVisual> {
public:
    static constexpr const char* kClassName = "XuiVisual";
    static constexpr const char* kBaseClassName = "XuiElement";

    XUIRESULT OnCreate();
    XUIRESULT OnRender(XUIMessageRender* render, int32_t& handled);
    XUIRESULT OnHittest(XUIMessageHittest* hit, int32_t& handled);
    XUIRESULT OnDestroy();
    XUIRESULT OnTimelineEnd(_XUIOBJ* hObj, int32_t& handled);
    XUIRESULT OnInit(XUIMessageInit* init, int32_t& handled);
    XUIRESULT OnTimelineStart(_XUIOBJ* hObj, int32_t& handled);
    XUIRESULT OnGetBasePath(const char** path, int32_t& handled);
    XUIRESULT OnSetBasePath(const char* path, int32_t& handled);
    XUIRESULT OnGetVisualPrefix(XUIMessageGetSetVisualPrefix* prefix, int32_t& handled);
    XUIRESULT OnInitResources(XUIMessage* message, int32_t& handled);

    std::string m_BasePath;      // directory of the skin file
    _XUIOBJ* m_hOwner = nullptr;  // outer handle of the control, or none
};

// The visual instance of an object whose class chain holds XuiVisual, or null.
XuiVisual* XuiVisualFromHandle(_XUIOBJ* hObj);

// One loaded skin file and the visuals registered into it.
struct XuiSkin {
    std::string prefix;    // empty for the default skin
    std::string basePath;  // the file's directory with its last separator
    std::string file;      // empty while nothing is loaded
    XUIObjectData* pRootData = nullptr;       // one reference
    std::vector<XUIObjectData*> visuals;       // one reference each
};

// The skins in load order; the first serves when no prefix is given.
extern std::vector<XuiSkin> g_Skins;

// Releases every skin and empties the registry; called by XuiUninit.
void XuiDestroySkins();

// The most visuals made one inside another (a visual holding a control drawn
// with another visual, and so on): each level adds a whole element tree, up
// to the XML depth of its file, to the stack of the calls that make, draw
// and destroy it. Eight such trees of the deepest file a skin may hold are
// destroyed within a main thread's 8 MB stack in every build, the
// sanitizers' larger frames included; sixteen were not.
constexpr size_t kXuiMaxVisualNesting = 8;

// The most visuals made for one control: its own and all those made inside
// it, at any depth. Within the nesting cap a visual holding a few controls
// drawn with another, each holding a few more, still multiplies: five a
// level, eight levels deep, are 97,656 visuals for every control drawn with
// it.
constexpr size_t kXuiMaxVisualsPerControl = 64;

// Marks a visual as being loaded while it lives: while the objects of the
// visual of that node are made and initialised. A visual that is being
// loaded already, directly above or through a cycle of other visuals, one
// that would nest deeper than kXuiMaxVisualNesting, or one past the
// kXuiMaxVisualsPerControl made for the outermost visual being loaded, is
// not admitted and nothing is marked. A trace names it, the visuals above and
// the asking object, once for each outermost visual and way of refusal until
// the skins are destroyed.
class XuiVisualLoading {
public:
    XuiVisualLoading(const XUIObjectData* node, const char* name, _XUIOBJ* asker);
    ~XuiVisualLoading();
    XuiVisualLoading(const XuiVisualLoading&) = delete;
    XuiVisualLoading& operator=(const XuiVisualLoading&) = delete;

    bool Admitted() const { return m_bAdmitted; }

private:
    bool m_bAdmitted = false;
};

// "[AutoVisualPrefix : n]" with a process-wide counter, in one static buffer
// that the next call overwrites.
const char* XuiGenAutoVisualPrefix();

}  // namespace Xui

// Loads a skin file under a prefix (null: the first skin); 0x80004005 when
// that skin already has a file. Skins loading the same file share its data.
XUIRESULT XuiLoadVisualFromText(const char* file, const char* prefix);
// Forgets the skin of that prefix (null: the first skin).
void XuiFreeVisuals(const char* prefix);
// The visual node of that name in the skin of that prefix, and the skin's
// root data; 0x80300026 for no such skin or visual, 0x8000ffff for an empty skin.
XUIRESULT XuiVisualFind(const char* name, const char* prefix, XUIObjectData** node, XUIObjectData** rootData);
// The pictures of the skin's message boxes (each visual whose element is or
// derives from "XuiMessageBox": the images and nine-grids inside it), loaded
// now through the texture manager (not queued), each once, to be released with
// XuiReleaseTexture. A page holds them so that a box it shows decodes no
// picture on the frame it opens. Empty for no such skin.
std::vector<Xui::XuiTexture*> XuiLoadSkinPopupImages(const char* prefix);
// Creates the visual of that name, its base path set to its skin's.
XUIRESULT XuiVisualCreateInstance(const char* name, const char* prefix, _XUIOBJ** hObj);
// Creates the visual of a control into the slot: by its Visual name, with
// classFallback also by its class names; the slot's old visual is destroyed.
// A visual that XuiVisualLoading does not admit (being loaded above the
// control, nested too deep, or one too many for the outermost control) ends
// the search: the slot stays empty and the result is XUI_E_VISUAL_REFUSED.
XUIRESULT XuiLoadControlVisual(_XUIOBJ* hControl, _XUIOBJ** slot, int32_t classFallback);
// The base path of the skin of that prefix; "" when there is none.
const char* XuiVisualGetBasePath(const char* prefix);
XUIRESULT XuiVisualSetBasePath(const char* basePath, const char* prefix);
// Adds a visual node under a name to the skin of that prefix (null: the first skin).
XUIRESULT XuiVisualRegister(const char* name, XUIObjectData* node, const char* prefix);
// Removes the first registered visual of that name from every skin.
XUIRESULT XuiVisualUnregister(const char* name);
// Plays the visual's timeline from the state name (with the standard
// fallback) or startName to endName, else to the state's end frame.
XUIRESULT XuiVisualPlayRangeEx(_XUIOBJ* hVisual, const char* name, const char* startName, const char* endName,
                               int32_t loop);
XUIRESULT XuiVisualPlayRange(_XUIOBJ* hVisual, const char* name, const char* startName, const char* endName);
