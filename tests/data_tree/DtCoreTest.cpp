/*
 * Exercises the data tree library through its C functions: typed values, conversion, comparison,
 * edits of objects and arrays, cloning, iteration and memory helpers. The tests build heap values
 * with typed, str and parse, hand them to a tree or container, and check status codes, positions
 * and the text that format gives. Ownership runs through all of it: a successful add or insert
 * empties the caller's value, a successful update leaves its bytes in place, and a refused edit
 * leaves it with the caller.
 */
#include "DtTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using namespace dttest;

namespace {

// No caller can go on without the memory it asked for: the library stops
// with a message in every build. (Under AddressSanitizer its allocator
// stops the process first, so the Release build checks this.)
TEST(DtCoreDeathTest, OutOfMemoryStopsWithAMessage)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator stops a failed allocation itself";
#else
    // 2^62 bytes is more than a 64-bit process can get, so the request fails whatever memory the
    // machine has. The shift needs a 64-bit size_t.
    const size_t huge = size_t(1) << 62;
    EXPECT_DEATH(dt_malloc(huge), "fatal: data tree out of memory");
    // The death test makes its failing call in a child process, so this block is still valid in
    // the parent and has to be freed there.
    void* block = dt_malloc(16);
    EXPECT_DEATH(dt_realloc(&block, huge), "fatal: data tree out of memory");
    dt_free(&block);
#endif
}

TEST(DtCore, TreeHandleIsItsRootAndVersions)
{
    Tree tree;
    // Handle and root value share one address, so a root placed further inside the tree record
    // would fail here.
    EXPECT_EQ(static_cast<void*>(tree.t), static_cast<void*>(tree.root()));
    EXPECT_EQ(DT_NULL, dt_value_type(tree.root()));
    ASSERT_EQ(0, dt_load_datatree_string(tree, "[1]"));
    // An array root gives no object, so callers must check the result for null before they edit
    // members.
    EXPECT_EQ(nullptr, dt_root_as_object(tree));
    // Loading again without an unload in between is allowed and replaces the old root.
    ASSERT_EQ(0, dt_load_datatree_string(tree, "{}"));
    EXPECT_NE(nullptr, dt_root_as_object(tree));
    int a = 1, b = 2;
    // Setting user data returns the pointer it replaces: null the first time, then &a, while &b
    // stays stored.
    EXPECT_EQ(nullptr, dt_set_datatree_userdata(tree, &a));
    EXPECT_EQ(&a, dt_set_datatree_userdata(tree, &b));
    EXPECT_EQ(&b, dt_get_datatree_userdata(tree));
    EXPECT_EQ(65573u, dt_ver());
    EXPECT_EQ(0x01000001u, dt_bver());
    EXPECT_EQ(-1, dt_allocated());
    // Messages are compared letter for letter, so a change of wording in the library has to be
    // made here too.
    EXPECT_STREQ("No error", dt_status_message(DT_OK));
    EXPECT_STREQ("Redundance unparsed charactor(s) left", dt_status_message(DT_UNPARSED_LEFT));
    EXPECT_STREQ("Can not write readonly value", dt_status_message(DT_READONLY));
    // The table is indexed by the status code itself, so its entries must stay in the order of the
    // codes.
    EXPECT_STREQ("Too many commas", _DT_STATUS_MSG[DT_TOO_MANY_COMMAS]);
}

TEST(DtCore, ValuesFromTypeCodes)
{
    Value i = typed(DT_INT, -1);
    EXPECT_EQ(DT_INT, dt_value_type(i.get()));
    EXPECT_EQ(-1, *static_cast<int32_t*>(dt_value_data(i.get())));
    EXPECT_EQ(4, dt_value_data_length(i.get()));
    Value d = typed(DT_DOUBLE, 2.5);
    EXPECT_EQ(2.5, *static_cast<double*>(dt_value_data(d.get())));
    EXPECT_EQ(8, dt_value_data_length(d.get()));
    // 0x1FF is cut to its low byte, 255. Stored as a whole int it would leave a 1 in the second
    // payload byte, which the memcmp below would catch.
    Value b = typed(DT_BYTE, 0x1FF);
    EXPECT_EQ(255, *static_cast<uint8_t*>(dt_value_data(b.get())));
    EXPECT_EQ(0, memcmp(b->data.raw + 1, "\0\0\0\0\0\0\0", 7)) << "the rest of the payload stays zero";
    Value s = str("hello");
    EXPECT_STREQ("hello", static_cast<char*>(dt_value_data(s.get())));
    // The length leaves out the terminating zero, though the data can be read as a C string.
    EXPECT_EQ(5, dt_value_data_length(s.get()));
    Value n = typed(DT_NULL, 0);
    // A null value has no payload at all, so the data pointer must not be read before the type is
    // known.
    EXPECT_EQ(nullptr, dt_value_data(n.get()));
    EXPECT_EQ(0, dt_value_data_length(n.get()));
}

