/*
 * Covers how property definitions are found by name, index and path, and how they lead to a
 * member's address. A PropPos names the declaring class and the distance to its part, while a
 * PropPosEx also holds the object reached along a path such as items[2].x. Adding the object
 * address, the position's offset and the definition's own offset gives the member. The rest checks
 * PropHandle, which keeps its own copy of a position, and the walks that call a function for each
 * property from the derived class upwards.
 */
#include "GEBase/Rflx/RflxTestClasses.h"

#include <string>
#include <utility>

namespace rflxtest {
namespace {

using RflxProp = RflxFixture;

TEST_F(RflxProp, ClassTables) {
    _Class* b = klass("RflxTB");
    unsigned count = 0;
    const PropDef* defs = getClassPropDef(b, &count);
    ASSERT_EQ(2u, count);
    EXPECT_STREQ("shared", defs[0].name);
    // The lookups return pointers into the class's own table, so the same entry has the same
    // address however it is found. The id is the index, and 2, equal to the count, is already
    // outside.
    EXPECT_EQ(&defs[1], getClassPropertyDefById(b, 1));
    EXPECT_EQ(nullptr, getClassPropertyDefById(b, 2));
    EXPECT_EQ(&defs[1], getClassProperty(b, "b"));
    EXPECT_EQ(nullptr, getClassProperty(b, "a"));   // own table only
    EXPECT_EQ(1, getClassPropertyId(b, "b"));
    EXPECT_EQ(-1, getClassPropertyId(b, "nothing"));
    EXPECT_EQ(nullptr, getClassProperty(klass("RflxObject"), "a"));
    EXPECT_EQ(nullptr, getClassPropertyDefById(klass("RflxObject"), 0));
    EXPECT_EQ(nullptr, getClassPropertyDefByPosition(nullptr));
}

TEST_F(RflxProp, DerivedHidesBaseAndViewReachesIt) {
    _Class* a = klass("RflxTA");
    _Class* b = klass("RflxTB");
    _Class* d = klass("RflxTD");
    TD object;

    // Both RflxTA and RflxTB declare "shared". Without a view class the search starts at the class
    // given, so the derived declaration wins with offset 0.
    const PropPos* pos = getClassPropertyPosition(b, "shared");
    ASSERT_NE(nullptr, pos);
    EXPECT_EQ(b, pos->klass);
    EXPECT_EQ(0u, pos->offset);

    // The view class makes the search start at RflxTA, but the offset is still measured from the
    // RflxTB part.
    pos = getClassPropertyPosition(b, "shared", a);
    ASSERT_NE(nullptr, pos);
    EXPECT_EQ(a, pos->klass);
    EXPECT_EQ(b->baseOffset, pos->offset);
    EXPECT_NE(0u, pos->offset);

    // From the most-derived class: offset is the distance to the declaring part.
    PropPos copy;
    const PropDef* def = getObjectPropertyDef(&object, "shared", &copy);
    ASSERT_NE(nullptr, def);
    EXPECT_EQ(b, copy.klass);
    EXPECT_EQ((partOffset<TD, TB>(object)), copy.offset);
    // Object start, distance to the declaring part and offset within that part add up to the
    // member's address; leaving out either offset would point elsewhere.
    EXPECT_EQ(&static_cast<TB&>(object).shared,
              reinterpret_cast<int*>(reinterpret_cast<char*>(&object) + copy.offset + def->offset));

    pos = getObjectPropertyPosition(&object, "shared", a);
    ASSERT_NE(nullptr, pos);
    EXPECT_EQ((partOffset<TD, TA>(object)), pos->offset);
    // A view class reaches its own bases; one off the chain finds nothing.
    EXPECT_NE(nullptr, getClassPropertyPosition(d, "a", b));
    EXPECT_EQ(nullptr, getClassPropertyPosition(d, "a", klass("RflxTHolder")));
    // The final false keeps the search from going on to the bases, and "a" is declared further up,
    // in RflxTA.
    EXPECT_EQ(nullptr, getClassPropertyPosition(d, "a", nullptr, false));
    EXPECT_EQ(nullptr, getClassPropertyPosition(d, "nothing"));
}

class RflxPath : public RflxFixture {
protected:
    // The pointers lead to members of this same fixture, so the tests can compare addresses, and
    // nothing has to be freed.
    void SetUp() override {
        holder.items[2].x = 42;
        holder.innerPtr = &holder.items[1];
        holder.objPtr = &target;
        holder.numbers = {1, 2, 3};
    }

    // The address a position names.
    static int* address(const PropPosEx* pos) {
        // The element index is not added. That suits paths ending in a member, where the
        // position's object is already the chosen element.
        const PropDef* def = getClassPropertyDefByPosition(pos);
        return reinterpret_cast<int*>(static_cast<char*>(pos->object) + pos->offset + def->offset);
    }

