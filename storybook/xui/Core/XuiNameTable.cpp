/*
 * Holds the shared texts of the UI class names and property names and finds entries in them by
 * name. One helper searches either name table and turns a name into an index; the public look-ups
 * turn that index into the table's own text or, for properties, into a definition. The property
 * names and the property definitions are parallel arrays, so an index found in the first is used
 * directly in the second. The tables are constant, and an unknown or null name is reported through
 * the return value alone, without a trace.
 */
#include "xui/Core/XuiNameTable.h"

#include <cstring>

namespace {
// Builds one row of the definition table from the three values a row needs. The name and the
// default are stored as pointers, not copied, so both must live as long as the table does.
XUIElementPropDef NameDef(const char* name, uint32_t type, const XUIElementPropVal* def)
{
    // The empty braces zero the whole record first, so the fields not assigned below hold zero or
    // null rather than stack garbage.
    XUIElementPropDef d = {};
    d.szPropName = name;
    d.dwPropType = type;
    d.pDefaultVal = def;
    return d;
}

// Index of a text in a table, by pointer first, then by text; -1 when absent.
int FindIn(const char* const* table, uint32_t count, const char* name)
{
    // A null name has to leave here, since strcmp below may not be given a null pointer.
    if (!name)
        return -1;
    // The pointer pass runs over the whole table before any text is compared. A caller that passes
    // a pointer taken from the table therefore gets its index from address comparisons alone, even
    // when the entry is near the end.
    for (uint32_t i = 0; i < count; ++i) {
        if (table[i] == name)
            return static_cast<int>(i);
    }
    // Names that come from elsewhere, such as a text read into a buffer, have another address and
    // are matched here. The comparison is exact and case-sensitive: "Opacity" is found, "opacity"
    // is not. Each table slot must hold a text, because a null entry would reach strcmp.
    for (uint32_t i = 0; i < count; ++i) {
        if (strcmp(table[i], name) == 0)
            return static_cast<int>(i);
    }
    // Zero is a valid index (the first entry of a table), so absence needs a negative value, and
    // callers test for below zero rather than for zero.
    return -1;
}

}  // namespace

// The array size comes from XUI_CLASS_NAME_COUNT in the header. Change the count together with the
// list: extra entries do not compile, but missing ones silently become null pointers, which the
// text pass of FindIn cannot handle. The order carries no meaning in this file, since the class
// look-up hands out only the text and not the index.
const char* const Xui::XUI_CLASS_NAME_TABLE[XUI_CLASS_NAME_COUNT] = {
    "XuiElement",
    "XuiCanvas",
    "XuiEffect",
    "XuiTextureEffect",
    "XuiGrayscaleEffect",
    "XuiRecolorEffect",
    "XuiBrightPassEffect",
    "XuiEdgeEffect",
    "XuiHVBlurEffect",
    "XuiHBlurEffect",
    "XuiVBlurEffect",
    "XuiFigure",
    "XuiControl",
    "XuiScene",
    "XuiButton",
    "XuiNavButton",
    "XuiBackButton",
    "XuiCheckbox",
    "XuiRadioButton",
    "XuiRadioGroup",
    "XuiText",
    "XuiTextPresenter",
    "XuiVisual",
    "XuiGroup",
    "XuiSound",
    "XuiSoundXACT",
    "XuiSoundXAudio",
    "XuiVideo",
    "XuiTransition",
    "XuiList",
    "XuiCommonList",
    "XuiListItem",
    "XuiScrollEnd",
    "XuiScrollBar",
    "XuiProgressBar",
    "XuiSlider",
    "XuiCaret",
    "XuiEdit",
    "XuiImage",
    "XuiImagePresenter",
    "XuiMessageBox",
    "XuiLabel",
    "XuiTabScene",
    "XuiMessageBoxButton",
    "XuiNineGrid",
    "XuiCamera",
};

