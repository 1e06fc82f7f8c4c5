// The standard named frames: the tree of standard state names along which a
// control's visual state falls back, and the end-frame name of each state.
#pragma once

#include <map>
#include <string>
#include <utility>

struct XUITimeline;
struct XUINamedFrame;

namespace Xui {

// A node of the precedence tree: its children by state name and its parent.
struct NTree {
    std::map<std::string, NTree> children;
    std::pair<const std::string, NTree>* parent = nullptr;
};
// A state name with its node.
typedef std::pair<const std::string, NTree> NTreeNode;

// "Normal", the root of the tree.
extern NTreeNode g_Root;
// Every node of the tree by state name.
extern std::map<std::string, NTreeNode*> g_FastNodeMap;
// The end-frame name of each standard state.
extern std::map<std::string, std::string> g_EndNameMap;

// Builds the tree under the root and enters every node in the fast map.
void initTree(NTreeNode* root, std::map<std::string, NTreeNode*>* fastNodeMap);
NTreeNode* getChild(std::map<std::string, NTree>& children, const std::string& name);
NTreeNode* getParent(const NTreeNode* node);

// Builds the tree, the fast node map and the end-name map; called by XuiInit
// before any class is registered.
void XuiInitStandardNamedframePrecedenceMap();
// Empties them again; called by XuiUninit.
void XuiUninitStandardNamedframePrecedenceMap();

// The named frame to play for a state: the state's own frame, else the
// nearest ancestor state the timeline has; null when none (or for a name
// outside the tree that the timeline lacks).
const XUINamedFrame* XuiFindVisualNamedframe(const XUITimeline* timeline, const char* name);
// "End" followed by the state name, or null for a name outside the end-name map.
const char* XuiFindEndNameFrame(const char* name);

}  // namespace Xui
