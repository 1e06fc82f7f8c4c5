/*
 * Exercises property lookup and access on live objects, by name pointer, by text, by id and
 * through IXUIPropObj. XuiPropertyTest registers PropProbe on top of the runtime fixture, links it
 * into the class tree, and removes its objects before the class. A test typically resolves a name
 * to an id, then passes that id with a Val to the get and set calls. An id belongs to the part
 * whose class declares the property, so inherited properties go through PartWith first. The
 * closing tests check the shared default values and the name tables without creating an object.
 */
#include "xui/Core/XuiProperty.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "XuiTestSupport.h"
#include "xui/Class/XuiTextClass.h"
#include "xui/Core/XuiNameTable.h"
#include "xui/Core/XuiObjectImplBase.h"

namespace {

using xuitest::XuiRuntimeTest;

// The nested property object of an object-typed property.
struct NestedProps : IXUIPropObj {
    // Turning this off makes GetPropDef report no table, which the object-level count and
    // definition calls must answer with XUI_E_NO_PROPERTY_OBJECT.
    bool hasTable = true;
    const XUIElementPropDef* GetPropDef(uint32_t* count) override
    {
        // Static storage keeps the returned pointer valid after the call and shares one table
        // among all instances.
        static XUIElementPropDef table[2] = {};
        table[0].szPropName = "Inner0";
        table[1].szPropName = "Inner1";
        *count = hasTable ? 2 : 0;
        return hasTable ? table : nullptr;
    }
    // The remaining accessors fail, so a lookup of a nested definition can succeed only through
    // GetPropDef.
    XUIRESULT GetPropertyId(const char*, uint32_t*) override { return XUI_E_FAIL; }
    XUIRESULT GetPropertyDef(const char*, const XUIElementPropDef**) override { return XUI_E_FAIL; }
    XUIRESULT GetPropertyRef(uint32_t, void**) override { return XUI_E_FAIL; }
    XUIRESULT GetProperty(uint32_t, uint32_t, XUIElementPropVal*) override { return XUI_E_FAIL; }
    XUIRESULT SetProperty(uint32_t, uint32_t, const XUIElementPropVal*) override { return XUI_E_FAIL; }
    XUIRESULT GetPropertyCount(uint32_t, uint32_t*) override { return XUI_E_FAIL; }
};

const XUIElementPropDef* NestedTable(uint32_t* count)
{
    // A class-level lookup has no instance to ask, so this function keeps an object of its own.
    // Its hasTable stays true whatever a test does to a probe's members.
    static NestedProps props;
    return props.GetPropDef(count);
}

// A class whose table is declared out of name order.
class PropProbe : public XuiObjectImplBase<PropProbe> {
public:
    static constexpr const char* kClassName = "PropProbe";
    static constexpr const char* kBaseClassName = "XuiElement";

    static const XUIElementPropDef* _GetPropDef(uint32_t* count)
    {
        static XUIElementPropDef table[7];
        // The entries are filled in once. A later call sorts a table that is already in order, so
        // pointers to its definitions keep naming the same properties.
        static bool filled = false;
        if (!filled) {
            table[0] = XuiPropDef<PropProbe>("Zoom", XUI_EPT_FLOAT, &PropProbe::m_Zoom, XuiDefault_FloatOne(), "");
            table[1] = XuiPropDef<PropProbe>("Tint", XUI_EPT_COLOR, &PropProbe::m_Tint, XuiDefault_ColorWhite(), "");
            table[2] = XuiPropDef<PropProbe>("Nested", XUI_EPT_OBJECT, &PropProbe::m_Nested, nullptr, "");
            // Nested gets a table function and Loose gets none. Through the class alone only
            // Nested can therefore lead to inner definitions.
            table[2].pfnGetPropDef = &NestedTable;
            table[3] = XuiPropDef<PropProbe>("Loose", XUI_EPT_OBJECT, &PropProbe::m_Loose, nullptr, "");
            table[4] = XuiPropDef<PropProbe>("Label", XUI_EPT_STRING, &PropProbe::m_Label, XuiDefault_EmptyString(), "");
            table[5] = XuiPropDef<PropProbe>("Count", XUI_EPT_INTEGER, &PropProbe::m_Count, XuiDefault_IntegerZero(), "");
            table[6] = XuiPropDef<PropProbe>("Bare", XUI_EPT_UNSIGNED, &PropProbe::m_Bare, XuiDefault_UnsignedZero(), "");
            // Without accessors Bare can still be found by name and id, but not read or written by
            // value. This has to happen before the sort, because index 6 means Bare only in
            // declaration order; afterwards Bare is at 0 and Zoom at 6.
            table[6].pfnGetProp = nullptr;
            table[6].pfnSetProp = nullptr;
            filled = true;
        }
        Xui::XuiSortPropDefs(table, 7);
        *count = 7;
        return table;
    }

