// The standard named frames: the tree of standard state names along which a
// control's visual state falls back, and the end-frame name of each state.
#pragma once

namespace Xui {

// Builds the tree, the fast node map and the end-name map; called by XuiInit
// before any class is registered.
void XuiInitStandardNamedframePrecedenceMap();
// Empties them again; called by XuiUninit.
void XuiUninitStandardNamedframePrecedenceMap();

}  // namespace Xui