TEST(DtCore, Conversions)
{
    struct Case {
        dt_type_t from;
        int datum;
        dt_type_t to;
        dt_status_t status;
        long long expected; // the written integer, read at the target's width
    };
    // The types decide, not the number: INT 5 to SHORT is refused although 5 would fit. Pairs of
    // equal width keep their bits, so INT -1 becomes 4294967295 as UINT, and UINT -1 becomes -1 as
    // LONG. The expected 0 in refused rows is not read.
    const Case cases[] = {
        {DT_BYTE, 200, DT_SHORT, DT_OK, 200},       {DT_SHORT, -1, DT_INT, DT_OK, -1},
        {DT_USHORT, 65535, DT_INT, DT_OK, 65535},   {DT_INT, 5, DT_SHORT, DT_TYPE_MISMATCH, 0},
        {DT_INT, -1, DT_UINT, DT_OK, 0xFFFFFFFFll}, {DT_UINT, -1, DT_LONG, DT_OK, -1},
        {DT_BYTE, 7, DT_UBYTE, DT_OK, 7},           {DT_BOOL, 1, DT_INT, DT_TYPE_MISMATCH, 0},
        {DT_SHORT, -2, DT_USHORT, DT_OK, 65534},
    };
    for (const Case& c : cases) {
        Value v = typed(c.from, c.datum);
        // The filler shows whether a refused conversion wrote to the first byte. Eight bytes leave
        // room for the widest target.
        unsigned char out[8] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
        EXPECT_EQ(c.status, dt_value_data_as(out, v.get(), c.to)) << c.from << "->" << c.to;
        if (c.status != DT_OK) {
            EXPECT_EQ(0xAA, out[0]) << "nothing written";
            continue;
        }
        long long got = 0;
        // Only the target's own bytes are read, since the rest still hold the filler: BYTE 200 to
        // SHORT leaves C8 00 AA AA, which is 200 only when read as 16 bits. LONG is read as 32
        // bits, like INT.
        switch (c.to) {
        case DT_UBYTE: got = *reinterpret_cast<uint8_t*>(out); break;
        case DT_SHORT: got = *reinterpret_cast<int16_t*>(out); break;
        case DT_USHORT: got = *reinterpret_cast<uint16_t*>(out); break;
        case DT_INT:
        case DT_LONG: got = *reinterpret_cast<int32_t*>(out); break;
        // UINT ends up here. The unsigned read keeps 0xFFFFFFFF at 4294967295, where a signed one
        // would widen it to -1.
        default: got = *reinterpret_cast<uint32_t*>(out); break;
        }
        EXPECT_EQ(c.expected, got) << c.from << "->" << c.to;
    }
    Value single = typed(DT_SINGLE, 1.25);
    Value dbl = typed(DT_DOUBLE, 1.25);
    Value uint = typed(DT_UINT, -1);
    double d = 0;
    float f = 0;
    EXPECT_EQ(DT_OK, dt_value_data_as(&d, single.get(), DT_DOUBLE));
    EXPECT_EQ(1.25, d);
    // 1.25 fits a float exactly, yet the narrowing is refused: again the types alone decide.
    EXPECT_EQ(DT_TYPE_MISMATCH, dt_value_data_as(&f, dbl.get(), DT_SINGLE));
    // The unsigned source must be widened as unsigned; going through a signed int would give -1.0.
    EXPECT_EQ(DT_OK, dt_value_data_as(&d, uint.get(), DT_DOUBLE));
    EXPECT_EQ(4294967295.0, d);
    Value s = str("x");
    // For a string the result is a pointer to its characters, so the destination is a char* and
    // not a buffer. The test does not free it.
    char* chars = nullptr;
    EXPECT_EQ(DT_OK, dt_value_data_as(&chars, s.get(), DT_STRING));
    EXPECT_STREQ("x", chars);
    EXPECT_EQ(DT_TYPE_MISMATCH, dt_value_data_as(&d, s.get(), DT_DOUBLE));
}

