/*
 * Tests the element tree at run time: transforms, typed properties, linking, look-ups, hit tests,
 * culling, key hand-out and rendering. Setters mark change bits, and a request for the derived
 * position, or a render, works off those bits and brings the matrices up to date, so tests ask for
 * the position before they read a matrix. Linked children belong to their parent, while roots and
 * unlinked elements are destroyed by the fixture, which Forget and mRoots keep informed. Probe
 * classes log the messages they receive as class@id:number, and the tests count or compare those
 * lines.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <Selk/DisplayMPI.h>

#include "GERender/GLPort.h"
#include "XuiTestSupport.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Core/XuiRender.h"

using namespace xuitest;
using Xui::XuiElement;

namespace {

class XuiElementTest : public XuiRuntimeTest {
protected:
    // Gives the element part behind a handle. Its m_hObj is the element's own handle, which can
    // differ from the one Create returns when the class is derived from XuiElement, so many
    // expectations compare with m_hObj.
    XuiElement* E(_XUIOBJ* h) { return Xui::XuiElementFromHandle(h); }

    // Multiplies the point as a row vector, so row 3 of the matrix is the translation. The fourth
    // column is left out, as these transforms have no perspective.
    static XUIVector Map(const XUIMatrix& m, XUIVector p)
    {
        return XUIVector{p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0],
                         p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1],
                         p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2]};
    }

    size_t Count(const std::string& entry)
    {
        size_t n = 0;
        for (const std::string& line : g_log)
            n += line == entry;
        return n;
    }
};

TEST_F(XuiElementTest, TransformsFromPivotScaleRotationAndPosition)
{
    // The sine and cosine of 45 degrees: a quaternion holds half the angle, so {0, 0, h, h} turns
    // by 90 degrees about z.
    const float h = std::sqrt(0.5f);
    struct Case {
        const char* name;
        XUIVector pivot, position, scale;
        XUIQuaternion rotation;
        XUIVector point, expected;
        float row3z;
    };
    // Scaling works on the distance from the pivot: seen from (10, 10), the point (11, 12) is (1,
    // 2) away, which 2 and 3 stretch to (2, 6), giving (12, 16). Its z stays 4 although the scale
    // has 5 there. In the last row (6, 5) is (1, 0) from the pivot and turns to (0, 1), giving (5,
    // 6).
    const Case cases[] = {
        // The z of position and pivot is not added back.
        {"translation row", {1, 1, 7}, {10, 20, 5}, {1, 1, 1}, {0, 0, 0, 1}, {0, 0, 0}, {10, 20, -7}, -7},
        {"scale about the pivot", {10, 10, 0}, {0, 0, 0}, {2, 3, 5}, {0, 0, 0, 1}, {11, 12, 4}, {12, 16, 4}, 0},
        // A quarter turn about z takes (1, 0) to (0, 1).
        {"rotation", {0, 0, 0}, {100, 50, 0}, {1, 1, 1}, {0, 0, h, h}, {10, 0, 0}, {100, 60, 0}, 0},
        {"rotation about the pivot", {5, 5, 0}, {0, 0, 0}, {1, 1, 1}, {0, 0, h, h}, {6, 5, 0}, {5, 6, 0}, 0},
    };
    for (const Case& c : cases) {
        _XUIOBJ* e = Create("XuiElement", c.name);
        XuiElementSetPivot(e, &c.pivot);
        XuiElementSetPosition(e, &c.position);
        XuiElementSetScale(e, &c.scale);
        XuiElementSetRotation(e, &c.rotation);
        XUIVector derived;
        ASSERT_EQ(XUI_S_OK, XuiElementGetDerivedPosition(e, &derived));
        XUIMatrix full;
        XuiElementGetFullXForm(e, &full);
        XUIVector mapped = Map(full, c.point);
        EXPECT_NEAR(mapped.x, c.expected.x, 1e-4) << c.name;
        EXPECT_NEAR(mapped.y, c.expected.y, 1e-4) << c.name;
        EXPECT_NEAR(mapped.z, c.expected.z, 1e-4) << c.name;
        EXPECT_FLOAT_EQ(full[3][2], c.row3z) << c.name;
    }
}

TEST_F(XuiElementTest, ZScaleActsOnlyThroughTheModifier)
{
    _XUIOBJ* e = Create("XuiElement");
    XUIVector scale = {2, 1, 5};
    XuiElementSetScale(e, &scale);
    XUIVector ignored;
    XuiElementGetDerivedPosition(e, &ignored);
    XUIMatrix local;
    XuiElementGetXForm(e, &local);
    EXPECT_FLOAT_EQ(local[0][0], 2.0f);
    EXPECT_FLOAT_EQ(local[2][2], 1.0f);

    // Fields written straight into the modifier mark nothing, so flags must say which of them
    // count and the change bits must be set by hand below. Without the bits the next update would
    // find nothing to do.
    Xui::XuiElementLocalModifier* mod = E(e)->GetLocalModifier();
    mod->sx = 1;
    mod->sy = 1;
    mod->sz = 5;
    mod->tx = 3;
    mod->flags = Xui::XuiElementLocalModifier::kScale | Xui::XuiElementLocalModifier::kTranslation;
    E(e)->SetTransfromInfoChangeBits(Xui::XUI_XFORM_SCALE | Xui::XUI_XFORM_POSITION);
    XuiElementGetDerivedPosition(e, &ignored);
    XuiElementGetXForm(e, &local);
    EXPECT_FLOAT_EQ(local[2][2], 5.0f);
    EXPECT_FLOAT_EQ(local[3][0], 3.0f);
    // The modifier acts for one update only.
    EXPECT_EQ(0, mod->flags);
    // Marks the scale once more to force a second update. With flags back at 0 the z scale returns
    // to 1 and the x offset to 0, so nothing of the modifier stays in the element.
    E(e)->SetTransfromInfoChangeBits(Xui::XUI_XFORM_SCALE);
    XuiElementGetDerivedPosition(e, &ignored);
    XuiElementGetXForm(e, &local);
    EXPECT_FLOAT_EQ(local[2][2], 1.0f);
    EXPECT_FLOAT_EQ(local[3][0], 0.0f);
}

TEST_F(XuiElementTest, ChildTransformFollowsItsParent)
{
    _XUIOBJ* parent = Create("XuiElement", "parent");
    _XUIOBJ* child = Create("XuiElement", "child");
    Link(parent, child);
    XUIVector p = {100, 10, 0}, c = {5, 6, 0};
    XuiElementSetPosition(parent, &p);
    XuiElementSetPosition(child, &c);
    XUIVector derived;
    // Positions add up along the parents: 100 + 5 and 10 + 6 here, 200 + 5 after the move.
    XuiElementGetDerivedPosition(child, &derived);
    EXPECT_FLOAT_EQ(derived.x, 105);
    EXPECT_FLOAT_EQ(derived.y, 16);

    // A change of the parent reaches the child through the ancestor bit.
    p.x = 200;
    XuiElementSetPosition(parent, &p);
    // The bits are read before the next request for the derived position, which would clear them.
    EXPECT_EQ(Xui::XUI_XFORM_POSITION | Xui::XUI_XFORM_ANCESTOR, E(child)->GetTransfromInfoChangeBits());
    XuiElementGetDerivedPosition(child, &derived);
    EXPECT_FLOAT_EQ(derived.x, 205);

    // The same value marks nothing.
    XuiElementSetPosition(child, &c);
    EXPECT_EQ(0u, E(child)->GetTransfromInfoChangeBits());
}

TEST_F(XuiElementTest, PropertySettersCheckTheType)
{
    _XUIOBJ* e = Create("XuiElement");
    uint32_t opacityId = 0, positionId = 0;
    ASSERT_EQ(XUI_S_OK, XuiObjectGetPropertyId(e, "Opacity", &opacityId));
    ASSERT_EQ(XUI_S_OK, XuiObjectGetPropertyId(e, "Position", &positionId));

    XUIElementPropVal vector;
    XUIElementPropVal_Construct(&vector);
    XUIElementPropVal_SetVector(&vector, XUIVector{1, 2, 3});
    XUIElementPropVal number;
    XUIElementPropVal_Construct(&number);
    XUIElementPropVal_SetFloat(&number, 0.25f);

    // A value of the wrong type is refused before anything is stored, so opacity keeps its default
    // of 1 and position its 0.
    EXPECT_EQ(XUI_E_PROPERTY_TYPE, XuiObjectSetProperty(e, opacityId, 0, &vector));
    EXPECT_FLOAT_EQ(1.0f, E(e)->m_Opacity);
    EXPECT_EQ(XUI_E_PROPERTY_TYPE, XuiObjectSetProperty(e, positionId, 0, &number));
    EXPECT_EQ(0.0f, E(e)->m_Position.x);

    // Cleared so that the check after the setter sees just the bit which that setter added.
    E(e)->ClearTransfromInfoChangeBits();
    EXPECT_EQ(XUI_S_OK, XuiObjectSetProperty(e, positionId, 0, &vector));
    EXPECT_EQ(Xui::XUI_XFORM_POSITION, E(e)->GetTransfromInfoChangeBits());
    XUIElementPropVal back;
    XUIElementPropVal_Construct(&back);
    EXPECT_EQ(XUI_S_OK, XuiObjectGetProperty(e, positionId, 0, &back));
    EXPECT_EQ(3.0f, back.vecVal.z);

    float opacity = 0;
    // A null handle is an error for these calls, while the input query, which has no error to
    // return, answers 0.
    EXPECT_EQ(XUI_E_INVALID_OBJECT, XuiElementGetOpacity(nullptr, &opacity));
    EXPECT_EQ(XUI_E_INVALID_OBJECT, XuiElementSetOpacity(nullptr, 0.5f));
    EXPECT_EQ(XUI_E_INVALID_OBJECT, XuiElementUnlink(nullptr));
    EXPECT_EQ(0, XuiElementInputEnabled(nullptr));
}

TEST_F(XuiElementTest, LinkingUnlinkingAndOrder)
{
    _XUIOBJ* p1 = Create("XuiElement", "p1");
    _XUIOBJ* p2 = Create("XuiElement", "p2");
    _XUIOBJ* a = Create("XuiElement", "a");
    _XUIOBJ* b = Create("XuiElement", "b");
    _XUIOBJ* c = Create("XuiElement", "c");
    _XUIOBJ* other = Create("XuiElement", "other");
    Link(p1, a);
    Link(p1, b);
    Link(p2, other);
    EXPECT_EQ(XUI_E_FAIL, XuiElementAddChild(p1, a));
    EXPECT_EQ(XUI_E_INVALID_OBJECT, XuiElementAddChild(p1, nullptr));
    // Linking under its own subtree is refused.
    EXPECT_EQ(XUI_E_FAIL, XuiElementAddChild(a, p1));

    // A "previous" sibling of another parent counts as none: c goes last.
    ASSERT_EQ(XUI_S_OK, XuiElementInsertChild(p1, c, other, nullptr));
    // Linking hands c over to p1, so the fixture must not destroy it as well.
    Forget(c);
    // Reads the ids forwards through m_pNext and backwards through m_pPrev and expects the same
    // string, so a link mended in one direction only is noticed.
    auto order = [&](_XUIOBJ* parent) {
        std::string ids;
        for (XuiElement* e = E(parent)->m_pFirstChild; e; e = e->m_pNext)
            ids += e->m_Id;
        std::string back;
        for (XuiElement* e = E(parent)->m_pLastChild; e; e = e->m_pPrev)
            back = e->m_Id + back;
        EXPECT_EQ(ids, back);
        return ids;
    };
    EXPECT_EQ("abc", order(p1));

    // Swapping the ends a and c turns abc into cba; swapping the neighbours b and a then gives
    // cab. Neighbours are the harder case, since the links to change point at each other. The same
    // element twice, or elements of different parents, answer 0 and leave the order alone.
    EXPECT_EQ(1, Xui::XuiSwapOrder(a, c));
    EXPECT_EQ("cba", order(p1));
    EXPECT_EQ(1, Xui::XuiSwapOrder(b, a));
    EXPECT_EQ("cab", order(p1));
    EXPECT_EQ(0, Xui::XuiSwapOrder(a, a));
    EXPECT_EQ(0, Xui::XuiSwapOrder(a, other));

    // Insert before the first child, and between two children.
    _XUIOBJ* d = Create("XuiElement", "d");
    _XUIOBJ* e = Create("XuiElement", "e");
    // The third argument names the sibling before and the fourth the one after: d goes in front of
    // c at the head and e behind c, which makes dceab from cab.
    ASSERT_EQ(XUI_S_OK, XuiElementInsertChild(p1, d, nullptr, c));
    ASSERT_EQ(XUI_S_OK, XuiElementInsertChild(p1, e, c, nullptr));
    Forget(d);
    Forget(e);
    EXPECT_EQ("dceab", order(p1));

    // An unlinked element still reports its former parent and can be linked
    // elsewhere.
    ASSERT_EQ(XUI_S_OK, XuiElementUnlink(a));
    EXPECT_EQ("dceb", order(p1));
    _XUIOBJ* parent = nullptr;
    XuiElementGetParent(a, &parent);
    EXPECT_EQ(E(p1)->m_hObj, parent);
    _XUIOBJ* found = nullptr;
    // The id index drops the element on unlinking, although its parent pointer stays.
    EXPECT_EQ(static_cast<XUIRESULT>(0x80300017u), XuiElementGetChildById(p1, "a", &found));
    EXPECT_EQ(XUI_S_OK, XuiElementAddChild(p2, a));
    XuiElementGetParent(a, &parent);
    EXPECT_EQ(E(p2)->m_hObj, parent);
    EXPECT_EQ(XUI_S_OK, XuiElementGetChildById(p2, "a", &found));
    EXPECT_EQ(a, found);
}

TEST_F(XuiElementTest, LinkNotifications)
{
    Probe("Node");
    _XUIOBJ* parent = Create("Node", "parent");
    _XUIOBJ* child = Create("Node", "child");
    ASSERT_EQ(XUI_S_OK, XuiElementAddChild(parent, child));
    Forget(child);
    EXPECT_EQ((std::vector<std::string>{"Node@parent:5", "Node@parent:4"}), g_log);
    g_log.clear();
    ASSERT_EQ(XUI_S_OK, XuiElementUnlink(child));
    // Once unlinked, the child has no parent to destroy it, so it returns to the fixture's list.
    mRoots.push_back(child);
    EXPECT_EQ((std::vector<std::string>{"Node@child:5"}), g_log);
}

TEST_F(XuiElementTest, DestroyingALinkedChildLeavesItsParent)
{
    _XUIOBJ* parent = Create("XuiElement", "parent");
    _XUIOBJ* a = Create("XuiElement", "a");
    _XUIOBJ* b = Create("XuiElement", "b");
    Link(parent, a);
    Link(parent, b);
    // Renamed after linking: its index entry must still go with it.
    E(a)->m_Id = "renamed";
    ASSERT_EQ(XUI_S_OK, XuiDestroyObject(a));
    EXPECT_EQ(E(b), E(parent)->m_pFirstChild);
    EXPECT_EQ(nullptr, E(b)->m_pPrev);
    EXPECT_EQ(nullptr, E(parent)->GetChildById("a"));
    // The one entry left is b's. A leftover entry for a would lead a later look-up to freed
    // memory.
    EXPECT_EQ(1u, E(parent)->m_ChildIndex.size());

    // An unlinked element keeps naming its former parent until that goes.
    ASSERT_EQ(XUI_S_OK, XuiElementUnlink(b));
    mRoots.push_back(b);
    Forget(parent);
    ASSERT_EQ(XUI_S_OK, XuiDestroyObject(parent));
    EXPECT_EQ(nullptr, E(b)->m_pParent);
    XUIVector ignored;
    // With the parent pointer cleared the element acts as a root, and asking for its position must
    // not reach the destroyed parent.
    EXPECT_EQ(XUI_S_OK, XuiElementGetDerivedPosition(b, &ignored));
}

// What the five link getters answer for one element: the own handles of its
// parent, first and last child, next and previous sibling.
struct Links {
    _XUIOBJ *parent, *first, *last, *next, *prev;
    bool operator==(const Links& o) const
    {
        return parent == o.parent && first == o.first && last == o.last && next == o.next && prev == o.prev;
    }
};

Links LinksOf(_XUIOBJ* hObj)
{
    // Zeroed first, so a getter that leaves its output alone reads as no link.
    Links l{};
    XuiElementGetParent(hObj, &l.parent);
    XuiElementGetFirstChild(hObj, &l.first);
    XuiElementGetLastChild(hObj, &l.last);
    XuiElementGetNext(hObj, &l.next);
    XuiElementGetPrev(hObj, &l.prev);
    return l;
}

// An unlinked element lives on while its former siblings are destroyed (a
// scene taken off the canvas while the page around it is replaced): no
// getter may lead to them, and its own children are still its own.
TEST_F(XuiElementTest, AnUnlinkedElementKeepsNoLinksToItsFormerSiblings)
{
    _XUIOBJ* parent = Create("XuiElement", "parent");
    _XUIOBJ* a = Create("XuiElement", "a");
    _XUIOBJ* b = Create("XuiElement", "b");
    _XUIOBJ* c = Create("XuiElement", "c");
    _XUIOBJ* own = Create("XuiElement", "own");
    Link(parent, a);
    Link(parent, b);
    Link(parent, c);
    Link(b, own);
    ASSERT_EQ(XUI_S_OK, XuiElementUnlink(b));
    mRoots.push_back(b);
    ASSERT_EQ(XUI_S_OK, XuiDestroyObject(a));
    ASSERT_EQ(XUI_S_OK, XuiDestroyObject(c));
    // b still names its former parent and its own child, but neither sibling, both destroyed by
    // now.
    EXPECT_TRUE((Links{parent, own, own, nullptr, nullptr} == LinksOf(b)));

    // The parent going too leaves the element with its own child alone.
    Forget(parent);
    ASSERT_EQ(XUI_S_OK, XuiDestroyObject(parent));
    EXPECT_TRUE((Links{nullptr, own, own, nullptr, nullptr} == LinksOf(b)));
    EXPECT_TRUE((Links{b, nullptr, nullptr, nullptr, nullptr} == LinksOf(own)));
}

// Children that refuse to be destroyed outlive their parent detached: a
// sibling destroyed afterwards is not reachable from the one left.
TEST_F(XuiElementTest, ChildrenOutlivingTheirParentKeepNoLinks)
{
    ProbeClass* stubborn = Probe("Stubborn");
    // The failing reply to XM_DESTROY makes the children refuse, yet destroying the parent still
    // succeeds. Clearing the replies afterwards lets the children be destroyed normally.
    stubborn->replies[XM_DESTROY] = {static_cast<XUIRESULT>(0x80004005u), false};
    _XUIOBJ* parent = Create("XuiElement", "parent");
    _XUIOBJ* a = Create("Stubborn", "a");
    _XUIOBJ* b = Create("Stubborn", "b");
    Link(parent, a);
    Link(parent, b);
    Forget(parent);
    ASSERT_EQ(XUI_S_OK, XuiDestroyObject(parent));
    stubborn->replies.clear();
    ASSERT_EQ(XUI_S_OK, XuiDestroyObject(b));
    EXPECT_TRUE((Links{nullptr, nullptr, nullptr, nullptr, nullptr} == LinksOf(a)));
    mRoots.push_back(a);
}

// An element linked under one parent and attached to another leaves the
// first parent's list, so that its destruction leaves no freed child there.
TEST_F(XuiElementTest, AttachingALinkedElementTakesItOutOfItsList)
{
    _XUIOBJ* p1 = Create("XuiElement", "p1");
    _XUIOBJ* p2 = Create("XuiElement", "p2");
    _XUIOBJ* a = Create("XuiElement", "a");
    _XUIOBJ* b = Create("XuiElement", "b");
    Link(p1, a);
    Link(p1, b);
    // Attached to p2 without an unlink from p1 first. Destroying a must then leave p1 with b alone
    // and p2 empty, which needs a to have left the first list during the attachment.
    ASSERT_EQ(XUI_S_OK, Xui::XuiElementAttachToParent(a, p2));
    ASSERT_EQ(XUI_S_OK, XuiDestroyObject(a));
    EXPECT_EQ((std::vector<_XUIOBJ*>{b}), ChildrenOf(p1));
    EXPECT_TRUE((Links{p1, nullptr, nullptr, nullptr, nullptr} == LinksOf(b)));
    EXPECT_TRUE(ChildrenOf(p2).empty());
}

TEST_F(XuiElementTest, LookUps)
{
    ProbeClass* probe = Probe("Special");
    _XUIOBJ* root = Create("XuiElement", "");
    _XUIOBJ* panel = Create("XuiElement", "panel");
    _XUIOBJ* button = Create("Special", "button");
    _XUIOBJ* label = Create("XuiElement", "label");
    // Shares its id with its parent label but has the class Special, so the look-ups below can
    // tell a match by id from a match by class.
    _XUIOBJ* deep = Create("Special", "label");
    _XUIOBJ* unnamed = Create("XuiElement", "");
    _XUIOBJ* x = Create("XuiElement", "x");
    Link(root, panel);
    Link(panel, button);
    Link(panel, label);
    Link(label, deep);
    Link(root, unnamed);
    Link(unnamed, x);
    _XUICLASS* special = XuiFindClass(probe->name.c_str());

    // One segment: the id index, whatever the class.
    EXPECT_EQ(E(panel)->m_hObj, Xui::XuiFindChild(root, "panel", special));
    // Several segments: the class of the element reached counts.
    EXPECT_EQ(E(button)->m_hObj, Xui::XuiFindChild(root, "panel/button", special));
    EXPECT_EQ(nullptr, Xui::XuiFindChild(root, "panel/label", special));
    EXPECT_EQ(E(deep)->m_hObj, Xui::XuiFindChild(root, "panel\\label/label", nullptr));
    // A leading separator looks for a first-level child with an empty id.
    EXPECT_EQ(nullptr, Xui::XuiFindChild(root, "/panel", nullptr));
    EXPECT_EQ(E(x)->m_hObj, Xui::XuiFindChild(root, "/x", nullptr));
    EXPECT_EQ(E(button)->m_hObj, Xui::XuiFindChild(panel, nullptr, special));
    // The casting variant answers the handle of the part of the requested class, here the one
    // Create returned, rather than the element's own handle.
    EXPECT_EQ(button, Xui::XuiFindChildWithTypeCast(panel, "button", special));

    // The first id match decides, even when a deeper one has the class.
    EXPECT_EQ(nullptr, Xui::XuiFindChildAll(root, "label", special));
    EXPECT_EQ(label, Xui::XuiFindChildAll(root, "label", nullptr));
    EXPECT_EQ(button, Xui::XuiFindChildAll(root, nullptr, special));
    EXPECT_EQ(nullptr, Xui::XuiFindChildAll(root, nullptr, nullptr));
    EXPECT_EQ(E(label)->m_hObj, Xui::XuiFindSiblingByID(button, "label", nullptr));

    EXPECT_EQ(E(panel)->m_hObj, Xui::XuiFindParent(deep, "panel", nullptr));
    EXPECT_EQ(E(root)->m_hObj, Xui::XuiFindParent(deep, "", nullptr));
    // The search starts above deep: deep itself is Special, but none of its ancestors label, panel
    // and root is.
    EXPECT_EQ(nullptr, Xui::XuiFindParent(deep, special));
    EXPECT_EQ(nullptr, Xui::XuiFindParent(deep, nullptr, nullptr));

    EXPECT_STREQ("/panel/label/label", Xui::XuiElementGetAbsPath(deep));
    EXPECT_STREQ("/panel", Xui::XuiElementGetAbsPath(panel));
}

TEST_F(XuiElementTest, ForEachVisitsChildrenInOrderEachBeforeItsOwn)
{
    _XUIOBJ* root = Create("XuiElement", "root");
    _XUIOBJ* a = Create("XuiElement", "a");
    _XUIOBJ* a1 = Create("XuiElement", "a1");
    _XUIOBJ* a11 = Create("XuiElement", "a11");
    _XUIOBJ* a2 = Create("XuiElement", "a2");
    _XUIOBJ* b = Create("XuiElement", "b");
    Link(root, a);
    Link(a, a1);
    Link(a1, a11);
    Link(a, a2);
    Link(root, b);

    struct Ids {
        std::string seen;
        void operator()(_XUIOBJ* element)
        {
            const char* id = nullptr;
            XuiElementGetId(element, &id);
            seen += std::string(id ? id : "?") + " ";
        }
    };
    // The functor is taken and returned by value, so seen is read from the returned copy. The root
    // itself is not visited, and the last argument chooses between all descendants and the direct
    // children.
    EXPECT_EQ("a a1 a11 a2 b ", Xui::XuiElement_ForEach(root, Ids(), true).seen);
    EXPECT_EQ("a b ", Xui::XuiElement_ForEach(root, Ids(), false).seen);
    EXPECT_EQ("a11 ", Xui::XuiElement_ForEach(a1, Ids(), true).seen);
    // A leaf and no root: nothing to visit.
    EXPECT_EQ("", Xui::XuiElement_ForEach(b, Ids(), true).seen);
    EXPECT_EQ("", Xui::XuiElement_ForEach(nullptr, Ids(), true).seen);
    // The functor gets each element's own handle.
    std::vector<_XUIOBJ*> handles;
    Xui::XuiElement_ForEach(root, [&handles](_XUIOBJ* element) { handles.push_back(element); }, false);
    EXPECT_EQ((std::vector<_XUIOBJ*>{E(a)->m_hObj, E(b)->m_hObj}), handles);
}

TEST_F(XuiElementTest, ContainerIsHitOnlyWhereAChildIs)
{
    _XUIOBJ* box = Create("XuiElement", "box");
    _XUIOBJ* inner = Create("XuiElement", "inner");
    Link(box, inner);
    XuiElementSetBounds(box, 100, 100);
    XuiElementSetBounds(inner, 10, 10);
    XUIVector at = {50, 50, 0};
    XuiElementSetPosition(inner, &at);
    XUIVector ignored;
    XuiElementGetDerivedPosition(inner, &ignored);

    struct Case {
        float x, y;
        int hit;
    };
    // inner covers 50 to 60 in both directions, with the far edge included, so (60, 60) hits. (20,
    // 20) lies inside box but over no child and misses.
    const Case cases[] = {{55, 55, 1}, {20, 20, 0}, {150, 55, 0}, {60, 60, 1}};
    for (const Case& c : cases) {
        // bHit starts at 7, which is neither answer, so a message that goes unanswered shows.
        XUIMessageHittest hit = {c.x, c.y, 7};
        XUIMessage message;
        XuiMessage(&message, XM_HITTEST);
        message.pvData = &hit;
        XuiSendMessage(box, &message);
        EXPECT_EQ(c.hit, hit.bHit) << c.x << "," << c.y;
    }
    EXPECT_EQ(E(inner)->m_hObj, Xui::XuiPickObject(55, 55, box, Xui::XuiElement::s_hClass));
    EXPECT_EQ(nullptr, Xui::XuiPickObject(20, 20, box, Xui::XuiElement::s_hClass));

    // A hidden object leaves the answer alone.
    XuiElementSetShow(box, 0);
    XUIMessageHittest hit = {55, 55, 7};
    XUIMessage message;
    XuiMessage(&message, XM_HITTEST);
    message.pvData = &hit;
    XuiSendMessage(box, &message);
    EXPECT_EQ(7, hit.bHit);
    // inner was not hidden itself; it counts as invisible because its parent is hidden.
    EXPECT_EQ(0, Xui::XuiElementIsVisible(inner));
}

TEST_F(XuiElementTest, CullingRetestsOnEvery49thCall)
{
    Probe("Node");
    _XUIOBJ* e = Create("Node", "e");
    XuiElementSetBounds(e, 10, 10);
    XUIVector ignored;
    XuiElementGetDerivedPosition(e, &ignored);
    _XUIDC* dc = nullptr;
    ASSERT_EQ(XUI_S_OK, Xui::XuiRenderCreateDC(&dc));
    Xui::XuiCullInfo* cull = Xui::XuiGetCullInfo(dc);
    cull->bEnabled = 1;
    cull->fMinX = 0;
    cull->fMinY = 0;
    cull->fMaxX = 480;
    cull->fMaxY = 272;
    // The identity matrix leaves positions as they are, so an element is outside once it lies
    // beyond the 480 by 272 rectangle.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            cull->matrix[r][c] = r == c ? 1.0f : 0.0f;
    XUIMessageRender render = {dc, 0, 0, 0, 0};
    const std::string boundsQuery = "Node@e:6";

    // Message 6 reaches the probe when a real test is made, so counting it tells tests from
    // remembered answers. The first call tests, the next 48 reuse the result, and the call after
    // them tests again.
    EXPECT_EQ(1, Xui::XuiIsElementVisible(&render, e));
    EXPECT_EQ(1u, Count(boundsQuery));
    for (int i = 0; i < 48; ++i)
        EXPECT_EQ(1, Xui::XuiIsElementVisible(&render, e));
    EXPECT_EQ(1u, Count(boundsQuery));
    EXPECT_EQ(1, Xui::XuiIsElementVisible(&render, e));
    EXPECT_EQ(2u, Count(boundsQuery));

    // Outside, moved: found on the next test and then tested every call.
    XUIVector away = {1000, 0, 0};
    XuiElementSetPosition(e, &away);
    XuiElementGetDerivedPosition(e, &ignored);
    int calls = 0;
    // The remembered answer outlives the move by up to 48 calls. The bound of 60 ends the loop if
    // the change goes unnoticed.
    while (Xui::XuiIsElementVisible(&render, e))
        ASSERT_LT(++calls, 60);
    const size_t before = Count(boundsQuery);
    EXPECT_EQ(0, Xui::XuiIsElementVisible(&render, e));
    EXPECT_EQ(0, Xui::XuiIsElementVisible(&render, e));
    // An element found outside is queried at each call, which lets it show again as soon as it
    // comes back.
    EXPECT_EQ(before + 2, Count(boundsQuery));

    // Zero opacity means not visible even without a drawing context. Without a context there is
    // also no cull rectangle, so the opaque element counts as visible although it still lies at x
    // 1000.
    E(e)->m_Opacity = 0.0f;
    XUIMessageRender noCull = {nullptr, 0, 0, 0, 0};
    EXPECT_EQ(0, Xui::XuiIsElementVisible(&noCull, e));
    E(e)->m_Opacity = 1.0f;
    EXPECT_EQ(1, Xui::XuiIsElementVisible(&noCull, e));
    Xui::XuiRenderDestroyDC(dc);
}

TEST_F(XuiElementTest, KeysGoToChildrenThatHearThemWithoutFocus)
{
    Probe("PGroup", "XuiGroup");
    Probe("PControl", "XuiControl");
    Probe("Node");
    _XUIOBJ* parent = Create("XuiElement", "parent");
    _XUIOBJ* group = Create("PGroup", "group");
    _XUIOBJ* hearing = Create("PControl", "hearing");
    _XUIOBJ* deaf = Create("PControl", "deaf");
    _XUIOBJ* plain = Create("Node", "plain");
    for (_XUIOBJ* child : {group, hearing, deaf, plain})
        Link(parent, child);
    // hearing and deaf share a class and differ in this flag, so the flag alone explains why just
    // one gets the key.
    Xui::XuiControlFromHandle(hearing)->m_UnfocusedInput = 1;

    XUIMessageInput key = {0x10, 0x10, 0, 0};
    // The last argument chooses the message: 1 sends 36 and 0 sends 37. The log is emptied in
    // between, so each order is checked by itself.
    EXPECT_EQ(XUI_S_OK, Xui::XuiHandOutInputKeyMessage(parent, &key, 1));
    EXPECT_EQ(0u, Count("PControl@deaf:36"));
    EXPECT_EQ(0u, Count("Node@plain:36"));
    // From the last child to the first.
    EXPECT_EQ((std::vector<std::string>{"PControl@hearing:36", "PGroup@group:36"}), g_log);
    g_log.clear();
    EXPECT_EQ(XUI_S_OK, Xui::XuiHandOutInputKeyMessage(parent, &key, 0));
    EXPECT_EQ((std::vector<std::string>{"PControl@hearing:37", "PGroup@group:37"}), g_log);
    EXPECT_EQ(XUI_E_INVALID_OBJECT, Xui::XuiHandOutInputKeyMessage(nullptr, &key, 1));
}

// The alpha each child sees when its render begins.
std::vector<float> g_renderAlphas;

// The delegates are set up with a null context, so the alphas go to a global that the test clears
// before rendering.
XUIRESULT RecordAlpha(void*, XUIMessageRender*, int32_t&)
{
    g_renderAlphas.push_back(GLPort::tglGetAlpha());
    return XUI_S_OK;
}

TEST_F(XuiElementTest, RenderingPushesOpacityAndSkipsHiddenBranches)
{
    Quorvel::Selk::SelkOpenGLConfig gl(4, 12);
    ASSERT_TRUE(gl.IsValid());
    Probe("Drawn");
    _XUIOBJ* root = Create("XuiElement", "root");
    _XUIOBJ* half = Create("XuiElement", "half");
    _XUIOBJ* leaf = Create("Drawn", "leaf");
    _XUIOBJ* hidden = Create("XuiElement", "hidden");
    _XUIOBJ* under = Create("Drawn", "under");
    Link(root, half);
    Link(half, leaf);
    Link(root, hidden);
    Link(hidden, under);
    XuiElementSetOpacity(root, 0.5f);
    XuiElementSetOpacity(half, 0.5f);
    XuiElementSetShow(hidden, 0);
    XuiRenderDelegate delegate = {nullptr, &RecordAlpha};
    XuiSetRenderDelegate(leaf, &delegate);
    XuiSetRenderDelegate(under, &delegate);
    g_renderAlphas.clear();

    XUIMessageRender data;
    XUIMessage message;
    XuiMessageRender(&message, &data, nullptr, 0, 0);
    EXPECT_EQ(XUI_S_OK, XuiInvokeRender(root, &message));
    // 0.5 * 0.5 is 0.25, which a float holds exactly. A single entry means that leaf was drawn and
    // under was not.
    EXPECT_EQ((std::vector<float>{0.25f}), g_renderAlphas);
    // What the branches pushed has been popped again: alpha is back at 1 and the colour stack at
    // its bottom.
    EXPECT_FLOAT_EQ(1.0f, GLPort::tglGetAlpha());
    EXPECT_EQ(0, GLPort::GGLState.m_ColorStack.topIndex);
    // The hidden branch was not visited, so its transforms stay pending.
    EXPECT_EQ(0u, E(leaf)->GetTransfromInfoChangeBits());
    EXPECT_NE(0u, E(under)->GetTransfromInfoChangeBits());
}

}  // namespace
