// The stage's object look-ups and element functions.
#include "IStage/ISCore.h"

#include "GEBase/trace.h"
#include "IStage/ISListGroup.h"
#include "IStage/ISObjectCast.h"
#include "IStage/ISScene.h"
#include "IStage/ISStageContext.h"
#include "IStage/IStageModule.h"
#include "IStage/ISActiveText.h"
#include "IStage/ISMediaText.h"
#include "xui/Class/XuiButtonClass.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Core/XuiMessage.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <strings.h>

namespace {

// The fallback can itself be null, without a stage or a current book scene, and that null then
// goes on to the look-up.
_XUIOBJ* ParentOrSpread(_XUIOBJ* parent) { return parent ? parent : ISCore_CurrentScene(IStage::NavID_Book); }

// A null handle skips the conversion and takes the same traced path as a handle without an
// element, so callers test only the result.
Xui::XuiElement* ElementOf(_XUIOBJ* obj)
{
    Xui::XuiElement* element = obj ? Xui::XuiElementFromHandle(obj) : nullptr;
    if (!element)
        TRACE_ALWAYS("Could not found XuiElement!");
    return element;
}

// A box in canvas pixels; empty until something is added.
struct LayoutBox {
    float left = 0, top = 0, right = 0, bottom = 0;
    // Tells the starting zeros from a real point: without it, a first point of (50, 60) would give
    // a box stretching back to (0, 0).
    bool empty = true;

    void add(float x, float y)
    {
        left = empty ? x : std::min(left, x);
        top = empty ? y : std::min(top, y);
        right = empty ? x : std::max(right, x);
        bottom = empty ? y : std::max(bottom, y);
        empty = false;
    }
};

bool Shown(const Xui::XuiElement* e, float opacity)
{
    // opacity is the product over the ancestors, without the element's own. Under ancestors at
    // 0.1, an element at 0.05 comes to 0.005 and counts as hidden.
    return e->m_Show && e->m_bShowState && opacity * e->m_Opacity >= 0.01f;
}

// The element's box through its transform, as the bounds that culling asks
// for, added to box; an element without bounds adds nothing.
void AddBounds(Xui::XuiElement* e, LayoutBox& box)
{
    XUIMessageGetBounds bounds = {e->m_Width, e->m_Height};
    XUIMessage message;
    XuiMessage(&message, XM_GET_BOUNDS);
    message.cbData = sizeof(bounds);
    message.pvData = &bounds;
    // The size is set again because a handler that failed or left the message unhandled may
    // already have written to bounds.
    if (XUI_FAILED(XuiSendMessage(XuiGetOuter(e->m_hObj), &message)) || !message.bHandled)
        bounds = {e->m_Width, e->m_Height};
    // Written as negated comparisons so that a NaN size is turned away along with zero and
    // negative ones.
    if (!(bounds.width > 0.0f) || !(bounds.height > 0.0f))
        return;
    e->UpdateXForm(nullptr, 0, nullptr);
    // All four corners are needed, since a rotation changes which ones lie outermost: a 100 by 20
    // element turned by 90 degrees fills a box 20 wide and 100 high.
    const float corners[4][2] = {{0, 0}, {bounds.width, 0}, {0, bounds.height}, {bounds.width, bounds.height}};
    for (const auto& corner : corners) {
        const XUIVector p = Xui::XuiTransformCoord(XUIVector{corner[0], corner[1], 0.0f}, e->m_FullXForm);
        box.add(p.x, p.y);
    }
}

// The element's box and those of everything shown that it holds, its
// control's visual too: a button's face may be drawn larger than the button.
void AddShownBounds(Xui::XuiElement* e, float opacity, LayoutBox& box)
{
    // Callers pass the ancestors' opacity and have already tested this element with Shown; its own
    // share is multiplied in here, once, for the children and the visual.
    opacity *= e->m_Opacity;
    AddBounds(e, box);
    for (Xui::XuiElement* child = e->m_pFirstChild; child; child = child->m_pNext)
        if (Shown(child, opacity))
            AddShownBounds(child, opacity, box);
    // The visual is asked for separately from the child list. Should it also be a child, adding it
    // twice leaves the box unchanged; the test against e stops a control that is its own visual
    // from recursing without end.
    _XUIOBJ* visual = nullptr;
    Xui::XuiElement* face = nullptr;
    if (XuiIsInstanceOf(XuiGetOuter(e->m_hObj), Xui::XuiControl::s_hClass) &&
        XUI_SUCCEEDED(XuiControlGetVisual(XuiGetOuter(e->m_hObj), &visual)) &&
        (face = Xui::XuiElementFromHandle(visual)) != nullptr && face != e && Shown(face, opacity))
        AddShownBounds(face, opacity, box);
}

// The walk of ISCore_TraceLayout: one line per drawn element.
class LayoutTrace {
public:
    // The "-" keeps the tag column filled, so the later columns of a line stay in place.
    explicit LayoutTrace(const char* tag) : mTag(tag && *tag ? tag : "-") {}