TEST(DtCore, Comparison)
{
    // Different types order by type code, whatever the numbers.
    EXPECT_LT(dt_value_compare(typed(DT_BYTE, 9).get(), typed(DT_INT, 1).get(), DT_FALSE), 0);
    // Equal numbers of different types are unequal even in the loose comparison, so a look-up
    // needs a key of the stored type. The temporary values live until the end of the whole
    // statement, which keeps their pointers valid during the call.
    EXPECT_NE(0, dt_value_compare(typed(DT_BYTE, 1).get(), typed(DT_INT, 1).get(), DT_FALSE));
    // Strict compares payload bytes (little-endian), loose compares numbers.
    Value big = typed(DT_USHORT, 256), small = typed(DT_USHORT, 1);
    // In memory 256 is 00 01 and 1 is 01 00, so the first byte makes 256 the smaller one. The
    // strict order of integers is therefore not their numeric order.
    EXPECT_EQ(-1, dt_value_compare(big.get(), small.get(), DT_TRUE));
    EXPECT_EQ(1, dt_value_compare(big.get(), small.get(), DT_FALSE));
    // Every nonzero bool counts as the same true.
    EXPECT_EQ(0, dt_value_compare(typed(DT_BOOL, 5).get(), typed(DT_BOOL, 1).get(), DT_FALSE));
    EXPECT_EQ(1, dt_value_compare(typed(DT_BOOL, 1).get(), typed(DT_BOOL, 0).get(), DT_FALSE));
    EXPECT_EQ(-1, dt_value_compare(str("abc").get(), str("abd").get(), DT_TRUE));
    EXPECT_EQ(0, dt_value_compare(parse("{a:[1,2]}").get(), parse("{a:[1,2]}").get(), DT_TRUE));
    // When one array is the beginning of the other, the longer one is greater; otherwise the first
    // differing element decides, as in the next check.
    EXPECT_EQ(1, dt_value_compare(parse("{a:[1,2]}").get(), parse("{a:[1]}").get(), DT_TRUE));
    EXPECT_EQ(-1, dt_value_compare(parse("[1,2]").get(), parse("[1,3]").get(), DT_TRUE));
    // Singles keep their numeric order in the strict comparison too. Their bytes, 00 00 80 3F for
    // 1.0 and 00 00 00 40 for 2.0, would give 1 at the third byte.
    EXPECT_EQ(-1, dt_value_compare(typed(DT_SINGLE, 1.0).get(), typed(DT_SINGLE, 2.0).get(), DT_TRUE));
}