    float m_Zoom = 1.0f;
    XUIColor m_Tint = {1.0f, 1.0f, 1.0f, 1.0f};
    // Both objects are embedded in the probe and live as long as it does; the property definitions
    // refer to these members.
    NestedProps m_Nested;
    NestedProps m_Loose;
    std::string m_Label;
    int32_t m_Count = 0;
    uint32_t m_Bare = 0;
};

class XuiPropertyTest : public XuiRuntimeTest {
protected:
    // The order matters: the runtime has to be up before PropProbe can register, and the class
    // tree is built after that so that the probe is linked to its base class. A failed
    // registration leaves SetUp before the tree is built.
    void SetUp() override
    {
        XuiRuntimeTest::SetUp();
        ASSERT_EQ(XUI_S_OK, PropProbe::Register());
        XuiBuildInheritingTree();
    }
    // Undoes SetUp in reverse. Objects go first, since a probe must not outlive the class it was
    // created from.
    void TearDown() override
    {
        DestroyObjects();
        PropProbe::Unregister();
        XuiRuntimeTest::TearDown();
    }

    // The part of the object whose class declares the property, as a loader
    // finds it: from the outer part toward the root.
    static _XUIOBJ* PartWith(_XUIOBJ* hObj, const char* name, uint32_t* id)
    {
        // An object is a chain of parts, and each part answers for its own class's table. The id
        // is therefore meaningful only together with the returned part; using it on hObj could
        // address another property. The loop ends when XuiGetBaseObject stores null past the root.
        for (_XUIOBJ* part = hObj; part;) {
            if (XUI_SUCCEEDED(XuiObjectGetPropertyId(part, name, id)))
                return part;
            XuiGetBaseObject(part, &part);
        }
        return nullptr;
    }

