// The semantic name tables of the UI runtime: the known class names, the
// element property names and a definition (name, type, default) per property
// name. Class tables take their names from here so that look-ups by these
// pointers hit without comparing text.
#pragma once

#include <cstdint>

#include "xui/Core/XuiProperty.h"

namespace Xui {

constexpr uint32_t XUI_CLASS_NAME_COUNT = 46;
constexpr uint32_t XUI_ELEM_PROP_NAME_COUNT = 98;

extern const char* const XUI_CLASS_NAME_TABLE[XUI_CLASS_NAME_COUNT];
extern const char* const XUI_ELEM_PROP_NAME_TABLE[XUI_ELEM_PROP_NAME_COUNT];
// Only name, type and default are set.
extern const XUIElementPropDef XUI_ELEM_PROP_DEF_TABLE[XUI_ELEM_PROP_NAME_COUNT];

// 1 and the table's text when the name is in the class-name table, else 0.
int XuiFindClassName(const char* name, const char** text);
// The same over the property-name table.
int XuiFindPropName(const char* name, const char** text);
// The element definition of that name, or null.
const XUIElementPropDef* XuiFindPropDefName(const char* name);

// The property-name table's text for a name, or the name itself.
const char* XuiSharedPropName(const char* name);

}  // namespace Xui