TEST(DtCore, ObjectEditing)
{
    Tree tree;
    ASSERT_EQ(0, dt_load_datatree_string(tree, "{}"));
    dt_object_d* o = dt_root_as_object(tree);

    Value k1 = str("a"), v1 = typed(DT_BYTE, 1);
    // 99 can't be a real position here, so the check proves that the call wrote one.
    size_t at = 99;
    ASSERT_EQ(DT_OK, dt_add_object_member(tree, o, k1.get(), v1.get(), &at));
    EXPECT_EQ(0u, at);
    EXPECT_EQ(DT_NULL, dt_value_type(k1.get())) << "the key was moved in";
    EXPECT_EQ(DT_NULL, dt_value_type(v1.get())) << "the value was moved in";

    // An equal key is refused, but the would-be position is reported.
    Value dup = str("a"), dupv = typed(DT_BYTE, 2);
    at = 99;
    EXPECT_EQ(DT_KEY_EXISTS, dt_add_object_member(tree, o, dup.get(), dupv.get(), &at));
    EXPECT_EQ(1u, at);
    // After a refusal the caller still owns key and value, and their Value wrappers release them.
    EXPECT_EQ(DT_STRING, dt_value_type(dup.get()));

    // Keys of different numeric types never collide.
    Value kb = typed(DT_BYTE, 1), ki = typed(DT_INT, 1), x = str("b1"), y = str("i1");
    EXPECT_EQ(DT_OK, dt_add_object_member(tree, o, kb.get(), x.get(), nullptr));
    EXPECT_EQ(DT_OK, dt_add_object_member(tree, o, ki.get(), y.get(), nullptr));

    // Inserting in the middle renumbers the members after it.
    Value km = str("mid"), vm = typed(DT_SHORT, -5);
    EXPECT_EQ(DT_OK, dt_insert_object_member(tree, o, 1, km.get(), vm.get()));
    EXPECT_EQ("{a:1,mid:-5,1:b1,1:i1}", format(tree.root()));
    dt_value_d* found = nullptr;
    size_t pos = 0;
    Value probe = typed(DT_INT, 1);
    // INT 1 must skip the equal number under the BYTE key at position 2. The found pointer refers
    // to the value inside the tree and is not the caller's to free.
    dt_find_object_member_by_key(tree, o, probe.get(), &found, &pos);
    EXPECT_EQ(3u, pos);
    EXPECT_STREQ("i1", static_cast<char*>(dt_value_data(found)));
    Value missing = str("zzz");
    // A miss is reported in both outputs: found is reset to null and the position becomes the
    // largest size_t.
    dt_find_object_member_by_key(tree, o, missing.get(), &found, &pos);
    EXPECT_EQ(nullptr, found);
    EXPECT_EQ(static_cast<size_t>(-1), pos);

    Value bad = str("q"), badv = typed(DT_NULL, 0);
    // With four members, 4 is the last index that an insert takes, meaning append; 9 lies beyond
    // it.
    EXPECT_EQ(DT_INDEX_OUT_OF_RANGE, dt_insert_object_member(tree, o, 9, bad.get(), badv.get()));

    // Update keeps the key and takes the value's bytes.
    Value nv = str("new");
    Value kmid = str("mid");
    EXPECT_EQ(DT_OK, dt_update_object_member_by_key(tree, o, kmid.get(), nv.get()));
    EXPECT_EQ(DT_STRING, dt_value_type(nv.get())) << "the caller's value still holds the bytes";
    // Without this the tree and nv would both release the same storage. It is needed after every
    // successful update, whereas an add empties the caller's value itself.
    memset(nv.get(), 0, sizeof(dt_value_d)); // its storage belongs to the tree now
    EXPECT_EQ(DT_KEY_NOT_FOUND, dt_update_object_member_by_key(tree, o, missing.get(), nv.get()));

    // Remove by key hands back the member's own key and value.
    Value rk = str("a"), rv = typed(DT_NULL, 0);
    // rk is input and output at once: it is the key to search for, then receives the key that was
    // stored.
    EXPECT_EQ(DT_OK, dt_remove_object_member_by_key(tree, o, rk.get(), rv.get()));
    EXPECT_EQ(1, *static_cast<uint8_t*>(dt_value_data(rv.get())));
    EXPECT_EQ("{mid:new,1:b1,1:i1}", format(tree.root()));
    dt_value_d *key = nullptr, *val = nullptr;
    dt_object_member_at(tree, o, 0, &key, &val);
    EXPECT_STREQ("mid", static_cast<char*>(dt_value_data(key)));
    dt_find_object_member_by_key(tree, o, probe.get(), nullptr, &pos);
    EXPECT_EQ(2u, pos) << "positions renumbered after the removal";
    // Three members are left, so index 3 is one past the end. The call clears key, which still
    // pointed at "mid", instead of leaving it as it was.
    dt_object_member_at(tree, o, 3, &key, &val);
    EXPECT_EQ(nullptr, key);

    // This removes mid:new, and the next line the INT key, so that only the BYTE key 1 remains.
    EXPECT_EQ(DT_OK, dt_delete_object_member_at(tree, o, 0));
    EXPECT_EQ(DT_OK, dt_delete_object_member_by_key(tree, o, probe.get()));
    EXPECT_EQ(DT_KEY_NOT_FOUND, dt_delete_object_member_by_key(tree, o, probe.get()));
    EXPECT_EQ("{1:b1}", format(tree.root()));
    EXPECT_EQ(DT_OK, dt_clear_object_member(tree, o));
    size_t count = 9;
    dt_object_member_count(tree, o, &count);
    EXPECT_EQ(0u, count);
}