// The position of a name here is also the position of its definition in XUI_ELEM_PROP_DEF_TABLE,
// so a name inserted in the middle shifts all later rows of both tables. The spelling is the
// look-up key and is compared letter by letter: a property is found only under the text exactly as
// it stands here, for instance "CanBeDraged" or "WorldWrap".
const char* const Xui::XUI_ELEM_PROP_NAME_TABLE[XUI_ELEM_PROP_NAME_COUNT] = {
    "Undefine",
    "Id",
    "Width",
    "Height",
    "Position",
    "Scale",
    "Rotation",
    "DesignTimeData",
    "ImagePath",
    "PressPath",
    "ClassOverride",
    "Visual",
    "DefaultFocus",
    "NavUp",
    "NavDown",
    "NavLeft",
    "NavRight",
    "NavTabForward",
    "NavTabBackward",
    "TransBackFrom",
    "TransBackTo",
    "TransFrom",
    "TransTo",
    "Text",
    "File",
    "Pivot",
    "Show",
    "UnfocusedInput",
    "PressKey",
    "Opacity",
    "SizeMode",
    "BlendMode",
    "Anchor",
    "Volume",
    "DisableTimelineRecursion",
    "DesignTime",
    "Enabled",
    "ClipChildren",
    "EnableEffects",
    "ColorWriteFlags",
    "DisableFocusRecursion",
    "BrushFlags",
    "IgnorePresses",
    "InterruptTransitions",
    "TextColor",
    "DropShadowColor",
    "PointSize",
    "Font",
    "TextStyle",
    "Bold",
    "Italic",
    "Underline",
    "WorldWrap",
    "Dropshadow",
    "Ellipsis",
    "VerticallyCentered",
    "HorizontalAlignment",
    "LineSpacingAdjust",
    "DestTransIndex",
    "StayVisible",
    "SrcTransIndex",
    "State",
    "Finish",
    "Loop",
    "Play",
    "Index",
    "HighLightColor",
    "Wrap",
    "UserInterrupt",
    "VerticalTabs",
    "NoAutoHide",
    "TabCount",
    "DefaultTab",
    "EnableTrigger",
    "CanBeDraged",
    "SequenceID",
    "Dragging",
    "RockEnabled",
    "Tag",
    "UsePointedIntersection",
    "RangeMin",
    "RangeMax",
    "Value",
    "Step",
    "Vertical",
    "AccelInc",
    "AccelTime",
    "AnimationName",
    "XSpace",
    "YSpace",
    "Dragable",
    "TextureFileName",
    "LeftOffset",
    "TopOffset",
    "RightOffset",
    "BottomOffset",
    "NoCenter",
    "Closed",
};

