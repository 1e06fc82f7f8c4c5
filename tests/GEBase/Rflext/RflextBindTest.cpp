// The binding pattern: RttiBind, the load-time registration, _addPropDef and
// the nested-table accessor. Also the home of the shared test classes' tables.
#include <gtest/gtest.h>

#include "GEBase/RflxDefault.h"
#include "RflextTestClasses.h"

namespace rflext_test {

using namespace rflx;

// Fills the table on the first call through the initializer of a local static, which C++ runs
// exactly once even with concurrent callers. Later calls return the same array, so its address is
// stable, and RflextBind compares it by pointer. The caller must not free it. The array size, the
// last index and the value given to count have to change together.
const PropDef* Page::_getPropDefs(unsigned* count) {
    static PropDef defs[2];
    static const bool built = [] {
        defs[0] = RFLX_PROP(Page, text, 0, "text", nullptr);
        // The 7 belongs to the table, not to the constructor: a freshly created object has number
        // 0 until the defaults are applied.
        defs[1] = RFLX_PROP(Page, number, 1, "number", makeDefaultValue(7));
        return true;
    }();
    (void)built;
    // A caller that wants just the table may pass null for count.
    if (count)
        *count = 2;
    return defs;
}

// Lists what PageB adds and nothing of Page. The inherited text and number are found through the
// base class, so repeating them here would give the class two entries for one member.
const PropDef* PageB::_getPropDefs(unsigned* count) {
    static PropDef defs[1];
    static const bool built = [] {
        defs[0] = RFLX_PROP(PageB, extra, 0, "extra", makeDefaultValue(1.5f));
        return true;
    }();
    (void)built;
    if (count)
        *count = 1;
    return defs;
}

// The entry order is also the order in which the serializer writes the members, and the id passed
// to RFLX_PROP equals the array index. A new member needs a larger array, its own id and a new
// count.
const PropDef* Spread::_getPropDefs(unsigned* count) {
    static PropDef defs[8];
    static const bool built = [] {
        defs[0] = RFLX_PROP(Spread, version, 0, "version", nullptr);
        defs[1] = RFLX_PROP(Spread, lastModifyTime, 1, "lastModifyTime", nullptr);
        defs[2] = RFLX_PROP(Spread, resourcePath, 2, "resourcePath", nullptr);
        defs[3] = RFLX_PROP(Spread, XuiPath, 3, "XuiPath", nullptr);
        defs[4] = RFLX_PROP(Spread, XuiSkinPath, 4, "XuiSkinPath", nullptr);
        defs[5] = RFLX_PROP(Spread, spreadName, 5, "spreadName", nullptr);
        defs[6] = RFLX_PROP(Spread, spreadIndex, 6, "spreadIndex", nullptr);
        defs[7] = RFLX_PROP(Spread, pageList, 7, "pageList", nullptr);
        return true;
    }();
    (void)built;
    if (count)
        *count = 8;
    return defs;
}

// May be called before every test: once the class handle is set it returns at once. The ASSERT
// macros leave this function only, not the test that called it, which is why it returns void.
void registerSpread() {
    ASSERT_EQ(ec_ok, initialize());
    if (*Spread::_class())
        return;
    // Registered by hand, at run time: the name belongs to the book engine's
    // own class, which must not meet this one at load time.
    ClassInfo info = {};
    // Falls back to a second name when the first is already registered. Tests therefore have to
    // ask for the registered name instead of spelling it out.
    info.className = findClass("SpreadResource") ? "RflextSpreadResource" : "SpreadResource";
    info.baseClassName = "RflxObject";
    info.baseOffset = _internal::_baseOffset<Spread, RflxObject>();
    info.createInstance = &Spread::_createInstance;
    info.destroyInstance = &Spread::_destroyInstance;
    // One call yields both fields: the table is returned and its length is stored through the
    // pointer.
    info.propDefs = Spread::_getPropDefs(&info.propCount);
    ASSERT_EQ(ec_ok, registerClass(&info, Spread::_class()));
}

// Misc owns its pages: the two single pointers, the vector elements and the map values. Null
// entries are fine for delete, but one page must not be stored in two places, or it would be
// deleted twice.
Misc::~Misc() {
    delete page;
    delete none;
    for (Page* p : pages)
        delete p;
    for (auto& entry : named)
        delete entry.second;
}

// Ids are handed out by position, from flag at 0 to named at 17. Moving or inserting a line shifts
// the later ones, and RflextBind looks up big, color and page by the fixed indexes 2, 8 and 14.
const PropDef* Misc::_getPropDefs(unsigned* count) {
    static PropDef defs[18];
    static const bool built = [] {
        unsigned id = 0;
// The comma operator finishes the assignment before id grows, so the same number serves as array
// index and as property id.
#define MISC_PROP(m) defs[id] = RFLX_PROP(Misc, m, id, #m, nullptr), ++id
        MISC_PROP(flag);
        MISC_PROP(byte);
        MISC_PROP(big);
        MISC_PROP(wide);
        MISC_PROP(uwide);
        MISC_PROP(ratio);
        MISC_PROP(scale);
        MISC_PROP(name);
        MISC_PROP(color);
        MISC_PROP(where);
        MISC_PROP(numbers);
        MISC_PROP(words);
        MISC_PROP(counts);
        MISC_PROP(bytes);
        MISC_PROP(page);
        MISC_PROP(none);
        MISC_PROP(pages);
        MISC_PROP(named);
#undef MISC_PROP
        return true;
    }();
    (void)built;
    if (count)
        *count = 18;
    return defs;
}

// Two pointers to the same type let the tests build chains, self references and shared targets.
const PropDef* Node::_getPropDefs(unsigned* count) {
    static PropDef defs[3];
    static const bool built = [] {
        defs[0] = RFLX_PROP(Node, id, 0, "id", nullptr);
        defs[1] = RFLX_PROP(Node, next, 1, "next", nullptr);
        defs[2] = RFLX_PROP(Node, other, 2, "other", nullptr);
        return true;
    }();
    (void)built;
    if (count)
        *count = 3;
    return defs;
}

} // namespace rflext_test