TEST(DtCore, DuplicateKeysFromTextStayConsistentWhenRemoved)
{
    Tree tree;
    // Text may repeat a key and each member is kept, unlike dt_add_object_member, which refuses
    // the second.
    ASSERT_EQ(0, dt_load_datatree_string(tree, "{a:1, a:2, b:3, a:4}"));
    dt_object_d* o = dt_root_as_object(tree);
    // Removing each member removes its own index entry, not an equal one's.
    Value ka = str("a");
    // Delete a:1, a:2, then a:4 (at 1 after b:3); a stale entry would point
    // at a freed member, which the sanitizer reports when it is read.
    for (size_t at : {0, 0, 1}) {
        dt_value_d* found = nullptr;
        dt_find_object_member_by_key(tree, o, ka.get(), &found, nullptr);
        ASSERT_NE(nullptr, found);
        // 3 is the value of b; a look-up of a may give 1, 2 or 4, depending on what is left.
        EXPECT_NE(3, found->data.u8);
        EXPECT_EQ(DT_OK, dt_delete_object_member_at(tree, o, at));
    }
    EXPECT_EQ("{b:3}", format(tree.root()));
    dt_value_d* found = nullptr;
    dt_find_object_member_by_key(tree, o, ka.get(), &found, nullptr);
    EXPECT_EQ(nullptr, found);
}

// The key index is a hash table of positions: under random adds, inserts in
// the middle and removals, with keys of every kind (equal numbers of one
// type, 0.0 and -0.0, containers), every look-up finds what a walk through
// the members finds.
TEST(DtCore, FindByKeyMatchesAWalkUnderRandomEdits)
{
    Tree tree;
    ASSERT_EQ(0, dt_load_datatree_string(tree, "{a:1, b:2, a:3}"));
    dt_object_d* o = dt_root_as_object(tree);
    // The fixed seed makes each run the same, so the round number printed on a failure is enough
    // to reproduce it.
    std::mt19937 random(7);
    // The remainder by 8 picks the kind of key and other remainders of the same number pick its
    // value: 1001 gives kind 1 and INT 1. The small ranges make keys repeat often, so that
    // refusals and hits occur as well as misses.
    auto make_key = [&](int pick) -> Value {
        switch (pick % 8) {
        case 0: return str(("k" + std::to_string(pick % 300)).c_str());
        case 1: return typed(DT_INT, pick % 50);
        case 2: return typed(DT_DOUBLE, (pick % 3 == 0 ? -0.0 : 0.5 * (pick % 20)));
        case 3: return typed(DT_BOOL, pick & 16);
        case 4: return typed(DT_NULL, 0);
        case 5: return parse(("[" + std::to_string(pick % 4) + "]").c_str());
        case 6: return typed(DT_UBYTE, pick % 40);
        default: return str("");
        }
    };
    // The reference answer: a linear search for the first strictly equal key, made without the key
    // look-up under test.
    auto walk = [&](const dt_value_d* key) -> size_t {
        size_t count = 0;
        dt_object_member_count(tree, o, &count);
        for (size_t i = 0; i < count; ++i) {
            dt_value_d* k = nullptr;
            dt_object_member_at(tree, o, i, &k, nullptr);
            if (dt_value_compare(k, key, DT_TRUE) == 0)
                return i;
        }
        return static_cast<size_t>(-1);
    };
    for (int round = 0; round < 3000; ++round) {
        const int pick = static_cast<int>(random() % 100000);
        Value key = make_key(pick);
        size_t count = 0;
        dt_object_member_count(tree, o, &count);
        // Position and count are taken before the edit below and decide what that edit must
        // return.
        const size_t expected = walk(key.get());
        size_t at = 0;
        dt_value_d* found = nullptr;
        dt_find_object_member_by_key(tree, o, key.get(), &found, &at);
        // Of the duplicates the text gave, any one may be found.
        if (expected == static_cast<size_t>(-1)) {
            EXPECT_EQ(nullptr, found) << round;
            EXPECT_EQ(static_cast<size_t>(-1), at) << round;
        } else {
            ASSERT_NE(static_cast<size_t>(-1), at) << round;
            dt_value_d* k = nullptr;
            dt_value_d* v = nullptr;
            // The look-up may land on another duplicate than the walk did, so the positions are
            // not compared. What must hold is that the key at the reported position is equal and
            // that the value found is the one of that same member.
            dt_object_member_at(tree, o, at, &k, &v);
            EXPECT_EQ(0, dt_value_compare(k, key.get(), DT_TRUE)) << round;
            EXPECT_EQ(v, found) << round;
        }
        // Half of the rounds insert, a quarter delete by key and a quarter delete by position, so
        // the object grows and shrinks by turns.
        switch (random() % 4) {
        case 0:
        case 1: {
            Value v = typed(DT_INT, round);
            // About a third of the inserts go to a random place from 0 to count, which forces
            // later positions to be renumbered; the others append.
            const size_t where = random() % 3 == 0 ? random() % (count + 1) : count;
            EXPECT_EQ(expected == static_cast<size_t>(-1) ? DT_OK : DT_KEY_EXISTS,
                      dt_insert_object_member(tree, o, where, key.get(), v.get()))
                << round;
            break;
        }
        case 2:
            if (expected != static_cast<size_t>(-1)) {
                EXPECT_EQ(DT_OK, dt_delete_object_member_by_key(tree, o, key.get())) << round;
            }
            break;
        default:
            // An empty object has no position to delete, and the remainder by zero would be
            // undefined.
            if (count) {
                EXPECT_EQ(DT_OK, dt_delete_object_member_at(tree, o, random() % count)) << round;
            }
            break;
        }
    }
}