// Row i must describe name i. Index 29, for example, is "Opacity", so row 29 is a float that
// defaults to one, while row 33, "Volume", is a float that defaults to zero. Most boolean rows
// default to false; "Show", "Enabled", "Dragable" and "Closed" default to true. The rows are built
// by function calls, so code that runs during the static initialisation of another source file may
// still see them zero-filled, unlike the name tables, which are plain constants.
const XUIElementPropDef Xui::XUI_ELEM_PROP_DEF_TABLE[XUI_ELEM_PROP_NAME_COUNT] = {
    NameDef(XUI_ELEM_PROP_NAME_TABLE[0], XUI_EPT_UNSIGNED, XuiDefault_UnsignedZero()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[1], XUI_EPT_STRING, XuiDefault_EmptyString()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[2], XUI_EPT_FLOAT, XuiDefault_FloatZero()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[3], XUI_EPT_FLOAT, XuiDefault_FloatZero()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[4], XUI_EPT_VECTOR, XuiDefault_Vector()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[5], XUI_EPT_VECTOR, XuiDefault_ScaleVector()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[6], XUI_EPT_QUATERNION, XuiDefault_Quaternion()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[7], XUI_EPT_STRING, XuiDefault_EmptyString()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[8], XUI_EPT_STRING, XuiDefault_EmptyString()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[9], XUI_EPT_STRING, XuiDefault_EmptyString()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[10], XUI_EPT_STRING, XuiDefault_EmptyString()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[11], XUI_EPT_STRING, XuiDefault_EmptyString()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[12], XUI_EPT_STRING, XuiDefault_EmptyString()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[13], XUI_EPT_STRING, XuiDefault_EmptyString()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[14], XUI_EPT_STRING, XuiDefault_EmptyString()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[15], XUI_EPT_STRING, XuiDefault_EmptyString()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[16], XUI_EPT_STRING, XuiDefault_EmptyString()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[17], XUI_EPT_STRING, XuiDefault_EmptyString()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[18], XUI_EPT_STRING, XuiDefault_EmptyString()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[19], XUI_EPT_STRING, XuiDefault_EmptyString()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[20], XUI_EPT_STRING, XuiDefault_EmptyString()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[21], XUI_EPT_STRING, XuiDefault_EmptyString()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[22], XUI_EPT_STRING, XuiDefault_EmptyString()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[23], XUI_EPT_STRING, XuiDefault_EmptyString()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[24], XUI_EPT_STRING, XuiDefault_EmptyString()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[25], XUI_EPT_VECTOR, XuiDefault_Vector()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[26], XUI_EPT_BOOL, XuiDefault_True()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[27], XUI_EPT_BOOL, XuiDefault_False()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[28], XUI_EPT_UNSIGNED, XuiDefault_UnsignedZero()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[29], XUI_EPT_FLOAT, XuiDefault_FloatOne()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[30], XUI_EPT_UNSIGNED, XuiDefault_UnsignedZero()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[31], XUI_EPT_UNSIGNED, XuiDefault_UnsignedZero()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[32], XUI_EPT_UNSIGNED, XuiDefault_UnsignedZero()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[33], XUI_EPT_FLOAT, XuiDefault_FloatZero()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[34], XUI_EPT_BOOL, XuiDefault_False()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[35], XUI_EPT_BOOL, XuiDefault_False()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[36], XUI_EPT_BOOL, XuiDefault_True()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[37], XUI_EPT_BOOL, XuiDefault_False()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[38], XUI_EPT_BOOL, XuiDefault_False()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[39], XUI_EPT_UNSIGNED, XuiDefault_UnsignedZero()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[40], XUI_EPT_BOOL, XuiDefault_False()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[41], XUI_EPT_UNSIGNED, XuiDefault_UnsignedZero()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[42], XUI_EPT_BOOL, XuiDefault_False()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[43], XUI_EPT_BOOL, XuiDefault_False()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[44], XUI_EPT_COLOR, XuiDefault_ColorWhite()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[45], XUI_EPT_COLOR, XuiDefault_ColorWhite()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[46], XUI_EPT_FLOAT, XuiDefault_FloatZero()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[47], XUI_EPT_STRING, XuiDefault_EmptyString()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[48], XUI_EPT_UNSIGNED, XuiDefault_UnsignedZero()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[49], XUI_EPT_BOOL, XuiDefault_False()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[50], XUI_EPT_BOOL, XuiDefault_False()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[51], XUI_EPT_BOOL, XuiDefault_False()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[52], XUI_EPT_BOOL, XuiDefault_False()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[53], XUI_EPT_BOOL, XuiDefault_False()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[54], XUI_EPT_BOOL, XuiDefault_False()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[55], XUI_EPT_BOOL, XuiDefault_False()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[56], XUI_EPT_UNSIGNED, XuiDefault_UnsignedZero()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[57], XUI_EPT_INTEGER, XuiDefault_IntegerZero()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[58], XUI_EPT_UNSIGNED, XuiDefault_UnsignedZero()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[59], XUI_EPT_BOOL, XuiDefault_False()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[60], XUI_EPT_UNSIGNED, XuiDefault_UnsignedZero()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[61], XUI_EPT_UNSIGNED, XuiDefault_UnsignedZero()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[62], XUI_EPT_BOOL, XuiDefault_False()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[63], XUI_EPT_BOOL, XuiDefault_False()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[64], XUI_EPT_BOOL, XuiDefault_False()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[65], XUI_EPT_INTEGER, XuiDefault_IntegerZero()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[66], XUI_EPT_COLOR, XuiDefault_ColorWhite()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[67], XUI_EPT_BOOL, XuiDefault_False()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[68], XUI_EPT_BOOL, XuiDefault_False()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[69], XUI_EPT_BOOL, XuiDefault_False()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[70], XUI_EPT_BOOL, XuiDefault_False()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[71], XUI_EPT_UNSIGNED, XuiDefault_UnsignedZero()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[72], XUI_EPT_UNSIGNED, XuiDefault_UnsignedZero()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[73], XUI_EPT_BOOL, XuiDefault_False()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[74], XUI_EPT_BOOL, XuiDefault_False()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[75], XUI_EPT_STRING, XuiDefault_EmptyString()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[76], XUI_EPT_BOOL, XuiDefault_False()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[77], XUI_EPT_BOOL, XuiDefault_False()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[78], XUI_EPT_STRING, XuiDefault_EmptyString()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[79], XUI_EPT_BOOL, XuiDefault_False()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[80], XUI_EPT_INTEGER, XuiDefault_IntegerZero()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[81], XUI_EPT_INTEGER, XuiDefault_IntegerZero()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[82], XUI_EPT_INTEGER, XuiDefault_IntegerZero()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[83], XUI_EPT_INTEGER, XuiDefault_IntegerOne()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[84], XUI_EPT_BOOL, XuiDefault_False()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[85], XUI_EPT_INTEGER, XuiDefault_IntegerZero()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[86], XUI_EPT_INTEGER, XuiDefault_IntegerZero()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[87], XUI_EPT_STRING, XuiDefault_EmptyString()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[88], XUI_EPT_INTEGER, XuiDefault_IntegerZero()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[89], XUI_EPT_INTEGER, XuiDefault_IntegerZero()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[90], XUI_EPT_BOOL, XuiDefault_True()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[91], XUI_EPT_STRING, XuiDefault_EmptyString()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[92], XUI_EPT_UNSIGNED, XuiDefault_UnsignedZero()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[93], XUI_EPT_UNSIGNED, XuiDefault_UnsignedZero()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[94], XUI_EPT_UNSIGNED, XuiDefault_UnsignedZero()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[95], XUI_EPT_UNSIGNED, XuiDefault_UnsignedZero()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[96], XUI_EPT_BOOL, XuiDefault_False()),
    NameDef(XUI_ELEM_PROP_NAME_TABLE[97], XUI_EPT_BOOL, XuiDefault_True()),
};