    THolder holder;
    TD target;
};

TEST_F(RflxPath, ResolvesNestedMembers) {
    _Class* h = klass("RflxTHolder");
    struct Case {
        const char* path;
        const void* expected;   // the member the position leads to
    };
    const Case cases[] = {
        {"inner.y", &holder.inner.y},
        {"items[2].x", &holder.items[2].x},
        {" items [ 2 ] .\tx\n", &holder.items[2].x},
        {"innerPtr.x", &holder.innerPtr->x},
        {"objPtr.d", &target.d},               // the object's own class
        {"objPtr.a", &static_cast<TA&>(target).a},
        {"objPtr.shared", &static_cast<TB&>(target).shared},
        {"plain", &holder.a},
        {"a", &holder.a},
    };
    for (const Case& c : cases) {
        const PropPosEx* pos = getClassPropertyPositionEx(h, &holder, c.path);
        // Stops the test on null, because the next line reads through the position.
        ASSERT_NE(nullptr, pos) << c.path;
        EXPECT_EQ(c.expected, static_cast<const void*>(address(pos))) << c.path;
    }

    const PropPosEx* pos = getClassPropertyPositionEx(h, &holder, "items[2]");
    ASSERT_NE(nullptr, pos);
    // When a path ends in an index, the position stays on the containing object and carries the
    // index. When it goes on to a member, as in items[1].y below, the object becomes the element
    // and the index returns to 0.
    EXPECT_EQ(2u, pos->elementIndex);
    EXPECT_EQ(static_cast<void*>(&holder), pos->object);
    // numbers holds three entries, yet index 7 gives a position: the length of a list is not
    // checked here, unlike the bound of a fixed array. Whoever uses the position must compare the
    // index with the size.
    pos = getClassPropertyPositionEx(h, &holder, "numbers[7]");
    ASSERT_NE(nullptr, pos);
    EXPECT_EQ(7u, pos->elementIndex);
    pos = getClassPropertyPositionEx(h, &holder, "items[1].y");
    ASSERT_NE(nullptr, pos);
    EXPECT_EQ(klass("RflxTInner"), pos->klass);
    EXPECT_EQ(static_cast<void*>(&holder.items[1]), pos->object);
    EXPECT_EQ(0u, pos->elementIndex);
}

TEST_F(RflxPath, BadPathsGiveNull) {
    _Class* h = klass("RflxTHolder");
    const char* paths[] = {
        "nullObj.a",      // null pointer on the way
        "items[3].x",     // outside the fixed array
        "items[-1].x",
        "numbers[-2]",
        "inner.nothing",
        "nothing.x",
        "plain.x",        // a member without properties
        "[2].x",
        "...",
    };
    for (const char* path : paths)
        EXPECT_EQ(nullptr, getClassPropertyPositionEx(h, &holder, path)) << path;

    // 255 characters are the most a path may have.
    std::string padded = "inner.x" + std::string(248, ' ');
    EXPECT_NE(nullptr, getClassPropertyPositionEx(h, &holder, padded.c_str()));
    padded += ' ';
    EXPECT_EQ(nullptr, getClassPropertyPositionEx(h, &holder, padded.c_str()));
}

TEST_F(RflxPath, ClassPathsAreTakenLiterally) {
    _Class* h = klass("RflxTHolder");
    _Class* inner = klass("RflxTInner");
    // Equal pointers show that a class path ends in the member class's own table, whether the
    // member is embedded or reached through a pointer.
    EXPECT_EQ(getClassProperty(inner, "x"), getClassPropertyEx(h, "inner.x"));
    EXPECT_EQ(getClassProperty(inner, "y"), getClassPropertyEx(h, "innerPtr.y"));
    EXPECT_EQ(getClassProperty(klass("RflxTA"), "a"), getClassPropertyEx(h, "objPtr.a"));
    EXPECT_EQ(getClassProperty(h, "plain"), getClassPropertyEx(h, "plain"));
    // Without an object the static class is searched, and blanks and indexes
    // are part of the names.
    EXPECT_EQ(nullptr, getClassPropertyEx(h, "objPtr.d"));
    EXPECT_EQ(nullptr, getClassPropertyEx(h, " inner . x"));
    EXPECT_EQ(nullptr, getClassPropertyEx(h, "items[1].x"));
    EXPECT_EQ(nullptr, getClassPropertyEx(h, "plain.x"));
    // Empty names, as a file or a script may give them, find nothing.
    EXPECT_EQ(nullptr, getClassPropertyEx(h, ""));
    EXPECT_EQ(nullptr, getClassProperty(h, ""));
    EXPECT_EQ(nullptr, getClassPropertyPositionEx(h, h, ""));
}

TEST_F(RflxProp, PropHandleCopies) {
    PropHandle empty;
    // The cast picks the PropPos constructor, as a bare null would not say which one is meant.
    PropHandle fromNull(static_cast<const PropPos*>(nullptr));
    PropHandle copyOfEmpty(empty);
    EXPECT_TRUE(empty.empty());
    EXPECT_TRUE(fromNull.empty());
    EXPECT_TRUE(copyOfEmpty.empty());

    PropPosEx ex = {};
    ex.klass = klass("RflxTB");
    ex.index = 1;
    ex.offset = 8;
    ex.elementIndex = 3;
    // Any recognisable address will do, since the handle only stores it.
    ex.object = &ex;
    // Seen as a PropPos, the position has no object to hand over, so the handle holds null there
    // but keeps the element index. Passing the PropPosEx itself, as below, keeps the object too.
    PropHandle fromPos(static_cast<const PropPos*>(&ex));
    ASSERT_FALSE(fromPos.empty());
    EXPECT_EQ(nullptr, fromPos.get()->object);
    EXPECT_EQ(3u, fromPos.get()->elementIndex);

    PropHandle full(&ex);
    PropHandle copy(full);
    // Each handle has storage of its own, which is why clearing copy further down leaves
    // copyOfEmpty filled.
    EXPECT_NE(full.get(), copy.get());
    EXPECT_EQ(static_cast<void*>(&ex), copy.get()->object);
    EXPECT_EQ(8u, copy.get()->offset);

    fromPos = full;
    EXPECT_EQ(static_cast<void*>(&ex), fromPos.get()->object);
    PropHandle& self = fromPos;
    // Assigning a handle to itself must not release the position before it is copied.
    fromPos = self;
    EXPECT_EQ(1u, fromPos.get()->index);
    fromPos = empty;
    EXPECT_TRUE(fromPos.empty());
    copyOfEmpty = copy;
    EXPECT_FALSE(copyOfEmpty.empty());
    copy.clear();
    // Clearing a handle that is already empty must do nothing.
    copy.clear();
    EXPECT_TRUE(copy.empty());
    EXPECT_FALSE(copyOfEmpty.empty());
}

typedef std::vector<std::pair<std::string, void*>> Visits;

// The walks pass their last argument through as user, which must therefore be a Visits. part is
// the address of the declaring class's part, not of the member.
void record(const PropDef* def, void* part, void* user) {
    static_cast<Visits*>(user)->emplace_back(def->name, part);
}

// Answers true for whichever class it is asked about, yet the walk below drops only the object's
// own properties.
bool skipOwn(_Class*) {
    return true;
}

TEST_F(RflxProp, WalksVisitDerivedFirst) {
    TD object;
    Visits seen;
    ASSERT_EQ(ec_ok, forObjectEachProperty(&object, record, &seen));
    void* d = &object;
    void* c = static_cast<TC*>(&object);
    void* b = static_cast<TB*>(&object);
    void* a = static_cast<TA*>(&object);
    // Derived classes come first, and "shared" appears twice: a hidden base property is still
    // visited, with the address of its own part.
    const Visits all = {
        {"d", d}, {"c", c}, {"shared", b}, {"b", b}, {"a", a}, {"shared", a}};
    EXPECT_EQ(all, seen);

    seen.clear();
    // The pointer must refer to the part of the class given. Starting at RflxTB leaves out the
    // entries of RflxTD and RflxTC, the first two of the full list.
    ASSERT_EQ(ec_ok, forBaseEachProperty(klass("RflxTB"), b, record, &seen));
    EXPECT_EQ(Visits(all.begin() + 2, all.end()), seen);

    seen.clear();
    ASSERT_EQ(ec_ok, forObjectEachPropertyEx(&object, skipOwn, record, &seen));
    EXPECT_EQ(Visits(all.begin() + 1, all.end()), seen);
    seen.clear();
    // A null filter skips nothing, whereas a null callback below is an error.
    ASSERT_EQ(ec_ok, forObjectEachPropertyEx(&object, nullptr, record, &seen));
    EXPECT_EQ(all, seen);

    EXPECT_EQ(ec_failed, forObjectEachProperty(&object, nullptr, nullptr));
    EXPECT_EQ(ec_failed, forBaseEachProperty(nullptr, b, record, &seen));
    EXPECT_EQ(ec_failed, forBaseEachProperty(klass("RflxTB"), nullptr, record, &seen));
    EXPECT_EQ(ec_failed, _forObjectEachProperty(b, klass("RflxTB"), nullptr, nullptr));
}

} // namespace
} // namespace rflxtest