// Removing a member into its own key slot (as dt_object_member_at gives it)
// cannot hand the key back there, since the members after it move up: the
// key is dropped and the other members stay whole.
TEST(DtCore, RemovingIntoTheMembersOwnKeySlotDropsTheKey)
{
    Tree tree;
    ASSERT_EQ(0, dt_load_datatree_string(tree, "{first:[1], second:two, third:3}"));
    dt_object_d* o = dt_root_as_object(tree);
    dt_value_d* own = nullptr;
    dt_object_member_at(tree, o, 0, &own, nullptr);
    Value out = typed(DT_NULL, 0);
    // own is both the key to search for and the place for the removed key. Afterwards that address
    // holds the key "second", which belongs to the tree, so own must not be destroyed as if it had
    // been taken out.
    EXPECT_EQ(DT_OK, dt_remove_object_member_by_key(tree, o, own, out.get()));
    EXPECT_EQ("[1]", format(out.get()));
    EXPECT_EQ("{second:two,third:3}", format(tree.root()));
    Value probe = str("third");
    size_t at = 0;
    dt_find_object_member_by_key(tree, o, probe.get(), nullptr, &at);
    // third moved from position 2 to 1, and the index has to follow even on this special path.
    EXPECT_EQ(1u, at);
}

TEST(DtCore, ArrayEditing)
{
    Tree tree;
    ASSERT_EQ(0, dt_load_datatree_string(tree, "[]"));
    dt_array_d* a = arr(tree.root());
    Value v0 = typed(DT_BYTE, 0), v2 = typed(DT_BYTE, 2), v1 = typed(DT_BYTE, 1);
    size_t at = 9;
    EXPECT_EQ(DT_OK, dt_add_array_elem(tree, a, v0.get(), &at));
    EXPECT_EQ(0u, at);
    EXPECT_EQ(DT_NULL, dt_value_type(v0.get()));
    EXPECT_EQ(DT_OK, dt_add_array_elem(tree, a, v2.get(), nullptr));
    // The array is [0,2] at this point, so index 1 puts the new element between the two.
    EXPECT_EQ(DT_OK, dt_insert_array_elem(tree, a, 1, v1.get()));
    Value extra = typed(DT_BYTE, 9);
    // Three elements allow an insert at 0 to 3, where 3 appends. Reading and removing stop at 2.
    EXPECT_EQ(DT_INDEX_OUT_OF_RANGE, dt_insert_array_elem(tree, a, 4, extra.get()));
    EXPECT_EQ("[0,1,2]", format(tree.root()));
    dt_value_d* e = nullptr;
    // One past the end gives a null element, not a status, so callers have to test the pointer.
    dt_array_elem_at(tree, a, 3, &e);
    EXPECT_EQ(nullptr, e);
    Value out = typed(DT_NULL, 0);
    EXPECT_EQ(DT_OK, dt_remove_array_elem_at(tree, a, 0, out.get()));
    EXPECT_EQ(0, *static_cast<uint8_t*>(dt_value_data(out.get())));
    EXPECT_EQ(DT_INDEX_OUT_OF_RANGE, dt_remove_array_elem_at(tree, a, 2, out.get()));
    // As with object members, the update takes over the bytes without emptying the caller's value,
    // which is why extra is zeroed next.
    EXPECT_EQ(DT_OK, dt_udpate_array_elem_at(tree, a, 1, extra.get()));
    memset(extra.get(), 0, sizeof(dt_value_d));
    EXPECT_EQ("[1,9]", format(tree.root()));
    // Index 0 serves twice because the second element moves up after the first removal.
    EXPECT_EQ(DT_OK, dt_delete_array_elem_at(tree, a, 0));
    EXPECT_EQ(DT_OK, dt_delete_array_elem_at(tree, a, 0));
    size_t count = 9;
    dt_array_elem_count(tree, a, &count);
    EXPECT_EQ(0u, count);
    EXPECT_EQ(nullptr, a->elems) << "an emptied array holds no storage";
}

