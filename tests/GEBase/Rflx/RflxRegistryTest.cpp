/*
 * Registers, looks up and removes classes at run time through ClassInfo and checks the error codes
 * and the registry state after each step. The RflxRegistry tests share one process-wide registry
 * that the fixture starts, so a test that adds a class also removes it before it ends. Uninit and
 * init hooks report into gHookLog, which is cleared just before the calls whose order is compared.
 * The RflxNames tests work without the fixture on the name helpers, whose stored names last for
 * the whole process.
 */
#include "GEBase/Rflx/RflxTestClasses.h"

#include <string>

namespace rflxtest {
namespace {

// Shared by the tests and never reset by the fixture, so a test must clear it before it compares
// the contents.
std::vector<std::string> gHookLog;

void logInit() {
    gHookLog.push_back("init");
}

struct Sealed : RflxObject {
    RFLXT_CLASS(Sealed)
};

// Derives from TA in C++ as well as in the registry, since _baseOffset<Copied, TA>() needs the
// real layout.
struct Copied : TA {
    RFLXT_CLASS(Copied)
    static void uninit() { gHookLog.push_back("uninit Copied"); }
};

struct Parent : RflxObject {
    RFLXT_CLASS(Parent)
    static void uninit() { gHookLog.push_back("Parent"); }
};

// Has its own _class() and uninit(), which hide those of Parent; without them both registrations
// would write to one handle and log the same name.
struct Child : Parent {
    RFLXT_CLASS(Child)
    static void uninit() { gHookLog.push_back("Child"); }
};

struct Live : RflxObject {
    RFLXT_CLASS(Live)
};

// Leaves everything else in ClassInfo zero: no factory, no properties, base offset 0. The base
// must be registered first.
ErrorCode registerWithHook(const char* name, const char* base, _Class** handle, void (*uninit)()) {
    ClassInfo info = {};
    info.className = name;
    info.baseClassName = base;
    info.uninitHook = uninit;
    return registerClass(&info, handle);
}

using RflxRegistry = RflxFixture;

TEST_F(RflxRegistry, RootsAndLookUp) {
    _Class* rflxable = klass("Rflxable");
    _Class* object = klass("RflxObject");
    _Class* dynamic = klass("RflxDynamicObject");
    ASSERT_TRUE(rflxable && object && dynamic);
    EXPECT_EQ(rflxable, *Rflxable::_class());
    EXPECT_EQ(object, *RflxObject::_class());
    EXPECT_EQ(dynamic, *RflxDynamicObject::_class());
    EXPECT_EQ(rflxable, object->base);
    EXPECT_EQ(object, dynamic->base);
    EXPECT_TRUE(isPolymorphic(dynamic));
    // The RflxObject part lies behind the virtual table pointer.
    EXPECT_EQ(sizeof(void*), dynamic->baseOffset);
    EXPECT_EQ(sizeof(void*), dynamic->accumOffset);
    // This flag marks the classes that unregisterClass refuses with ec_bootstrap_class; classes
    // registered later have it false.
    EXPECT_TRUE(dynamic->bootstrapped);

    EXPECT_EQ(nullptr, findClass(""));
    EXPECT_EQ(nullptr, findClass(nullptr));
    EXPECT_EQ(nullptr, findClass("RflxTNoSuchClass"));
    EXPECT_EQ(&_internal::_getContext(), getContext(nullptr));
    EXPECT_EQ(&_internal::_getContext(), getContext(object));
    // The fixture has already started the registry, so a repeated call must succeed and leave the
    // state alone.
    EXPECT_EQ(ec_ok, initialize());
    EXPECT_EQ(2, _internal::_getContext().state);
}

TEST_F(RflxRegistry, RefusedRegistrationsChangeNothing) {
    ASSERT_EQ(ec_ok, registerT<Sealed>("RflxTSealed", "RflxObject", 0, cf_sealed, {}));
    // Counted after RflxTSealed went in, so that a difference at the end can come only from the
    // refused registrations.
    size_t classCount = _internal::_getContext().classes.size();
    struct Case {
        const char* name;
        const char* base;
        ErrorCode expected;
    };
    // Each row breaks a single rule: the name is taken though its base is fine, the base is
    // unknown, or the base exists but is sealed.
    const Case cases[] = {
        {"RflxTA", "RflxObject", ec_already_registered},
        {"RflxTOrphan", "RflxTNoSuchBase", ec_base_not_registered},
        {"RflxTUnderSealed", "RflxTSealed", ec_base_sealed},
    };
    for (const Case& c : cases) {
        // A fresh null handle for each row shows whether a refused call wrote to it.
        _Class* handle = nullptr;
        ClassInfo info = {};
        info.className = c.name;
        info.baseClassName = c.base;
        EXPECT_EQ(c.expected, registerClass(&info, &handle)) << c.name;
        EXPECT_EQ(nullptr, handle) << c.name;
    }
    EXPECT_EQ(classCount, _internal::_getContext().classes.size());
    EXPECT_EQ(nullptr, findClass("RflxTOrphan"));
    EXPECT_EQ(0u, getChildNum(klass("RflxTSealed")));
    // Success here also shows that the refused child was not linked to its base, as a class with
    // children gives ec_class_in_use.
    EXPECT_EQ(ec_ok, unregisterClass("RflxTSealed"));
}

TEST_F(RflxRegistry, RegistrationKeepsItsOwnCopies) {
    // Declared in an order that differs from the order by name, so that the two lists kept by the
    // class can be told apart.
    std::vector<PropDef> props = {prop(0, "zeta", 0), prop(1, "alpha", 4), prop(2, "mid", 8)};
    props[0].group = "g1";
    props[2].group = "g1";
    ClassInfo info = {};
    info.className = "RflxTCopied";
    info.baseClassName = "RflxTA";
    // The 0x80 bit is set to see that getClassInfo hands the flags back whole.
    info.flags = cf_abstract | 0x80;
    info.baseOffset = _internal::_baseOffset<Copied, TA>();
    // Factories are supplied although the class is abstract; below, getClassInfo reports both as
    // null and createObject refuses.
    info.createInstance = createT<Copied>;
    info.destroyInstance = destroyT<Copied>;
    info.initHook = logInit;
    info.uninitHook = Copied::uninit;
    info.propDefs = props.data();
    info.propCount = 3;
    gHookLog.clear();
    ASSERT_EQ(ec_ok, registerClass(&info, Copied::_class()));
    EXPECT_EQ(std::vector<std::string>{"init"}, gHookLog);
    // Changes only the caller's array. The class still reports "alpha" because it holds its own
    // PropDef entries.
    props[1].name = "changed";

    _Class* copied = klass("RflxTCopied");
    ASSERT_EQ(copied, *Copied::_class());
    EXPECT_FALSE(copied->bootstrapped);
    // A new class goes to the end of its base's list of children.
    EXPECT_EQ(copied, getFirstChildren(klass("RflxTA"))[getChildNum(klass("RflxTA")) - 1]);

    ClassInfo out;
    EXPECT_EQ(ec_ok, getClassInfo(copied, &out));
    EXPECT_STREQ("RflxTCopied", out.className);
    EXPECT_STREQ("RflxTA", out.baseClassName);
    EXPECT_EQ(cf_abstract | 0x80u, out.flags);
    EXPECT_EQ(nullptr, out.createInstance);
    EXPECT_EQ(nullptr, out.destroyInstance);
    EXPECT_EQ(logInit, out.initHook);
    EXPECT_EQ(3u, out.propCount);
    EXPECT_NE(props.data(), out.propDefs);
    EXPECT_STREQ("alpha", out.propDefs[1].name);
    RflxObject* created = nullptr;
    EXPECT_EQ(ec_abstract, createObject(copied, &created));
    EXPECT_EQ(nullptr, created);

    ASSERT_EQ(3u, copied->sortedPropDefs.size());
    EXPECT_STREQ("alpha", copied->sortedPropDefs[0]->name);
    EXPECT_STREQ("mid", copied->sortedPropDefs[1]->name);
    EXPECT_STREQ("zeta", copied->sortedPropDefs[2]->name);
    ASSERT_EQ(2u, copied->groups.size());
    // Groups point into the class's own propDefs in declared order: "g1" holds entries 0 and 2,
    // and "alpha", which names no group, falls under the empty string.
    EXPECT_EQ(std::vector<const PropDef*>{&copied->propDefs[1]}, copied->groups[""].defs);
    EXPECT_EQ((std::vector<const PropDef*>{&copied->propDefs[0], &copied->propDefs[2]}), copied->groups["g1"].defs);

    EXPECT_EQ(ec_ok, unregisterClass("RflxTCopied"));
    EXPECT_EQ((std::vector<std::string>{"init", "uninit Copied"}), gHookLog);
    EXPECT_EQ(nullptr, findClass("RflxTCopied"));
    for (unsigned i = 0; i < getChildNum(klass("RflxTA")); ++i)
        EXPECT_NE(std::string("RflxTCopied"), getClassName(getFirstChildren(klass("RflxTA"))[i]));
}

TEST_F(RflxRegistry, UnregisterResults) {
    EXPECT_EQ(ec_not_found, unregisterClass("RflxTNoSuchClass"));
    EXPECT_EQ(ec_not_found, unregisterRootClass("RflxTNoSuchClass"));
    // Registered while the registry started.
    EXPECT_EQ(ec_bootstrap_class, unregisterClass("RflxDynamicObject"));
    EXPECT_EQ(ec_bootstrap_class, unregisterClass("RflxObject"));

    // Parent goes first because a base must be registered before its children.
    ASSERT_EQ(ec_ok, registerWithHook("RflxTParent", "RflxObject", Parent::_class(), Parent::uninit));
    ASSERT_EQ(ec_ok, registerWithHook("RflxTChild", "RflxTParent", Child::_class(), Child::uninit));
    EXPECT_EQ(ec_class_in_use, unregisterClass("RflxTParent"));

    ASSERT_EQ(ec_ok, registerT<Live>("RflxTLive", "RflxObject", 0, 0, {}));
    {
        // The constructor binds through the handle and raises the instance count, so the class
        // must be registered by now; the end of the scope lowers the count and lets the class go.
        Live live;
        EXPECT_EQ(1u, getClassInstanceCount(klass("RflxTLive")));
        EXPECT_EQ(ec_class_in_use, unregisterClass("RflxTLive"));
    }
    EXPECT_EQ(ec_ok, unregisterClass("RflxTLive"));

    gHookLog.clear();
    // Takes the whole subtree below the named class, children before their base. RflxTParent need
    // not be a root of the registry: its own base is RflxObject.
    EXPECT_EQ(ec_ok, unregisterRootClass("RflxTParent"));
    EXPECT_EQ((std::vector<std::string>{"Child", "Parent"}), gHookLog);
    EXPECT_EQ(nullptr, findClass("RflxTChild"));
    EXPECT_EQ(nullptr, findClass("RflxTParent"));
}

// One type per check, because RflxObjectName<T> keeps the first name it is given until the process
// ends.
struct FirstProbe {};
struct NullProbe {};
struct LongProbe {};
struct TooLongProbe {};

TEST(RflxNames, FirstNameWins) {
    EXPECT_STREQ("", RflxObjectName<NullProbe>::name(nullptr));
    EXPECT_STREQ("RflxTFirstProbe", RflxObjectName<FirstProbe>::name("RflxTFirstProbe"));
    EXPECT_STREQ("RflxTFirstProbe", RflxObjectName<FirstProbe>::name("B"));
    EXPECT_STREQ("RflxTFirstProbe", RflxObjectName<FirstProbe>::name(nullptr));
    EXPECT_FALSE(isUniqueName("RflxTFirstProbe"));
    // Names stay taken for the life of the process, so the counter gives a new one when the test
    // is repeated in the same run.
    static int run = 0;
    const std::string fresh = "RflxTFresh" + std::to_string(run++);
    EXPECT_TRUE(isUniqueName(fresh.c_str()));
    EXPECT_FALSE(isUniqueName(fresh.c_str()));
}

TEST(RflxNames, SixtyThreeCharactersAtMost) {
    const std::string longest(63, 'L');
    const char* name = RflxObjectName<LongProbe>::name(longest.c_str());
    EXPECT_EQ(longest, name);
    // Index 63 is the terminating zero behind 63 characters, so the stored name needs 64 in all.
    EXPECT_EQ(0, name[63]);
#ifndef NDEBUG
    const std::string tooLong(64, 'T');
    // Checked in debug builds only, where the assertion is compiled in. The call dies in a child
    // process.
    EXPECT_DEATH(RflxObjectName<TooLongProbe>::name(tooLong.c_str()), "longer than 63");
#endif
}

TEST(RflxNames, RemoveNamespace) {
    struct Case {
        const char* name;
        const char* expected;
    };
    // What follows the last "::" remains, so "ns::" leaves an empty string and a name without "::"
    // comes back unchanged.
    const Case cases[] = {{"a::b::Line", "Line"}, {"Plain", "Plain"}, {"ns::", ""}, {"", ""}};
    for (const Case& c : cases)
        EXPECT_STREQ(c.expected, removeNamespace(c.name)) << c.name;
}

} // namespace
} // namespace rflxtest