    int lines() const { return mLines; }

    // The element and what it holds, under the opacity of its ancestors.
    void walk(Xui::XuiElement* e, float opacity)
    {
        if (!Shown(e, opacity))
            return;
        _XUIOBJ* outer = XuiGetOuter(e->m_hObj);
        LayoutBox box;
        if (XuiIsInstanceOf(outer, Xui::XuiButton::s_hClass)) {
            // Takes the opacity without the button's own, which AddShownBounds multiplies in
            // itself; the part loop below has to do that multiplication by hand.
            AddShownBounds(e, opacity, box);
            line(e, "button", box);
            // The part that takes a touch: the button's own bounds, without
            // a face drawn larger than it.
            LayoutBox own;
            AddBounds(e, own);
            line(e, "touch", own);
            // What it holds, each with all it shows: an effect played on it
            // comes and goes here.
            for (Xui::XuiElement* child = e->m_pFirstChild; child; child = child->m_pNext) {
                LayoutBox part;
                if (Shown(child, opacity * e->m_Opacity)) {
                    AddShownBounds(child, opacity * e->m_Opacity, part);
                    line(child, "part", part);
                }
            }
            // The walk ends at a button: a button nested in it shows up at most as a part, without
            // a "touch" line.
            return;
        }
        AddBounds(e, box);
        opacity *= e->m_Opacity;
        if (XuiIsInstanceOf(outer, IStage::ISMediaText::s_hClass)) {
            line(e, "text", box);
            for (Xui::XuiElement* child = e->m_pFirstChild; child; child = child->m_pNext) {
                _XUIOBJ* word = XuiGetOuter(child->m_hObj);
                // Looks at direct children only; anything in the text that is not an ISActiveText
                // gets no line.
                if (XuiIsInstanceOf(word, IStage::ISActiveText::s_hClass) && Shown(child, opacity)) {
                    LayoutBox wordBox;
                    AddBounds(child, wordBox);
                    line(child, "word", wordBox, IStage::ISObjectCast<IStage::ISActiveText>(word));
                }
            }
            return;
        }
        // Shows whether anything below wrote a line. If a panel's label takes the count from 7 to
        // 8, the panel gets none; if the label is hidden or has no area, the panel itself becomes
        // the "item".
        const int before = mLines;
        for (Xui::XuiElement* child = e->m_pFirstChild; child; child = child->m_pNext)
            walk(child, opacity);
        if (mLines == before)
            line(e, "item", box);
    }

private:
    // An empty box draws nothing and gets no line. A word is named by its
    // text as well: word controls have no id.
    void line(Xui::XuiElement* e, const char* kind, const LayoutBox& box, IStage::ISActiveText* word = nullptr)
    {
        if (box.empty || !(box.right > box.left) || !(box.bottom > box.top))
            return;
        _XUIOBJ* outer = XuiGetOuter(e->m_hObj);
        _XUICLASS* cls = XuiGetObjectClass(outer);
        TRACE_ALWAYS("layout %s %s %s %.0f %.0f %.0f %.0f %s%s%s%s", mTag.c_str(), kind,
                     cls && cls->szClassName ? cls->szClassName : "?", box.left, box.top, box.right, box.bottom,
                     Xui::XuiElementGetAbsPath(outer), word ? "\"" : "", word ? word->m_Word.text.c_str() : "",
                     word ? "\"" : "");
        // Counted only once a line is really written, because walk compares this count to choose
        // its items.
        ++mLines;
    }

