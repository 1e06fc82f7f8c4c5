/*
 * Covers reflected objects from creation by class name to destruction, along with casts and
 * questions about their classes. Most cases use RflxTD, whose bases run through RflxTC, RflxTB and
 * RflxTA to RflxObject. These parts do not all share one address, so casts and kind checks are
 * compared with offsets the compiler computes. Instance counts are kept per class and compared as
 * differences, since the registry is shared by the whole run.
 */
#include "GEBase/Rflx/RflxTestClasses.h"

namespace rflxtest {
namespace {

struct NoFactory : RflxObject {
    RFLXT_CLASS(NoFactory)
};

struct Abstract : RflxObject {
    RFLXT_CLASS(Abstract)
};

class RflxObjects : public RflxFixture {
protected:
    static void SetUpTestSuite() {
        registerTestClasses();
        // The registry outlives the suite, so a filled class slot means both local classes are
        // registered already and must not be registered again.
        if (!*NoFactory::_class()) {
            ASSERT_EQ(ec_ok, registerT<NoFactory>("RflxTNoFactory", "RflxObject", 0, 0, {}, false));
            ASSERT_EQ(ec_ok, registerT<Abstract>("RflxTAbstract", "RflxObject", 0, cf_abstract, {}));
        }
    }

    // Instance counts of TD's chain, most-derived first.
    static std::vector<unsigned> chainCounts() {
        std::vector<unsigned> counts;
        // Walks up until getBaseClass gives null, so the last entry belongs to Rflxable.
        for (_Class* k = klass("RflxTD"); k; k = getBaseClass(k))
            counts.push_back(getClassInstanceCount(k));
        return counts;
    }
};

TEST_F(RflxObjects, CreateObjectResults) {
    // An arbitrary address that is never followed. It shows that a failed createObject leaves the
    // output alone, which a null start value could not tell apart from writing null.
    RflxObject* const untouched = reinterpret_cast<RflxObject*>(uintptr_t(0x10));
    struct Case {
        const char* name;
        ErrorCode expected;
    };
    const Case cases[] = {
        {"RflxTNoSuchClass", ec_not_found},
        {"RflxTAbstract", ec_abstract},
        {"RflxTNoFactory", ec_failed},
        {"RflxObject", ec_failed},
        {"Rflxable", ec_failed},
    };
    for (const Case& c : cases) {
        RflxObject* out = untouched;
        EXPECT_EQ(c.expected, createObject(c.name, &out)) << c.name;
        EXPECT_EQ(untouched, out) << c.name;
    }

    NoFactory noFactory;
    // The object lives on the stack and its class has no factory, so destroyObject must refuse it
    // instead of freeing it.
    EXPECT_EQ(ec_failed, destroyObject(&noFactory));
    EXPECT_EQ(ec_ok, destroyObject(nullptr));
}

TEST_F(RflxObjects, CreateAndDestroyCountEveryClassOnTheChain) {
    std::vector<unsigned> before = chainCounts();
    RflxObject* object = nullptr;
    ASSERT_EQ(ec_ok, createObject("RflxTD", &object));
    ASSERT_NE(nullptr, object);
    EXPECT_EQ(klass("RflxTD"), object->getClass());
    EXPECT_TRUE(isInstanceOf(object, klass("RflxTB")));
    // The object starts accumOffset bytes before its RflxObject part.
    TD* d = static_cast<TD*>(object);
    EXPECT_EQ(reinterpret_cast<char*>(object) - klass("RflxTD")->accumOffset, reinterpret_cast<char*>(d));
    EXPECT_EQ((partOffset<TD, RflxObject>(*d)), klass("RflxTD")->accumOffset);

    std::vector<unsigned> during = chainCounts();
    // Each class on the chain gains one instance except the last entry, where i + 1 equals the
    // size and the expected increase is 0.
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(before[i] + (i + 1 < before.size() ? 1 : 0), during[i]) << i;  // Rflxable counts nothing
    EXPECT_EQ(ec_ok, destroyObject(object));
    EXPECT_EQ(before, chainCounts());
}

TEST_F(RflxObjects, DynamicObjectByName) {
    _Class* dynamic = klass("RflxDynamicObject");
    unsigned before = getClassInstanceCount(dynamic);
    RflxObject* object = nullptr;
    ASSERT_EQ(ec_ok, createObject("RflxDynamicObject", &object));
    EXPECT_EQ(dynamic, object->getClass());
    EXPECT_EQ(before + 1, getClassInstanceCount(dynamic));
    RflxDynamicObject* start = static_cast<RflxDynamicObject*>(object);
    EXPECT_EQ(static_cast<void*>(start), reinterpret_cast<char*>(object) - dynamic->accumOffset);
    EXPECT_EQ(ec_ok, destroyObject(object));
    EXPECT_EQ(before, getClassInstanceCount(dynamic));
}

TEST_F(RflxObjects, CopyIsBoundToItsOwnClass) {
    TD d;
    // Copying only the TA part of a TD gives a plain TA, so the class binding must come from the
    // new object and not from its source.
    TA copy(static_cast<const TA&>(d));
    EXPECT_EQ(klass("RflxTD"), d.getClass());
    EXPECT_EQ(klass("RflxTA"), copy.getClass());
    TA assigned;
    // Assigns through the base part, where a plain memberwise copy would carry over the class of
    // d.
    static_cast<RflxObject&>(assigned) = d;
    EXPECT_EQ(klass("RflxTA"), assigned.getClass());
}

TEST_F(RflxObjects, KindOfThreeLevelsDown) {
    _Class* a = klass("RflxTA");
    _Class* b = klass("RflxTB");
    _Class* c = klass("RflxTC");
    _Class* d = klass("RflxTD");
    TD object;
    // 99 is a marker that no check expects, so a call that fails to write the offset is noticed.
    size_t offset = 99;
    ASSERT_TRUE(isKindOfEx(d, a, &offset));
    // Each baseOffset is the distance from a class to its direct base, so three steps add up to
    // the distance from TD to TA.
    EXPECT_EQ(d->baseOffset + c->baseOffset + b->baseOffset, offset);
    EXPECT_EQ((partOffset<TD, TA>(object)), offset);
    // Non-zero steps make the sum meaningful; with zeros, ignoring the offsets would pass too.
    EXPECT_NE(0u, d->baseOffset);
    EXPECT_NE(0u, c->baseOffset);

    EXPECT_TRUE(isKindOf(a, a));
    // Derivation is strict while kind-of includes the class itself. The failed call below also
    // sets the offset to 0.
    EXPECT_FALSE(isDerivesFrom(a, a));
    offset = 99;
    EXPECT_FALSE(isDerivesFromEx(a, a, &offset));
    EXPECT_EQ(0u, offset);
    EXPECT_TRUE(isDerivesFromEx(d, b, &offset));
    EXPECT_EQ((partOffset<TD, TB>(object)), offset);
    EXPECT_FALSE(isKindOf(a, d));
    EXPECT_FALSE(isKindOf(d, klass("RflxTHolder")));
    EXPECT_TRUE(isInstanceOfEx(&object, c, &offset));
    EXPECT_EQ((partOffset<TD, TC>(object)), offset);
    EXPECT_TRUE(isKindOf(d, klass("Rflxable")));
}

TEST_F(RflxObjects, DynamicCastUpAndDown) {
    _Class* a = klass("RflxTA");
    _Class* c = klass("RflxTC");
    _Class* d = klass("RflxTD");
    TD object;
    TA* partA = &object;
    TC* partC = &object;
    EXPECT_EQ(static_cast<void*>(partA), dynamicCast(d, &object, a));
    EXPECT_EQ(static_cast<void*>(partA), dynamicCast(c, partC, a));
    // The first argument must name the class of the part the pointer refers to. Going down from
    // the TA part works because the object really is a TD.
    EXPECT_EQ(static_cast<void*>(&object), dynamicCast(a, partA, d));
    EXPECT_EQ(static_cast<const void*>(partC), dynamicCast(a, static_cast<const void*>(partA), c));
    EXPECT_EQ(static_cast<void*>(&object), dynamicCast(d, &object, d));
    // RflxTHolder is also a child of RflxTA, but this object is not one, so sharing a base is not
    // enough.
    EXPECT_EQ(nullptr, dynamicCast(d, &object, klass("RflxTHolder")));
    EXPECT_EQ(nullptr, dynamicCast(d, &object, klass("RflxTInner")));

    // Moves up exactly one level, from TD to its direct base TC.
    EXPECT_EQ(static_cast<void*>(partC), cast2Base(d, &object));
    EXPECT_EQ(static_cast<const void*>(partC), getBaseObject(d, static_cast<const void*>(&object)));
}

TEST_F(RflxObjects, ClassQueries) {
    _Class* a = klass("RflxTA");
    _Class* b = klass("RflxTB");
    EXPECT_STREQ("RflxTA", getClassName(a));
    EXPECT_EQ(klass("RflxObject"), getBaseClass(a));
    EXPECT_EQ(nullptr, getBaseClass(klass("Rflxable")));
    EXPECT_EQ(cf_polymorphic, getClassFlags(b));
    EXPECT_FALSE(isPolymorphic(a));
    // At least two, not exactly two, since further children may be registered. The assertion also
    // guards the two array reads below.
    ASSERT_GE(getChildNum(a), 2u);
    EXPECT_EQ(getChildNum(a), getChildrenNum(a));
    EXPECT_EQ(b, getFirstChildren(a)[0]);
    EXPECT_EQ(klass("RflxTHolder"), getFirstChildren(a)[1]);
    EXPECT_EQ(0u, getChildNum(klass("RflxTD")));
    EXPECT_EQ(nullptr, getFirstChildren(klass("RflxTD")));

    TD object;
    ClassInfo info;
    EXPECT_EQ(ec_ok, getObjectClass(&object, &info));
    EXPECT_STREQ("RflxTD", info.className);
    EXPECT_STREQ("RflxTC", info.baseClassName);
    // Only the class's own properties are counted; those inherited from its bases are not
    // included.
    EXPECT_EQ(1u, info.propCount);
    EXPECT_STREQ("d", info.propDefs[0].name);
}

} // namespace
} // namespace rflxtest