// PageB is queued before its base on purpose: registration waits for Page.
RFLX_AUTO_REGISTER(RflextPageB, rflext_test::PageB, rflext_test::Page, "RflextPageB", "RflextPage")
RFLX_AUTO_REGISTER(RflextPage, rflext_test::Page, rflx::RflxObject, "RflextPage", "RflxObject")
RFLX_AUTO_REGISTER(RflextBare, rflext_test::Bare, rflx::RflxObject, "RflextBare", "RflxObject")
RFLX_AUTO_REGISTER(RflextMisc, rflext_test::Misc, rflx::RflxObject, "RflextMisc", "RflxObject")
RFLX_AUTO_REGISTER(RflextNode, rflext_test::Node, rflx::RflxObject, "RflextNode", "RflxObject")

namespace rflext_test {
namespace {

class RflextBind : public ::testing::Test {
protected:
    // Runs before every test of the fixture, so initialize has to accept repeated calls and still
    // answer ec_ok.
    void SetUp() override { ASSERT_EQ(ec_ok, initialize()); }
};

TEST_F(RflextBind, LoadTimeRegistrationTakesLayoutFromTheCompiler) {
    _Class* page = findClass("RflextPage");
    _Class* pageB = findClass("RflextPageB");
    ASSERT_TRUE(page && pageB);
    EXPECT_EQ(page, *Page::_class());
    EXPECT_EQ(ec_ok, AUTO_REGISTER_RflextPage::__auto_register_result);
    EXPECT_TRUE(isPolymorphic(page));
    EXPECT_EQ(pageB, *PageB::_class());
    EXPECT_EQ(page, getBaseClass(pageB));

    ClassInfo info;
    getClassInfo(page, &info);
    Page probe;
    // Casting a real object makes the compiler apply the true base adjustment. With 8-byte
    // pointers the RflxObject part lies 8 bytes into Page, and the registered offset must agree.
    size_t rflxOffset = reinterpret_cast<char*>(static_cast<RflxObject*>(&probe)) - reinterpret_cast<char*>(&probe);
    EXPECT_EQ(rflxOffset, info.baseOffset);
    EXPECT_EQ(sizeof(void*), info.baseOffset);   // behind the virtual table pointer
    EXPECT_EQ(2u, info.propCount);
    EXPECT_TRUE(info.createInstance != nullptr);

    // No factory and no table of its own.
    _Class* bare = findClass("RflextBare");
    ASSERT_TRUE(bare);
    getClassInfo(bare, &info);
    EXPECT_EQ(nullptr, info.createInstance);
    EXPECT_EQ(0u, info.propCount);
    EXPECT_FALSE(isPolymorphic(bare));
    EXPECT_EQ(0u, info.baseOffset);
    // A non-null marker that is never dereferenced here; a class without createInstance must make
    // createObject fail.
    RflxObject* object = reinterpret_cast<RflxObject*>(1);
    EXPECT_EQ(ec_failed, createObject(bare, &object));
}

TEST_F(RflextBind, RttiBindBindsAndCountsEveryLevel) {
    _Class* page = *Page::_class();
    _Class* pageB = *PageB::_class();
    // Counts are compared with this starting value, since other objects of these classes may be
    // alive already.
    unsigned pages = getClassInstanceCount(page);
    unsigned pageBs = getClassInstanceCount(pageB);
    {
        PageB object;
        EXPECT_EQ(pageB, object.getClass());
        // A PageB counts as a Page too, so one object raises both counters.
        EXPECT_EQ(pages + 1, getClassInstanceCount(page));
        EXPECT_EQ(pageBs + 1, getClassInstanceCount(pageB));
        // The copy constructor has to bind and count as well; otherwise the destructor of the copy
        // would take away more than was added.
        PageB copy(object);
        EXPECT_EQ(pageB, copy.getClass());
        EXPECT_EQ(pageBs + 2, getClassInstanceCount(pageB));
    }
    EXPECT_EQ(pages, getClassInstanceCount(page));
    EXPECT_EQ(pageBs, getClassInstanceCount(pageB));

    RflxObject* created = nullptr;
    ASSERT_EQ(ec_ok, createObject("RflextPageB", &created));
    EXPECT_EQ(pageB, created->getClass());
    // Creation leaves the constructor's 0 and does not apply the table's default of 7.
    EXPECT_EQ(0, static_cast<Page*>(static_cast<PageB*>(created))->number);
    EXPECT_EQ(ec_ok, destroyObject(created));
    EXPECT_EQ(pageBs, getClassInstanceCount(pageB));
}

TEST_F(RflextBind, AddPropDefFillsTypesTraitsAndAccessors) {
    unsigned count = 0;
    const PropDef* defs = Misc::_getPropDefs(&count);
    ASSERT_EQ(18u, count);
    struct Case {
        const char* name;
        uint32_t kind;
        ValueDataType type;
        ValueDataType elementType;
        uint16_t traits;
        bool handler;
    };
    // For the map, type describes the mapped value and elementType the key: named gives
    // vdt_pointer and vdt_string. A plain string likewise reports vdt_char as its element.
    const Case cases[] = {
        {"flag", vt_scalar, vdt_bool, vdt_bool, 0, false},
        {"big", vt_scalar, vdt_uint, vdt_uint, 0, false},
        {"name", vt_scalar, vdt_string, vdt_char, 0, false},
        {"color", vt_scalar, vdt_enum, vdt_enum, 0x40, false},
        {"where", vt_scalar, vdt_custom, vdt_custom, 0, true},
        {"numbers", vt_vector, vdt_int, vdt_int, 0, false},
        {"bytes", vt_farray, vdt_uchar, vdt_uchar, 0, false},
        {"page", vt_scalar, vdt_pointer, vdt_pointer, 0x301, true},
        {"pages", vt_vector, vdt_pointer, vdt_pointer, 0x301, true},
        {"named", vt_map, vdt_pointer, vdt_string, 0x301, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PropDef* def = nullptr;
        for (unsigned i = 0; i < count; ++i)
            if (std::strcmp(defs[i].name, c.name) == 0)
                def = &defs[i];
        ASSERT_TRUE(def);
        // The id found by name must lead back to the same entry, which makes it usable as an
        // index.
        EXPECT_EQ(def, &defs[def->id]);
        EXPECT_EQ(c.kind, def->kind);
        EXPECT_EQ(c.type, def->type);
        EXPECT_EQ(c.elementType, def->elementType);
        EXPECT_EQ(c.traits, def->traits);
        EXPECT_EQ(c.handler, def->customHandler != nullptr);
        EXPECT_TRUE(def->get && def->set && def->get_ref && def->op && def->getPropDefs);
    }
    const PropDef& color = defs[8];
    EXPECT_EQ(0x40, color.elementTraits);
    ASSERT_TRUE(color.enumInfo);
    EXPECT_STREQ("RflextColor", color.enumInfo->getName());
    EXPECT_EQ(*Page::_class(), defs[14].customHandler->klass());
    Misc misc;
    // Measured on a live object, so the recorded offset is checked against the real layout.
    EXPECT_EQ(static_cast<size_t>(reinterpret_cast<char*>(&misc.big) - reinterpret_cast<char*>(&misc)),
              defs[2].offset);
}

TEST_F(RflextBind, NestedTableAccessorReportsTheObjectsOwnClass) {
    // Both outputs start with junk, so an accessor that leaves them untouched fails the checks for
    // null and 0.
    _Class* klass = reinterpret_cast<_Class*>(1);
    unsigned count = 9;
    EXPECT_EQ(nullptr, (DefaultPropCustomDataInfoAccesser<int>::getPropDefs(&klass, &count, nullptr)));
    EXPECT_EQ(nullptr, klass);
    EXPECT_EQ(0u, count);

    EXPECT_EQ(Page::_getPropDefs(nullptr), DefaultPropCustomDataInfoAccesser<Page>::getPropDefs(&klass, &count, nullptr));
    EXPECT_EQ(*Page::_class(), klass);
    EXPECT_EQ(2u, count);
    PageB derived;
    // Given an object, the accessor reports the object's dynamic class, PageB, although the
    // template argument is Page.
    DefaultPropCustomDataInfoAccesser<Page>::getPropDefs(&klass, &count, &derived);
    EXPECT_EQ(*PageB::_class(), klass);
}

} // namespace
} // namespace rflext_test