TEST(DtCore, ReadOnlyKeysRefuseEditsUntilRemoved)
{
    Tree tree;
    ASSERT_EQ(0, dt_load_datatree_string(tree, "{[1,2]:x, {k:v}:y, z:[3]}"));
    dt_object_d* o = dt_root_as_object(tree);
    dt_value_d* key = nullptr;
    dt_object_member_at(tree, o, 0, &key, nullptr);
    Value v = typed(DT_BYTE, 3);
    // Keys are marked read-only at load, as a key changed in place would no longer agree with the
    // index that finds it by its content.
    EXPECT_EQ(DT_READONLY, dt_add_array_elem(tree, arr(key), v.get(), nullptr));
    EXPECT_EQ(DT_READONLY, dt_clear_array_elem(tree, arr(key)));
    // v serves as the output here. The refusal must leave it alone, because it is checked below
    // and added to the removed key at the end.
    EXPECT_EQ(DT_READONLY, dt_remove_array_elem_at(tree, arr(key), 0, v.get()));
    dt_object_member_at(tree, o, 1, &key, nullptr);
    EXPECT_EQ(DT_READONLY, dt_clear_object_member(tree, obj(key)));
    EXPECT_EQ(DT_BYTE, dt_value_type(v.get())) << "refused edits change nothing";
    dt_value_d* value = nullptr;
    dt_object_member_at(tree, o, 2, nullptr, &value);
    Value four = typed(DT_BYTE, 4);
    EXPECT_EQ(DT_OK, dt_add_array_elem(tree, arr(value), four.get(), nullptr)) << "a value is not a key";
    // Reading is not affected, and removal clears the mark.
    Value rk = typed(DT_NULL, 0), rv = typed(DT_NULL, 0);
    ASSERT_EQ(DT_OK, dt_remove_object_member_at(tree, o, 0, rk.get(), rv.get()));
    EXPECT_EQ("[1,2]", format(rk.get()));
    EXPECT_EQ(DT_OK, dt_add_array_elem(tree, arr(rk.get()), v.get(), nullptr));
    EXPECT_EQ("[1,2,3]", format(rk.get()));
}

TEST(DtCore, CloneIsDeepAndIndexed)
{
    Tree tree;
    ASSERT_EQ(0, dt_load_datatree_string(tree, "{a:[1,\"s t\",{b:null}], [k]:2.5, c:true}"));
    // The target starts with another type, so the clone has to replace what it holds.
    Value copy = typed(DT_BYTE, 1);
    dt_clone_value(tree, tree.root(), copy.get());
    EXPECT_EQ(0, dt_value_compare(tree.root(), copy.get(), DT_TRUE));
    // The source goes before the copy is read, so any storage they shared would show up as damage
    // or as a sanitizer report.
    dt_unload_datatree(tree);
    EXPECT_EQ("{a:[1,\"s t\",{b:null}],[k]:2.500000,c:true}", format(copy.get()));
    Value kc = str("c");
    dt_value_d* found = nullptr;
    // Finding a key proves that the copy has a working index of its own, not just copied members.
    dt_find_object_member_by_key(tree, obj(copy.get()), kc.get(), &found, nullptr);
    ASSERT_NE(nullptr, found);
    EXPECT_EQ(DT_BOOL, dt_value_type(found));
    dt_value_d* key = nullptr;
    dt_object_member_at(tree, obj(copy.get()), 1, &key, nullptr);
    Value v = typed(DT_BYTE, 3);
    EXPECT_EQ(DT_READONLY, dt_add_array_elem(tree, arr(key), v.get(), nullptr)) << "the mark is cloned";
}