    // A local Val is destructed when the test body ends, so its payload is released before
    // TearDown runs.
    struct Val {
        XUIElementPropVal v;
        Val() { XUIElementPropVal_Construct(&v); }
        ~Val() { XUIElementPropVal_Destruct(&v); }
    };
};

TEST_F(XuiPropertyTest, IdIsThePositionInTheNameSortedTable)
{
    _XUIOBJ* item = Create("XuiDragableItem");
    // Starting at 99 shows that the lookup really writes the id.
    uint32_t id = 99;
    EXPECT_EQ(XUI_S_OK, XuiObjectGetPropertyId(item, "Tag", &id));
    EXPECT_EQ(2u, id);
    EXPECT_EQ(XUI_S_OK, XuiObjectGetPropertyId(item, "Dragging", &id));
    EXPECT_EQ(0u, id);

    // The expected order differs from the declared one: Zoom is declared first but has id 6, and
    // Bare is declared last but has id 0.
    const char* sorted[] = {"Bare", "Count", "Label", "Loose", "Nested", "Tint", "Zoom"};
    _XUIOBJ* probe = Create("PropProbe");
    for (uint32_t i = 0; i < 7; ++i) {
        EXPECT_EQ(XUI_S_OK, XuiObjectGetPropertyId(probe, sorted[i], &id));
        EXPECT_EQ(i, id) << sorted[i];
    }
    EXPECT_EQ(XUI_E_PROPERTY_NOT_FOUND, XuiObjectGetPropertyId(probe, "Missing", &id));
    EXPECT_EQ(XUI_E_INVALID_OBJECT, XuiObjectGetPropertyId(nullptr, "Tag", &id));
}

TEST_F(XuiPropertyTest, DefinitionByPointerAndByText)
{
    _XUICLASS* item = XuiFindClass("XuiDragableItem");
    const XUIElementPropDef* byPointer = nullptr;
    const XUIElementPropDef* byText = nullptr;
    // The string holds the same text at another address than the shared name, so the lookup cannot
    // succeed by comparing pointers alone.
    std::string copy = "Tag";
    EXPECT_EQ(XUI_S_OK, XuiClassGetPropertyDef(item, Xui::XuiSharedPropName("Tag"), &byPointer));
    EXPECT_EQ(XUI_S_OK, XuiClassGetPropertyDef(item, copy.c_str(), &byText));
    ASSERT_NE(nullptr, byPointer);
    EXPECT_EQ(byPointer, byText);
    // The table stores the shared pointer itself; EXPECT_EQ on two const char* compares addresses,
    // not text.
    EXPECT_EQ(Xui::XuiSharedPropName("Tag"), byPointer->szPropName);
    EXPECT_EQ(byPointer, item->FindByName(copy.c_str()));
    // Has "Tag" as a prefix, so a comparison that stops at the shorter name would wrongly match.
    EXPECT_EQ(XUI_E_PROPERTY_NOT_FOUND, XuiClassGetPropertyDef(item, "Tags", &byText));
    EXPECT_EQ(XUI_S_OK, XuiClassGetPropertyDefById(item, 2, &byText));
    EXPECT_EQ(byPointer, byText);
    // Valid ids here run from 0 to 2, which makes 3 the first one past the end.
    EXPECT_EQ(XUI_E_PROPERTY_NOT_FOUND, XuiClassGetPropertyDefById(item, 3, &byText));
}

// The definition of that text, by reading the whole table.
const XUIElementPropDef* ReadTableFor(_XUICLASS* hClass, const std::string& text)
{
    // Serves as the reference for FindByName: it compares the full text and depends neither on the
    // order of the table nor on shared name pointers.
    for (uint32_t i = 0; i < hClass->dwPropDefCount; ++i) {
        if (text == hClass->pPropDefs[i].szPropName)
            return &hClass->pPropDefs[i];
    }
    return nullptr;
}

// Every definition of every class is found by its own name pointer and by a
// copy of its text; names near them find what the table holds, or nothing.
TEST_F(XuiPropertyTest, EveryDefinitionFoundByPointerAndByText)
{
    // The list combines the built-in classes with the probe, whose table was declared out of
    // order.
    std::vector<const char*> classes(std::begin(xuitest::kBuiltinClasses), std::end(xuitest::kBuiltinClasses));
    classes.push_back("PropProbe");
    for (const char* className : classes) {
        SCOPED_TRACE(className);
        _XUICLASS* hClass = XuiFindClass(className);
        ASSERT_NE(nullptr, hClass);
        for (uint32_t i = 0; i < hClass->dwPropDefCount; ++i) {
            const XUIElementPropDef* def = &hClass->pPropDefs[i];
            const std::string copy = def->szPropName;
            EXPECT_EQ(def, hClass->FindByName(def->szPropName)) << copy;
            EXPECT_EQ(def, hClass->FindByName(copy.c_str())) << copy;
            // For "Tag" the neighbours are "Tagx", "T", "ag" and "Ta". One of them may be a real
            // property of the same class, so the expected result comes from ReadTableFor and is
            // not assumed to be null.
            for (const std::string& near : {copy + "x", copy.substr(0, 1), copy.substr(1), copy.substr(0, copy.size() - 1)})
                EXPECT_EQ(ReadTableFor(hClass, near), hClass->FindByName(near.c_str())) << near;
        }
        EXPECT_EQ(nullptr, hClass->FindByName(""));
        // In ASCII '~' sorts after all letters, so this name lies past the end of a table of
        // ordinary names.
        EXPECT_EQ(nullptr, hClass->FindByName("~Missing"));
    }
}

TEST_F(XuiPropertyTest, ValuesRoundTripThroughTheGenericAccessors)
{
    struct Case {
        const char* cls;
        const char* name;
        // A lambda without captures converts to a plain function pointer, so values of different
        // types can share one table and one loop.
        void (*set)(XUIElementPropVal*);
    };
    const Case cases[] = {
        {"XuiButton", "Id", [](XUIElementPropVal* v) { XUIElementPropVal_SetString(v, "ok-button"); }},
        {"XuiButton", "Position", [](XUIElementPropVal* v) { XUIElementPropVal_SetVector(v, {1.0f, -2.0f, 3.5f}); }},
        {"XuiButton", "Rotation",
         [](XUIElementPropVal* v) { XUIElementPropVal_SetQuaternion(v, {0.0f, 0.0f, 0.7f, 0.7f}); }},
        {"XuiButton", "Show", [](XUIElementPropVal* v) { XUIElementPropVal_SetBool(v, 0); }},
        {"XuiButton", "Opacity", [](XUIElementPropVal* v) { XUIElementPropVal_SetFloat(v, 0.25f); }},
        {"XuiButton", "Enabled", [](XUIElementPropVal* v) { XUIElementPropVal_SetBool(v, 0); }},
        {"XuiButton", "PressKey", [](XUIElementPropVal* v) { XUIElementPropVal_SetUint(v, 0x10); }},
        {"XuiSlider", "Value", [](XUIElementPropVal* v) { XUIElementPropVal_SetInt(v, -3); }},
        {"XuiText", "TextColor", [](XUIElementPropVal* v) { XUIElementPropVal_SetColorFromUint(v, 0x80402010u); }},
        {"XuiNineGrid", "TextureFileName", [](XUIElementPropVal* v) { XUIElementPropVal_SetString(v, "a/b.png"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cls) + "." + c.name);
        _XUIOBJ* hObj = Create(c.cls);
        uint32_t id = 0;
        // The property may be declared by a base class of c.cls, so the calls below address the
        // part that owns it.
        _XUIOBJ* part = PartWith(hObj, c.name, &id);
        ASSERT_NE(nullptr, part);
        Val in, out;
        c.set(&in.v);
        EXPECT_EQ(XUI_S_OK, XuiObjectSetProperty(part, id, 0, &in.v));
        EXPECT_EQ(XUI_S_OK, XuiObjectGetProperty(part, id, 0, &out.v));
        EXPECT_EQ(1, XUIElementPropVal_IsEqual(&in.v, &out.v));
        uint32_t count = 0;
        // An ordinary property counts as one element, the index 0 used above. An object-typed
        // property counts its inner definitions instead.
        EXPECT_EQ(XUI_S_OK, XuiObjectGetPropertyCount(part, id, &count));
        EXPECT_EQ(1u, count);
    }
}

// A string property set to text and then to an empty value reads back empty
// (an empty value clears the member in place).
TEST_F(XuiPropertyTest, EmptyStringValueClearsTheMember)
{
    _XUIOBJ* hObj = Create("XuiNineGrid");
    uint32_t id = 0;
    _XUIOBJ* part = PartWith(hObj, "TextureFileName", &id);
    ASSERT_NE(nullptr, part);
    // All rounds write to the same member, so text left over from one round would show up in the
    // next read.
    for (const char* text : {"a/b.png", "", "c.png", ""}) {
        SCOPED_TRACE(text);
        Val in, out;
        XUIElementPropVal_SetString(&in.v, text);
        ASSERT_EQ(XUI_S_OK, XuiObjectSetProperty(part, id, 0, &in.v));
        ASSERT_EQ(XUI_S_OK, XuiObjectGetProperty(part, id, 0, &out.v));
        ASSERT_EQ(XUI_EPT_STRING, out.v.type);
        // A null strVal is accepted as empty text here, because EXPECT_STREQ treats null and "" as
        // different.
        EXPECT_STREQ(text, out.v.strVal ? out.v.strVal : "");
    }
}

TEST_F(XuiPropertyTest, WrongTypeChangesNothing)
{
    _XUIOBJ* hObj = Create("XuiImage");
    uint32_t id = 0;
    _XUIOBJ* part = PartWith(hObj, "Width", &id);
    Val width, wrong, out;
    // The stored 5 is what the refused write must leave alone: reading back 7, or an integer tag,
    // would mean that the wrong value got through.
    XUIElementPropVal_SetFloat(&width.v, 5.0f);
    ASSERT_EQ(XUI_S_OK, XuiObjectSetProperty(part, id, 0, &width.v));
    XUIElementPropVal_SetInt(&wrong.v, 7);
    // The capture spans just the refused call, so the text searched below comes from it.
    testing::internal::CaptureStdout();
    EXPECT_EQ(XUI_E_PROPERTY_TYPE, XuiObjectSetProperty(part, id, 0, &wrong.v));
    std::string log = testing::internal::GetCapturedStdout();
    // The message must name the declaring class: Width belongs to XuiElement although the object
    // is a XuiImage.
    EXPECT_NE(std::string::npos, log.find("XuiElement.Width")) << log;
    XuiObjectGetProperty(part, id, 0, &out.v);
    EXPECT_EQ(XUI_EPT_FLOAT, out.v.type);
    EXPECT_EQ(5.0f, out.v.floatVal);
}

TEST_F(XuiPropertyTest, ColourReadsTheMembersChannels)
{
    _XUIOBJ* hObj = Create("XuiText");
    // The handle's instance pointer is untyped, so the cast is made only once the class is known
    // to be registered.
    Xui::XuiText* text = Xui::XuiText::s_hClass ? static_cast<Xui::XuiText*>(hObj->pInstance) : nullptr;
    ASSERT_NE(nullptr, text);
    // Writing the member directly bypasses the setter and tests the getter alone. Four different
    // values expose swapped channels, and the exact comparison rules out a detour through 8 bits,
    // where 0.1 would come back as 25/255.
    text->m_TextColor = {0.1f, 0.2f, 0.3f, 0.4f};
    uint32_t id = 0;
    ASSERT_EQ(XUI_S_OK, XuiObjectGetPropertyId(hObj, "TextColor", &id));
    Val out;
    ASSERT_EQ(XUI_S_OK, XuiObjectGetProperty(hObj, id, 0, &out.v));
    EXPECT_EQ(XUI_EPT_COLOR, out.v.type);
    EXPECT_EQ(0.1f, out.v.colorVal.r);
    EXPECT_EQ(0.2f, out.v.colorVal.g);
    EXPECT_EQ(0.3f, out.v.colorVal.b);
    EXPECT_EQ(0.4f, out.v.colorVal.a);
}

TEST_F(XuiPropertyTest, RefusedAccess)
{
    Val value;
    // The failed reads below must leave this 42 in place.
    XUIElementPropVal_SetInt(&value.v, 42);
    _XUIOBJ* canvas = Create("XuiCanvas");
    // XuiCanvas declares no property of its own, so even id 0 is out of range. Properties of its
    // base classes do not count here.
    EXPECT_EQ(XUI_E_PROPERTY_NOT_FOUND, XuiObjectGetProperty(canvas, 0, 0, &value.v));
    EXPECT_EQ(XUI_E_PROPERTY_NOT_FOUND, XuiObjectSetProperty(canvas, 0, 0, &value.v));
    EXPECT_EQ(XUI_E_INVALID_OBJECT, XuiObjectGetProperty(nullptr, 0, 0, &value.v));
    EXPECT_EQ(XUI_E_INVALID_OBJECT, XuiObjectSetProperty(nullptr, 0, 0, &value.v));
    void* address = nullptr;
    EXPECT_EQ(XUI_E_PROPERTY_NOT_FOUND, XuiObjectGetPropertyRef(canvas, 0, &address));

    _XUIOBJ* probe = Create("PropProbe");
    uint32_t bare = 0;
    XuiObjectGetPropertyId(probe, "Bare", &bare);
    // The id is valid but has no accessor, which gives XUI_E_FAIL and not the not-found code.
    EXPECT_EQ(XUI_E_FAIL, XuiObjectGetProperty(probe, bare, 0, &value.v));
    EXPECT_EQ(XUI_E_FAIL, XuiObjectSetProperty(probe, bare, 0, &value.v));
    EXPECT_EQ(42, value.v.intVal);

    // Custom values: the figure unpacks its outline blocks through its own
    // setters (a block shorter than its fields is refused); they have no
    // getter.
    _XUIOBJ* figure = Create("XuiFigure");
    uint32_t fill = 0, stroke = 0;
    ASSERT_EQ(XUI_S_OK, XuiObjectGetPropertyId(figure, "<Fill>", &fill));
    ASSERT_EQ(XUI_S_OK, XuiObjectGetPropertyId(figure, "<Stroke>", &stroke));
    Val custom;
    // The 12 bytes are a count of 8 followed by 8 bytes of data. That is enough for the stroke's
    // fields but too short for the fill's, so the same block is accepted once and refused once.
    uint32_t* block = static_cast<uint32_t*>(XuiAllocFunc(12));
    block[0] = 8;
    block[1] = 0;
    block[2] = 0xdeadbeef;
    // From here the block belongs to custom, which keeps it through both SetProperty calls and
    // releases it at the end of the test.
    XUIElementPropVal_SetCustom(&custom.v, block, nullptr);
    EXPECT_EQ(XUI_S_OK, XuiObjectSetProperty(figure, stroke, 0, &custom.v));
    EXPECT_EQ(XUI_E_FAIL, XuiObjectSetProperty(figure, fill, 0, &custom.v));
    // The value still carries an integer tag, so it is refused for its type, unlike the short
    // block above, which has the right type and fails in the setter.
    EXPECT_EQ(XUI_E_PROPERTY_TYPE, XuiObjectSetProperty(figure, fill, 0, &value.v));
    EXPECT_EQ(XUI_E_FAIL, XuiObjectGetProperty(figure, fill, 0, &value.v));
}

TEST_F(XuiPropertyTest, ObjectTypedProperties)
{
    _XUIOBJ* hObj = Create("PropProbe");
    uint32_t nested = 0, loose = 0;
    XuiObjectGetPropertyId(hObj, "Nested", &nested);
    XuiObjectGetPropertyId(hObj, "Loose", &loose);

    uint32_t count = 0;
    // The count is the number of definitions in the nested table, Inner0 and Inner1.
    EXPECT_EQ(XUI_S_OK, XuiObjectGetPropertyCount(hObj, nested, &count));
    EXPECT_EQ(2u, count);
    const XUIElementPropDef* def = nullptr;
    // Asking for an object-typed property by name yields the first definition of its nested table,
    // not the definition of Nested itself.
    EXPECT_EQ(XUI_S_OK, XuiObjectGetPropertyDef(hObj, "Nested", &def));
    ASSERT_NE(nullptr, def);
    EXPECT_STREQ("Inner0", def->szPropName);
    EXPECT_EQ(XUI_S_OK, XuiClassGetPropertyDef(PropProbe::s_hClass, "Nested", &def));
    EXPECT_STREQ("Inner0", def->szPropName);
    // Loose has no table function, and a class without an instance offers no embedded object to
    // ask, so this lookup fails.
    EXPECT_EQ(XUI_E_FAIL, XuiClassGetPropertyDef(PropProbe::s_hClass, "Loose", &def));

    // Not readable or writable by value; the caller's value stays as it was.
    Val value;
    XUIElementPropVal_SetInt(&value.v, 42);
    // Reading and writing fail with different codes: a read gives XUI_E_FAIL, while a write is
    // refused for the type of its value.
    EXPECT_EQ(XUI_E_FAIL, XuiObjectGetProperty(hObj, nested, 0, &value.v));
    EXPECT_EQ(XUI_EPT_INTEGER, value.v.type);
    EXPECT_EQ(XUI_E_PROPERTY_TYPE, XuiObjectSetProperty(hObj, nested, 0, &value.v));

    // The object-level calls ask the embedded member itself, so changing this one instance is
    // enough to take the table away.
    static_cast<PropProbe*>(hObj->pInstance)->m_Loose.hasTable = false;
    EXPECT_EQ(XUI_E_NO_PROPERTY_OBJECT, XuiObjectGetPropertyCount(hObj, loose, &count));
    EXPECT_EQ(XUI_E_NO_PROPERTY_OBJECT, XuiObjectGetPropertyDef(hObj, "Loose", &def));
}

TEST_F(XuiPropertyTest, PropertyObjectOfAPart)
{
    _XUIOBJ* hObj = Create("PropProbe");
    // The interface works on the same ids and members as the handle functions.
    IXUIPropObj* props = Xui::XuiPropObjFromHandle(hObj);
    ASSERT_NE(nullptr, props);
    uint32_t id = 0;
    ASSERT_EQ(XUI_S_OK, props->GetPropertyId("Label", &id));
    Val in, out;
    XUIElementPropVal_SetString(&in.v, "named");
    EXPECT_EQ(XUI_S_OK, props->SetProperty(id, 0, &in.v));
    EXPECT_EQ(XUI_S_OK, props->GetProperty(id, 0, &out.v));
    EXPECT_STREQ("named", out.v.strVal);
    void* address = nullptr;
    EXPECT_EQ(XUI_S_OK, props->GetPropertyRef(id, &address));
    // The reference is the address of the member inside the instance, so it is valid only as long
    // as the object lives.
    EXPECT_EQ(&static_cast<PropProbe*>(hObj->pInstance)->m_Label, address);
    uint32_t count = 0;
    EXPECT_NE(nullptr, props->GetPropDef(&count));
    EXPECT_EQ(7u, count);
}

TEST_F(XuiPropertyTest, EmptyStringDefaultComesBackAfterUninit)
{
    EXPECT_EQ(XUI_EPT_STRING, XuiDefault_EmptyString()->type);
    XuiUninit();
    // The default is fetched again after the shutdown; a pointer kept from before might refer to a
    // value that no longer holds its string.
    const XUIElementPropVal* empty = XuiDefault_EmptyString();
    EXPECT_EQ(XUI_EPT_STRING, empty->type);
    ASSERT_NE(nullptr, empty->strVal);
    EXPECT_STREQ("", empty->strVal);
    // Brings the runtime back up, because TearDown still has to destroy objects and unregister the
    // probe.
    XuiInit();
}

// The defaults are read without a runtime fixture, each through the field that belongs to its
// type.
TEST(XuiDefaults, SharedValues)
{
    EXPECT_EQ(-1, XuiDefault_IntegerMinusOne()->intVal);
    EXPECT_EQ(2u, XuiDefault_UnsignedTwo()->uintVal);
    EXPECT_EQ(1.0f, XuiDefault_FloatOne()->floatVal);
    EXPECT_EQ(1.0f, XuiDefault_Quaternion()->quatVal.w);
    EXPECT_EQ(1.0f, XuiDefault_ScaleVector()->vecVal.z);
    EXPECT_EQ(1, XuiDefault_True()->boolVal);
    EXPECT_EQ(XUI_EPT_BOOL, XuiDefault_False()->type);
    EXPECT_EQ(1.0f, XuiDefault_ColorWhite()->colorVal.a);
}

TEST(XuiNameTables, LookUps)
{
    const char* text = nullptr;
    EXPECT_EQ(1, Xui::XuiFindClassName("XuiCamera", &text));
    // The lookup returns the table's own pointer, not the caller's, and EXPECT_EQ compares
    // addresses here. The fixed indices also pin the table order: an entry inserted before one of
    // them breaks the test.
    EXPECT_EQ(Xui::XUI_CLASS_NAME_TABLE[45], text);
    EXPECT_EQ(0, Xui::XuiFindClassName("XuiWidget", &text));
    std::string copy = "Tag";
    EXPECT_EQ(1, Xui::XuiFindPropName(copy.c_str(), &text));
    EXPECT_EQ(Xui::XUI_ELEM_PROP_NAME_TABLE[78], text);

    struct Case {
        const char* name;
        uint32_t type;
        const XUIElementPropVal* def;
    };
    const Case cases[] = {
        {"Undefine", XUI_EPT_UNSIGNED, XuiDefault_UnsignedZero()},
        {"Step", XUI_EPT_INTEGER, XuiDefault_IntegerOne()},
        {"Opacity", XUI_EPT_FLOAT, XuiDefault_FloatOne()},
        {"Closed", XUI_EPT_BOOL, XuiDefault_True()},
        {"Italic", XUI_EPT_BOOL, XuiDefault_False()},
        {"Scale", XUI_EPT_VECTOR, XuiDefault_ScaleVector()},
        {"Rotation", XUI_EPT_QUATERNION, XuiDefault_Quaternion()},
        {"HighLightColor", XUI_EPT_COLOR, XuiDefault_ColorWhite()},
        {"File", XUI_EPT_STRING, XuiDefault_EmptyString()},
        {"YSpace", XUI_EPT_INTEGER, XuiDefault_IntegerZero()},
    };
    for (const Case& c : cases) {
        const XUIElementPropDef* def = Xui::XuiFindPropDefName(c.name);
        ASSERT_NE(nullptr, def) << c.name;
        EXPECT_EQ(c.type, def->dwPropType) << c.name;
        // Defaults are compared by address: a definition has to refer to the shared value itself,
        // and a separate value with equal contents would fail.
        EXPECT_EQ(c.def, def->pDefaultVal) << c.name;
    }
    EXPECT_EQ(nullptr, Xui::XuiFindPropDefName("Nope"));
    EXPECT_STREQ("Closed", Xui::XUI_ELEM_PROP_NAME_TABLE[97]);
}

}  // namespace
