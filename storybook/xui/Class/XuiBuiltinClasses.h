// The one narrow door from the UI runtime's start and shutdown into the
// element classes: registration of the 26 built-in classes.
#pragma once

namespace Xui {

// Registers the built-in classes in their fixed order; a failed registration
// is skipped.
void XuiRegisterBuiltinClasses();
// Unregisters them, clearing each class handle just before.
void XuiUnregisterBuiltinClasses();

}  // namespace Xui