TEST(DtCore, ForeachVisitsInOrder)
{
    Tree tree;
    ASSERT_EQ(0, dt_load_datatree_string(tree, "{z:[3,4], a:1}"));
    // The callbacks are plain function pointers, so the lambdas can't capture and must collect
    // into a static string. It outlives the test, hence the clear before each use.
    static std::string seen;
    seen.clear();
    // Each call appends position, key and value: member 0 gives "0z=[3,4];".
    dt_foreach_object_member(tree, dt_root_as_object(tree),
                             [](dt_datatree_d*, dt_object_d*, dt_value_d* k, dt_value_d* v, size_t pos) {
                                 seen += std::to_string(pos) + format(k) + "=" + format(v) + ";";
                             });
    EXPECT_EQ("0z=[3,4];1a=1;", seen);
    seen.clear();
    dt_value_d* z = nullptr;
    dt_object_member_at(tree, dt_root_as_object(tree), 0, nullptr, &z);
    dt_foreach_array_elem(tree, arr(z), [](dt_datatree_d*, dt_array_d*, dt_value_d* e, size_t i) {
        seen += std::to_string(i) + ":" + format(e) + ";";
    });
    EXPECT_EQ("0:3;1:4;", seen);
}

TEST(DtCore, MemoryHelpers)
{
    // 100 is 12 * 8 + 4, so a swap that works in 8-byte steps must also handle the last four
    // bytes; a[99] is the last of them.
    char a[100], b[100];
    memset(a, 'a', sizeof a);
    memset(b, 'b', sizeof b);
    dt_memswap(a, b, sizeof a);
    EXPECT_EQ('b', a[99]);
    EXPECT_EQ('a', b[0]);
    // After the swap a holds the larger letters. The result must be exactly 1, not just positive.
    EXPECT_EQ(1, dt_memcmp(a, b, 3));
    EXPECT_EQ(0, dt_memcmp(a, a, 3));
    dt_memclr(a, 4);
    EXPECT_EQ(0, a[3]);
    void* p = dt_malloc(8);
    // The function takes the address of the pointer but also returns the block, and the test goes
    // on with the returned one.
    p = dt_realloc(&p, 64);
    dt_free(&p);
    EXPECT_EQ(nullptr, p);
}

} // namespace

TEST(DtCore, RefusedTypedValuesStayNullInEveryBuild)
{
    dt_value_d* v = nullptr;
    // The return value is 0 even though no string could be made. Only the type tells the caller,
    // who gets a valid null value and still has to destroy it.
    EXPECT_EQ(0, dt_create_value(DT_NO_TREE, &v, nullptr, nullptr, static_cast<int>(DT_STRING),
                                 static_cast<const char*>(nullptr)));
    ASSERT_NE(nullptr, v);
    EXPECT_EQ(DT_NULL, dt_value_type(v));
    dt_destroy_value(DT_NO_TREE, v);
    for (int code : {static_cast<int>(DT_OBJECT), static_cast<int>(DT_ARRAY), 99}) {
        // Reset in each round, so that the null check can't pass on the pointer of the round
        // before.
        v = nullptr;
        EXPECT_EQ(0, dt_create_value(DT_NO_TREE, &v, nullptr, nullptr, code, 0)) << code;
        ASSERT_NE(nullptr, v);
        EXPECT_EQ(DT_NULL, dt_value_type(v));
        dt_destroy_value(DT_NO_TREE, v);
    }
}

TEST(DtCore, CloningAValueOntoItselfKeepsIt)
{
    Value v = parse("{a:[1,\"two\"]}");
    // Source and target are the same value, so clearing the target before the copy is complete
    // would lose the content.
    dt_clone_value(DT_NO_TREE, v.get(), v.get());
    EXPECT_EQ("{a:[1,two]}", format(v.get()));
}

TEST(DtCore, DestroyingALoadedTreeUnloadsIt)
{
    // The leak check of the sanitizer build sees what such a destroy left.
    dt_datatree_d* tree = nullptr;
    // A bare handle is used instead of Tree, so that dt_destroy_datatree runs on a tree that was
    // not unloaded first.
    dt_create_datatree(&tree, nullptr);
    ASSERT_EQ(0, dt_load_datatree_string(tree, "{a:[1,2,{b:\"long enough to be allocated\"}]}"));
    dt_value_d* a = nullptr;
    dt_object_member_at(tree, dt_root_as_object(tree), 0, nullptr, &a);
    // This string comes from the heap, while the array it moves into was built by the text reader.
    // The destroy has to release both kinds of storage.
    Value extra = str("an element added from the heap");
    ASSERT_EQ(DT_OK, dt_add_array_elem(tree, arr(a), extra.get(), nullptr));
    dt_destroy_datatree(tree);
}