    std::string mTag;
    int mLines = 0;
};

}  // namespace

int ISCore_TraceLayout(const char* tag)
{
    Xui::XuiElement* canvas = Xui::XuiElementFromHandle(ISCore_GetCanvas());
    if (!canvas)
        return 0;
    LayoutTrace trace(tag);
    trace.walk(canvas, 1.0f);
    return trace.lines();
}

_XUIOBJ* ISCore_FindObject(const char* id, _XUIOBJ* parent, _XUICLASS* cls)
{
    return Xui::XuiFindChildWithTypeCast(ParentOrSpread(parent), id, cls);
}

_XUIOBJ* ISCore_FindFirstOfObject(const char* id, _XUIOBJ* parent, _XUICLASS* cls)
{
    return Xui::XuiFindChildAllWithTypeCast(ParentOrSpread(parent), id, cls);
}

_XUIOBJ* ISCore_GetTopmostScene()
{
    // Stays null both without a popup scene and with one that has no children, so an empty popup
    // layer falls through to the book scene.
    _XUIOBJ* last = nullptr;
    if (_XUIOBJ* popup = ISCore_CurrentScene(IStage::NavID_PopUp))
        XuiElementGetLastChild(popup, &last);
    return last ? XuiGetOuter(last) : ISCore_CurrentScene(IStage::NavID_Book);
}

int ISCore_GetCurrentResourceId(char* buf, size_t size)
{
    if (!buf || size == 0)
        return -1;
    const char* book = ISCore_GetBookName();
    const int length =
        std::snprintf(buf, size, "%s_%d_%d", book ? book : "", ISCore_GetSpreadIndex(), ISCore_GetPageId());
    // snprintf returns the length the whole text needs, without the terminator, so a length equal
    // to size is already cut: "abc_3_2" has 7 characters and needs 8 bytes.
    if (length < 0 || static_cast<size_t>(length) >= size) {
        // A cut id could pass for another page's: in 8 bytes "abc_3_12" would be left as
        // "abc_3_1".
        buf[0] = '\0';
        return -1;
    }
    return length;
}

XUIVector ISElement_GetPosition(_XUIOBJ* obj)
{
    Xui::XuiElement* element = ElementOf(obj);
    return element ? element->m_Position : XUIVector{0.0f, 0.0f, 0.0f};
}

void ISElement_SetPosition(_XUIOBJ* obj, float x, float y, float z)
{
    // The element serves only as a check here; the change goes through XuiElementSetPosition, not
    // straight into m_Position.
    if (!ElementOf(obj))
        return;
    const XUIVector position = {x, y, z};
    XuiElementSetPosition(obj, &position);
}

float ISElement_GetWidth(_XUIOBJ* obj)
{
    Xui::XuiElement* element = ElementOf(obj);
    return element ? element->m_Width : 0.0f;
}

float ISElement_GetHeight(_XUIOBJ* obj)
{
    Xui::XuiElement* element = ElementOf(obj);
    return element ? element->m_Height : 0.0f;
}

int ISElement_ExecuteCommand(_XUIOBJ* obj, const char* command)
{
    IStage::ISListGroup* list = IStage::ISObjectCast<IStage::ISListGroup>(obj);
    // This 0 looks the same to the caller as a 0 returned by GoNext or GoBack.
    if (!list || !command)
        return 0;
    if (strcasecmp(command, "GoNext") == 0)
        return list->GoNext();
    if (strcasecmp(command, "GoBack") == 0)
        return list->GoBack();
    return 0;
}

int ISUI_SetCamera(_XUIOBJ* camera)
{
    _XUIOBJ* scene = camera ? Xui::XuiFindParent(camera, IStage::ISScene::s_hClass) : nullptr;
    IStage::ISSceneBase* base = IStage::ISObjectCast<IStage::ISSceneBase>(scene);
    if (!base)
        return 0;
    base->SetCamera(camera);
    // Success is read back from the scene after the call. The null test comes first so that two
    // null handles cannot match and count as success.
    return base->m_hCamera && base->m_hCamera == XuiGetOuter(camera) ? 1 : 0;
}