// Tells whether a name is a known class name and, on a hit, hands out the table's own pointer for
// it. This checks only the fixed list of names; it does not tell whether a class of that name has
// been registered.
int Xui::XuiFindClassName(const char* name, const char** text)
{
    int index = FindIn(XUI_CLASS_NAME_TABLE, XUI_CLASS_NAME_COUNT, name);
    if (index < 0)
        return 0;
    // The text is optional, so a caller that wants only the yes or no answer passes null. On a
    // miss the function has already returned and the caller's variable keeps its old value.
    if (text)
        *text = XUI_CLASS_NAME_TABLE[index];
    return 1;
}

// Works like XuiFindClassName, with the same promise that a miss leaves the output variable
// untouched. XuiSharedPropName depends on that promise.
int Xui::XuiFindPropName(const char* name, const char** text)
{
    int index = FindIn(XUI_ELEM_PROP_NAME_TABLE, XUI_ELEM_PROP_NAME_COUNT, name);
    if (index < 0)
        return 0;
    if (text)
        *text = XUI_ELEM_PROP_NAME_TABLE[index];
    return 1;
}

// Uses the index found among the names to pick the row of the definition table. "Scale" is found
// at index 5, for example, and yields row 5, a vector with the scale default. The result points
// into the constant table, so the caller neither frees nor changes it.
const XUIElementPropDef* Xui::XuiFindPropDefName(const char* name)
{
    int index = FindIn(XUI_ELEM_PROP_NAME_TABLE, XUI_ELEM_PROP_NAME_COUNT, name);
    // The test for a negative index must come before the array access, because -1 would address
    // memory in front of the table.
    return index < 0 ? nullptr : &XUI_ELEM_PROP_DEF_TABLE[index];
}

// Replaces a property name by the shared pointer for the same text, so that later look-ups can
// match by address. For an unlisted name the caller gets its own pointer back, and that text lives
// only as long as the caller keeps it.
const char* Xui::XuiSharedPropName(const char* name)
{
    // Start with the caller's pointer as the answer. The look-up overwrites it only on a hit, so
    // its return value can be ignored, and a null name comes back as null.
    const char* text = name;
    XuiFindPropName(name, &text);
    return text;
}
