/*
 * Keeps the standard visual states as a tree rooted at "Normal" and uses it to pick the named
 * frame that a control should play. Initialisation builds the tree from a table, indexes its nodes
 * by name and derives the end-frame names from that index. A lookup tries the state's own frame on
 * the timeline and then climbs the parent links until a frame is found. The three globals are
 * shared by the lookups, so initialisation has to come first, and pointers into them last only
 * until they are emptied.
 */
#include "xui/Core/XuiStdNamedFrame.h"

#include "xui/Core/XuiTimeline.h"

// The root is a global of its own and not an entry in a children map. Its parent stays null, which
// is what ends every climb.
Xui::NTreeNode Xui::g_Root("Normal", Xui::NTree());
std::map<std::string, Xui::NTreeNode*> Xui::g_FastNodeMap;
std::map<std::string, std::string> Xui::g_EndNameMap;

namespace {

struct Precedence {
    const char* state;
    const char* parent;
};

// Parents come before their children.
const Precedence kPrecedence[] = {
    {"KillFocus", "Normal"},
    {"Focus", "Normal"},
    {"NormalDisable", "Normal"},
    {"NormalCheck", "Normal"},
    {"NormalSel", "Normal"},
    {"ScrollMore", "Normal"},
    {"InitFocus", "Focus"},
    {"FocusDisable", "Focus"},
    {"Press", "Focus"},
    {"Drag", "Focus"},
    {"InitFocusDisable", "FocusDisable"},
    {"NormalPress", "Press"},
    {"PressDisable", "NormalPress"},
    {"NormalDrag", "Drag"},
    {"DragDisable", "NormalDrag"},
    {"FocusCheck", "NormalCheck"},
    {"NormalCheckDisable", "NormalCheck"},
    {"InitFocusCheck", "FocusCheck"},
    {"FocusCheckDisable", "FocusCheck"},
    {"InitFocusCheckDisable", "NormalCheckDisable"},
    {"NormalSelCheck", "NormalSel"},
    {"NormalSelDisable", "NormalSel"},
    {"NormalSelCheckDisable", "NormalSelDisable"},
    {"Scrolling", "ScrollMore"},
    {"ScrollMoreDisable", "Scrolling"},
};

// States with an end frame that have no place in the tree.
const char* const kHoverStates[] = {
    "NormalHover", "NormalKillHover", "FocusHover", "FocusKillHover", "ScrollMoreHover", "ScrollMoreKillHover",
};

}  // namespace

// Takes the table in order and looks each parent up in the map being filled. A parent listed after
// its child would come back as a null pointer and be dereferenced, so new rows must follow their
// parent's row.
void Xui::initTree(NTreeNode* root, std::map<std::string, NTreeNode*>* fastNodeMap)
{
    (*fastNodeMap)[root->first] = root;
    for (const Precedence& p : kPrecedence) {
        NTreeNode* parent = (*fastNodeMap)[p.parent];
        // Addresses of map entries stay valid while other entries are added, so the parent links
        // and the fast map can hold plain pointers to them.
        auto it = parent->second.children.emplace(p.state, NTree()).first;
        it->second.parent = parent;
        (*fastNodeMap)[p.state] = &*it;
    }
}

Xui::NTreeNode* Xui::getChild(std::map<std::string, NTree>& children, const std::string& name)
{
    auto it = children.find(name);
    return it == children.end() ? nullptr : &*it;
}

Xui::NTreeNode* Xui::getParent(const NTreeNode* node)
{
    return node ? node->second.parent : nullptr;
}

void Xui::XuiInitStandardNamedframePrecedenceMap()
{
    // Emptied first, so that calling this twice rebuilds everything from nothing.
    XuiUninitStandardNamedframePrecedenceMap();
    initTree(&g_Root, &g_FastNodeMap);
    // "Focus" gets "EndFocus". Going through the fast map covers the root and each state of the
    // table; the hover states are not in it and are added separately.
    for (const auto& entry : g_FastNodeMap)
        g_EndNameMap[entry.first] = "End" + entry.first;
    for (const char* state : kHoverStates)
        g_EndNameMap[state] = std::string("End") + state;
}

void Xui::XuiUninitStandardNamedframePrecedenceMap()
{
    // The fast map points into the children destroyed on the next line, so it goes first.
    g_FastNodeMap.clear();
    g_Root.second.children.clear();
    g_EndNameMap.clear();
}

const XUINamedFrame* Xui::XuiFindVisualNamedframe(const XUITimeline* timeline, const char* name)
{
    if (!timeline || !name)
        return nullptr;
    if (const XUINamedFrame* frame = XUITimeline_FindNamedFrame(timeline, name))
        return frame;
    auto it = g_FastNodeMap.find(name);
    if (it == g_FastNodeMap.end())
        return nullptr;
    // For "InitFocusDisable" the climb tries "FocusDisable", "Focus" and then "Normal". Hover
    // states are not in the tree, so they have no fallback and have already returned null.
    for (NTreeNode* node = getParent(it->second); node; node = getParent(node)) {
        if (const XUINamedFrame* frame = XUITimeline_FindNamedFrame(timeline, node->first.c_str()))
            return frame;
    }
    return nullptr;
}

const char* Xui::XuiFindEndNameFrame(const char* name)
{
    if (!name)
        return nullptr;
    auto it = g_EndNameMap.find(name);
    // The text belongs to the map: the pointer is good until the maps are emptied or built again.
    return it == g_EndNameMap.end() ? nullptr : it->second.c_str();
}
