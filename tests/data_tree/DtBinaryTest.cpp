/*
 * Checks the binary form of data trees by saving, loading, damaging and walking it, and the events
 * of the text walk. save_bin and load_bin carry the bytes between a Tree and a vector. Some tests
 * build trees from text or at random and compare them after a round trip; others write or damage
 * the bytes by hand and expect a certain error. EventLog serves the _sad loaders, which report to
 * callbacks and leave the tree's root null. A buffer that fails to load must also leave a null
 * root, never part of a tree.
 */
#include "DtTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace dttest;

namespace {

using Bytes = std::vector<unsigned char>;

// The library allocates the buffer, so the bytes are copied out and it goes back through dt_free,
// which takes the address of the pointer. If nothing is saved, buf and size keep their zeros and
// the result is empty.
Bytes save_bin(dt_datatree_d* tree)
{
    unsigned char* buf = nullptr;
    size_t size = 0;
    dt_save_datatree_bin(tree, &buf, &size);
    Bytes out(buf, buf + size);
    dt_free(reinterpret_cast<void**>(&buf));
    return out;
}

// Loads from a heap copy of exactly the given bytes, so that the sanitizer
// sees any read past them.
int load_bin(dt_datatree_d* tree, const Bytes& bytes)
{
    std::unique_ptr<unsigned char[]> copy(new unsigned char[bytes.size() ? bytes.size() : 1]);
    // data() of an empty vector may be null, which memcpy must not be given even for 0 bytes. The
    // loader still gets a valid pointer and a size of 0.
    if (!bytes.empty())
        memcpy(copy.get(), bytes.data(), bytes.size());
    return dt_load_datatree_bin(tree, copy.get(), bytes.size());
}

// Records the events of a walk as text.
struct EventLog {
    // Must stay the first member: the callbacks are given only the handler's address and cast it
    // back to the EventLog around it.
    dt_sad_handler_t handler;
    std::string events;

    EventLog()
    {
        // A value is logged as its type number, a colon and the value, so a DT_SINGLE of 2.5 reads
        // "10:2.5;". Null and strings have forms of their own and return before buf is used. Types
        // without a case, such as DT_SHORT, leave only their number.
        handler.on_value = [](dt_type_t type, const void* datum, dt_sad_handler_t* h) {
            std::string& e = reinterpret_cast<EventLog*>(h)->events;
            char buf[64];
            switch (type) {
            case DT_NULL: e += "null;"; return;
            case DT_STRING: e += std::string("s:") + static_cast<const char*>(datum) + ";"; return;
            case DT_BOOL:
            case DT_INT:
            case DT_LONG: snprintf(buf, sizeof buf, "%d:%d;", type, *static_cast<const int32_t*>(datum)); break;
            case DT_BYTE: snprintf(buf, sizeof buf, "%d:%u;", type, *static_cast<const uint8_t*>(datum)); break;
            case DT_SINGLE: snprintf(buf, sizeof buf, "%d:%g;", type, *static_cast<const float*>(datum)); break;
            case DT_DOUBLE: snprintf(buf, sizeof buf, "%d:%g;", type, *static_cast<const double*>(datum)); break;
            default: snprintf(buf, sizeof buf, "%d;", type); break;
            }
            e += buf;
        };
        handler.on_object_begin = [](dt_sad_handler_t* h) { reinterpret_cast<EventLog*>(h)->events += "{"; };
        handler.on_object_end = [](dt_sad_handler_t* h) { reinterpret_cast<EventLog*>(h)->events += "}"; };
        handler.on_array_begin = [](dt_sad_handler_t* h) { reinterpret_cast<EventLog*>(h)->events += "["; };
        handler.on_array_end = [](dt_sad_handler_t* h) { reinterpret_cast<EventLog*>(h)->events += "]"; };
    }
};

TEST(DtBinary, TheOneMemberExampleByteForByte)
{
    Tree tree;
    ASSERT_EQ(0, dt_load_datatree_string(tree, "{a:1}"));
    // Saving has to give exactly these bytes and loading has to accept them. A round trip alone
    // would not notice a change made alike in the writer and the reader, though it would break
    // buffers saved earlier.
    const Bytes expected = {0x0A, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x01, 0x4C, 0x45, 0x0D,
                            0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x00,
                            0x01, 0x00, 0x00, 0x00, 0x61, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01};
    EXPECT_EQ(expected, save_bin(tree));

    Tree back;
    ASSERT_EQ(0, load_bin(back, expected));
    EXPECT_EQ("{a:1}", format(back.root()));
}

TEST(DtBinary, EmptyContainersAndStrings)
{
    Tree tree;
    ASSERT_EQ(0, dt_load_datatree_string(tree, "[]"));
    // After the 10 bytes of the header come a type code and a count of 4 bytes each. The empty
    // string below has one byte more, its terminating zero.
    EXPECT_EQ(10u + 8u, save_bin(tree).size());
    ASSERT_EQ(0, dt_load_datatree_string(tree, "\"\""));
    EXPECT_EQ(10u + 9u, save_bin(tree).size());
}

TEST(DtBinary, HeaderLengthSetsWhereTheRootStarts)
{
    // A header length of 14 puts the root at offset 14, behind four filler bytes that the loader
    // has to skip. Read from offset 10, the filler would be taken for a type code and the load
    // would fail.
    Bytes b = {14, 0, 0, 0, 1, 0, 0, 1, 'L', 'E', 0xEE, 0xEE, 0xEE, 0xEE, 2, 0, 0, 0, 7};
    Tree tree;
    ASSERT_EQ(0, load_bin(tree, b));
    EXPECT_EQ(DT_BYTE, dt_value_type(tree.root()));
    EXPECT_EQ(7, tree.root()->data.u8);
}

TEST(DtBinary, KeysThatAreContainersComeBackReadOnly)
{
    Tree tree;
    ASSERT_EQ(0, dt_load_datatree_string(tree, "{[1,2]:x}"));
    Bytes b = save_bin(tree);
    Tree back;
    ASSERT_EQ(0, load_bin(back, b));
    dt_value_d* key = nullptr;
    dt_object_member_at(back, dt_root_as_object(back), 0, &key, nullptr);
    Value v = typed(DT_BYTE, 1);
    // The element is refused, so the key keeps the value by which the object finds it below.
    EXPECT_EQ(DT_READONLY, dt_add_array_elem(back, arr(key), v.get(), nullptr));
    dt_value_d* found = nullptr;
    dt_find_object_member_by_key(back, dt_root_as_object(back), key, &found, nullptr);
    EXPECT_NE(nullptr, found) << "read members are indexed";
}

// Random trees. With text_safe, only what the text form keeps: scalars typed
// as the reader would type them, and strings that read back as strings.
Value random_value(std::mt19937& rng, int depth, bool text_safe);

// Text-safe picks stop at case 4, so the types that text cannot express are left out. Strings have
// two of the cases and come up twice as often as any other.
Value random_scalar(std::mt19937& rng, bool text_safe)
{
    std::uniform_int_distribution<int> pick(0, text_safe ? 4 : 12);
    switch (pick(rng)) {
    case 0: return typed(DT_NULL, 0);
    case 1: return typed(DT_BOOL, static_cast<int>(rng() % 2));
    case 2: {
        // The random shift spreads the sizes; without it nearly all numbers would need the full 32
        // bits and the narrow types would hardly occur.
        int32_t n = static_cast<int32_t>(rng()) >> (rng() % 32);
        // The narrowest type wins, in this order: 200 is a byte, -5 and 300 are shorts, 40000 is a
        // ushort and 70000 an int.
        dt_type_t t = n >= 0 && n <= 255 ? DT_BYTE
                      : n >= -32768 && n <= 32767 ? DT_SHORT
                      : n >= 32768 && n <= 65535 ? DT_USHORT
                                                  : DT_INT;
        return typed(t, static_cast<int>(n));
    }
    case 3:
    case 4: {
        // Holds the characters that the text form has to quote or escape. The last two bytes are
        // one letter in UTF-8 but are drawn singly, so a string may contain half of it.
        static const char alphabet[] = "abc XYZ:,{}[]()<>'\"\\/\t\n\r\b\f\xc3\xa9";
        // The leading s keeps the string from being empty or from looking like a number, true,
        // false or null in the text.
        std::string s = "s";
        size_t len = rng() % 80;
        for (size_t i = 0; i < len; ++i)
            s += alphabet[rng() % (sizeof alphabet - 1)];
        return str(s.c_str());
    }
    case 5: return typed(DT_UBYTE, static_cast<int>(rng()));
    case 6: return typed(DT_UINT, static_cast<int>(rng()));
    case 7: return typed(DT_LONG, static_cast<int>(rng()));
    case 8: return typed(DT_ULONG, static_cast<int>(rng()));
    case 9: return typed(DT_SINGLE, static_cast<double>(static_cast<float>(rng()) / 7.0f));
    case 10: return typed(DT_DOUBLE, static_cast<double>(rng()) / 3.0);
    case 11: return typed(DT_BYTE, static_cast<int>(rng()));
    default: return typed(DT_SHORT, static_cast<int>(rng()));
    }
}

// Half of the values are scalars, a quarter arrays and a quarter objects, with up to four children
// each. From depth 4 on only scalars come, so at most four containers lie within each other and
// the recursion ends.
Value random_value(std::mt19937& rng, int depth, bool text_safe)
{
    int kind = depth > 3 ? 0 : static_cast<int>(rng() % 4);
    if (kind < 2)
        return random_scalar(rng, text_safe);
    if (kind == 2) {
        Value a = parse("[]");
        int n = static_cast<int>(rng() % 5);
        for (int i = 0; i < n; ++i) {
            Value e = random_value(rng, depth + 1, text_safe);
            dt_add_array_elem(DT_NO_TREE, arr(a.get()), e.get(), nullptr);
        }
        return a;
    }
    Value o = parse("{}");
    int n = static_cast<int>(rng() % 5);
    for (int i = 0; i < n; ++i) {
        Value k = random_scalar(rng, text_safe);
        Value v = random_value(rng, depth + 1, text_safe);
        dt_add_object_member(DT_NO_TREE, obj(o.get()), k.get(), v.get(), nullptr); // a duplicate is dropped
    }
    return o;
}

void set_root(dt_datatree_d* tree, Value v)
{
    // The old content has to be released first, as the move below writes over the root.
    dt_unload_datatree(tree);
    dt_value_mem_move(dt_root_value(tree), v.get());
    // The tree now holds the payload. Zeroing the source keeps v from still referring to it when v
    // goes out of scope.
    memset(v.get(), 0, sizeof(dt_value_d));
}

TEST(DtBinary, RandomTreesRoundTripExactly)
{
    std::mt19937 rng(99);
    for (int i = 0; i < 300; ++i) {
        Tree tree;
        set_root(tree, random_value(rng, 0, false));
        Bytes b = save_bin(tree);
        Tree back;
        ASSERT_EQ(0, load_bin(back, b));
        ASSERT_EQ(0, dt_value_compare(tree.root(), back.root(), DT_TRUE)) << format(tree.root());
        // Saving the loaded tree must give the same bytes again, which also covers the order of
        // members and the exact type codes.
        EXPECT_EQ(b, save_bin(back));
    }
}

TEST(DtText, RandomTreesRoundTripThroughText)
{
    std::mt19937 rng(7);
    for (int i = 0; i < 300; ++i) {
        Tree tree;
        set_root(tree, random_value(rng, 0, true));
        // The same tree has to survive both layouts of the text.
        for (dt_bool_t compact : {DT_FALSE, DT_TRUE}) {
            char* text = nullptr;
            dt_save_datatree_string(tree, &text, compact);
            Tree back;
            ASSERT_EQ(0, dt_load_datatree_string(back, text)) << text;
            ASSERT_EQ(0, dt_value_compare(tree.root(), back.root(), DT_TRUE)) << text;
            dt_free(reinterpret_cast<void**>(&text));
        }
    }
}

// Mixes integers of several sizes, floats, null, an empty string, a container as a key and nested
// empty arrays, so that cuts and damage fall on many kinds of item.
Bytes sample_buffer()
{
    Tree tree;
    dt_load_datatree_string(tree, "{name:\"a b\", list:[1, 300, 70000, 1.5, 2.25e10, null, true], "
                                  "[k]:{x:\"\"}, deep:[[[[]]]]}");
    return save_bin(tree);
}

TEST(DtBinary, EveryPrefixOfABufferFails)
{
    const Bytes full = sample_buffer();
    // Stops one byte short of the whole buffer. The load after the loop shows that the full buffer
    // is good and that the cut alone made the others fail.
    for (size_t n = 0; n < full.size(); ++n) {
        Tree tree;
        Bytes prefix(full.begin(), full.begin() + static_cast<long>(n));
        EXPECT_EQ(DT_LOAD_FAILED, load_bin(tree, prefix)) << n;
        EXPECT_EQ(DT_NULL, dt_value_type(tree.root())) << "no half tree is left";
        ASSERT_EQ(1u, errors().size()) << n;
        EXPECT_EQ(DT_LOAD_FAILED, errors()[0].status);
        // For a binary buffer the column is a byte offset, and it must not point beyond the bytes
        // that were given.
        EXPECT_LE(errors()[0].column, n);

        // The walk goes over the same prefix and has to refuse it too, although it builds no tree.
        EventLog log;
        EXPECT_EQ(DT_LOAD_FAILED, dt_load_datatree_bin_sad(tree, &log.handler, prefix.data(), prefix.size()));
    }
    Tree tree;
    EXPECT_EQ(0, load_bin(tree, full));
}

TEST(DtBinary, DamagedBuffersFail)
{
    const Bytes full = sample_buffer();
    // Overwrites bytes in a copy and keeps the length. The offsets used below are 0 for the header
    // length, 8 for the byte-order mark and 14 for the root's count, which follows the 10 header
    // bytes and the 4 of the type code.
    auto with = [&](size_t at, std::vector<unsigned char> bytes) {
        Bytes b = full;
        for (size_t i = 0; i < bytes.size(); ++i)
            b[at + i] = bytes[i];
        return b;
    };
    struct Case {
        const char* what;
        Bytes bytes;
        const char* damage;
    };
    std::vector<Case> cases = {
        {"flipped mark", with(8, {'E', 'L'}), "bad byte-order mark"},
        {"header too long", with(0, {0xFF, 0, 0, 0}), "bad header length"},
        {"header too short", with(0, {9, 0, 0, 0}), "bad header length"},
        {"root count past the end", with(14, {0xFF, 0xFF, 0xFF, 0xFF}), "count past the end"},
        {"string without terminator", Bytes{10, 0, 0, 0, 1, 0, 0, 1, 'L', 'E', 12, 0, 0, 0, 1, 0, 0, 0, 'a', 'b'},
         "string without terminator"},
    };
    // 15 is the first code past DT_ARRAY, which is 14. The last two codes would be negative as
    // signed numbers and would slip through a check of the upper bound alone.
    for (uint32_t code : {15u, 16u, 255u, 0x80000000u, 0xFFFFFFFFu}) {
        Bytes b = full;
        memcpy(&b[10], &code, 4);
        cases.push_back({"bad root type code", b, "bad type code"});
    }
    Bytes nested = {10, 0, 0, 0, 1, 0, 0, 1, 'L', 'E'};
    // 600 arrays of one element each, with a null in the innermost. The buffer is whole and well
    // formed, so its depth is the only thing to refuse.
    for (int i = 0; i < 600; ++i)
        nested.insert(nested.end(), {14, 0, 0, 0, 1, 0, 0, 0});
    nested.insert(nested.end(), {0, 0, 0, 0});
    cases.push_back({"nested too deep", nested, "nested too deep"});

    for (const Case& c : cases) {
        Tree tree;
        EXPECT_EQ(DT_LOAD_FAILED, load_bin(tree, c.bytes)) << c.what;
        EXPECT_EQ(DT_NULL, dt_value_type(tree.root())) << c.what;
        ASSERT_EQ(1u, errors().size()) << c.what;
        EXPECT_EQ(c.damage, errors()[0].excerpt) << c.what;
    }
}

// Strings are copied as 16 bytes up to 15 bytes, as 32 up to 31 (where the
// host has vectors), a word at a time up to 63 and whole beyond; each ends at
// its first zero byte. Every length around those steps, with a zero inside or
// not (at every place up to 31 bytes), as
// the root, the first element (bytes follow it) and the last one (the buffer
// ends right after it).
TEST(DtBinary, StringsOfEveryLengthEndAtTheirFirstZero)
{
    const Bytes header = {10, 0, 0, 0, 1, 0, 0, 1, 'L', 'E'};
    // The stored count is the full length, even when chars has a zero inside; the terminator comes
    // on top of it.
    auto put_string = [](Bytes& b, const std::string& chars) {
        const uint32_t type = DT_STRING, n = static_cast<uint32_t>(chars.size());
        b.insert(b.end(), reinterpret_cast<const unsigned char*>(&type), reinterpret_cast<const unsigned char*>(&type) + 4);
        b.insert(b.end(), reinterpret_cast<const unsigned char*>(&n), reinterpret_cast<const unsigned char*>(&n) + 4);
        b.insert(b.end(), chars.begin(), chars.end());
        b.push_back(0);
    };
    for (size_t n = 0; n <= 80; ++n) {
        // A zero at n means none inside the string, at n / 2 one in the middle and at 0 one at the
        // very start. Below 32 bytes the loop adds every other place.
        std::vector<size_t> zeros = {n, n / 2, 0};
        for (size_t z = 1; n < 32 && z < n; ++z)
            zeros.push_back(z);
        for (size_t zero : zeros) {
            std::string chars(n, 'a');
            // Changing letters make a shifted or repeated piece of a copy visible, which a run of
            // one letter would hide.
            for (size_t i = 0; i < n; ++i)
                chars[i] = static_cast<char>('a' + i % 26);
            if (zero < n)
                chars[zero] = '\0';
            // With n = 20 and a zero at 10, the letters a to j are expected.
            const std::string expected = chars.substr(0, zero);

            Bytes root = header;
            put_string(root, chars);
            Tree tree;
            ASSERT_EQ(DT_OK, load_bin(tree, root)) << n << " " << zero;
            EXPECT_EQ(expected, static_cast<const char*>(dt_value_data(tree.root()))) << n << " " << zero;
            // The length follows the first zero and not the count stored in the buffer.
            EXPECT_EQ(static_cast<int>(expected.size()), dt_value_data_length(tree.root()));

            Bytes array = header;
            array.insert(array.end(), {DT_ARRAY, 0, 0, 0, 2, 0, 0, 0});
            put_string(array, chars);
            // The 7 is only found if the reader moves on by the stored count and the terminator.
            // Going on from the first zero inside the string would land in its remaining letters.
            array.insert(array.end(), {DT_INT, 0, 0, 0, 7, 0, 0, 0});
            ASSERT_EQ(DT_OK, load_bin(tree, array)) << n << " " << zero;
            dt_value_d *first = nullptr, *second = nullptr;
            dt_array_elem_at(tree, arr(tree.root()), 0, &first);
            dt_array_elem_at(tree, arr(tree.root()), 1, &second);
            ASSERT_TRUE(first && second);
            EXPECT_EQ(expected, static_cast<const char*>(dt_value_data(first))) << n << " " << zero;
            EXPECT_EQ(7, *static_cast<int32_t*>(dt_value_data(second))) << n << " " << zero;

            Bytes last = header;
            last.insert(last.end(), {DT_ARRAY, 0, 0, 0, 2, 0, 0, 0, DT_INT, 0, 0, 0, 7, 0, 0, 0});
            put_string(last, chars);
            // The string's terminator is the last byte of the heap copy, so a block copy of fixed
            // size would read past the end here.
            ASSERT_EQ(DT_OK, load_bin(tree, last)) << n << " " << zero;
            dt_array_elem_at(tree, arr(tree.root()), 1, &second);
            ASSERT_TRUE(second);
            EXPECT_EQ(expected, static_cast<const char*>(dt_value_data(second))) << n << " " << zero;
            EXPECT_EQ(static_cast<int>(expected.size()), dt_value_data_length(second)) << n << " " << zero;
        }
    }
}

// Items far from the buffer's end are read with one bound check and a
// scalar's payload as a whole word masked to its width; the last few are read
// byte-exact. Every scalar type at every distance from the end (a string of
// p bytes after it, or before it with the scalar last): the payload holds its
// own bytes and zeros, never the bytes after it; a bad type code fails there
// and names its own offset.
TEST(DtBinary, ScalarsAndTypeCodesAtEveryDistanceFromTheEnd)
{
    const Bytes header = {10, 0, 0, 0, 1, 0, 0, 1, 'L', 'E'};
    // Bytes of payload, indexed by type code from DT_NULL up to the last type before DT_STRING.
    // The table has to follow the order of the type codes.
    const size_t widths[] = {0, 4, 1, 1, 2, 2, 4, 4, 4, 4, 4, 8};
    auto put_u32 = [](Bytes& b, uint32_t v) {
        b.insert(b.end(), reinterpret_cast<const unsigned char*>(&v), reinterpret_cast<const unsigned char*>(&v) + 4);
    };
    auto put_string = [&](Bytes& b, size_t n) {
        put_u32(b, DT_STRING);
        put_u32(b, static_cast<uint32_t>(n));
        b.insert(b.end(), n, 0xEE);
        b.push_back(0);
    };
    for (uint32_t type = DT_NULL; type < DT_STRING; ++type) {
        for (size_t p = 0; p <= 32; ++p) {
            for (bool scalar_last : {false, true}) {
                Bytes b = header;
                b.insert(b.end(), {DT_ARRAY, 0, 0, 0, 2, 0, 0, 0});
                if (scalar_last)
                    put_string(b, p);
                // Offset of the scalar's type code, which the error must name below. It is 18 when
                // the scalar comes first, and 27 when it follows a string of p = 0 bytes, which
                // takes 4 + 4 + 1.
                const size_t at = b.size();
                put_u32(b, type);
                // Gives 0x11, 0x22 and so on up to 0x88, each byte different, so that a wrong
                // order or width shows.
                for (size_t k = 0; k < widths[type]; ++k)
                    b.push_back(static_cast<unsigned char>(0x11 * (k + 1)));
                if (!scalar_last)
                    put_string(b, p);

                Tree tree;
                ASSERT_EQ(DT_OK, load_bin(tree, b)) << type << " " << p << " " << scalar_last;
                dt_value_d* v = nullptr;
                dt_array_elem_at(tree, arr(tree.root()), scalar_last ? 1 : 0, &v);
                ASSERT_NE(nullptr, v);
                EXPECT_EQ(type, v->type);
                // For a width of 2 the payload must read 0x11, 0x22 and then only zeros. When a
                // string follows, the next byte in the buffer is its type code 12, so a missing
                // mask would show.
                for (size_t k = 0; k < sizeof v->data.raw; ++k)
                    EXPECT_EQ(k < widths[type] ? 0x11 * (k + 1) : 0, v->data.raw[k])
                        << type << " " << p << " " << scalar_last << " byte " << k;

                for (uint32_t code : {15u, 0xFFFFFFFFu}) {
                    Bytes bad = b;
                    // Only the type code changes; the rest of the buffer stays valid, so the error
                    // can come from nowhere else.
                    memcpy(&bad[at], &code, sizeof code);
                    Tree back;
                    EXPECT_EQ(DT_LOAD_FAILED, load_bin(back, bad));
                    EXPECT_EQ(DT_NULL, dt_value_type(back.root()));
                    ASSERT_EQ(1u, errors().size());
                    EXPECT_EQ("bad type code", errors()[0].excerpt) << type << " " << p << " " << scalar_last;
                    EXPECT_EQ(at, errors()[0].column) << type << " " << p << " " << scalar_last;
                }
            }
        }
    }
}

TEST(DtBinary, TypeCodesInsideValuesAreChecked)
{
    // Replace each type code of a small array in turn.
    Tree tree;
    ASSERT_EQ(0, dt_load_datatree_string(tree, "[1, x, {a:[2]}]"));
    const Bytes full = save_bin(tree);
    int damaged = 0;
    // The code is written at every offset behind the header, so it also lands on counts and
    // payloads. A changed payload can still load, which is why only the number of failures is
    // looked at.
    for (size_t at = 10; at + 4 <= full.size(); ++at) {
        for (uint32_t code : {15u, 200u}) {
            Bytes b = full;
            memcpy(&b[at], &code, 4);
            Tree back;
            if (load_bin(back, b) != 0)
                ++damaged;
        }
    }
    EXPECT_GT(damaged, 0);
}

// A value whose type was written over by hand is saved without a payload of
// its own, inside the buffer (it wrote past it before), and the reader
// refuses what was saved.
TEST(DtBinary, AValueOfInvalidTypeSavesABufferTheReaderRefuses)
{
    for (uint32_t code : {15u, 200u, 0xFFFFFFFFu}) {
        Tree tree;
        ASSERT_EQ(0, dt_load_datatree_string(tree, "[1, x, {a:[2]}]"));
        dt_value_d* first = nullptr;
        dt_array_elem_at(tree, arr(tree.root()), 0, &first);
        ASSERT_NE(nullptr, first);
        // Only the type field changes and the payload stays. Saving has to cope with a code it
        // does not know.
        first->type = code;
        const Bytes saved = save_bin(tree);
        // A valid type goes back in before the tree is destroyed.
        first->type = DT_INT;
        Tree back;
        EXPECT_EQ(DT_LOAD_FAILED, load_bin(back, saved)) << code;
        EXPECT_EQ(DT_NULL, dt_value_type(back.root())) << code;
    }
}

TEST(DtBinary, RandomCorruptionNeverReadsPastTheBuffer)
{
    const Bytes full = sample_buffer();
    std::mt19937 rng(5);
    for (int i = 0; i < 2000; ++i) {
        Bytes b = full;
        int flips = 1 + static_cast<int>(rng() % 4);
        // One to four bytes are overwritten, possibly the same one twice or with the value it had.
        // A load may therefore succeed, and both results are accepted; a read past the end would
        // show in the sanitizer, thanks to the exact copy in load_bin.
        for (int f = 0; f < flips; ++f)
            b[rng() % b.size()] = static_cast<unsigned char>(rng());
        Tree tree;
        int r = load_bin(tree, b);
        EXPECT_TRUE(r == 0 || r == DT_LOAD_FAILED);
        if (r != 0) {
            EXPECT_EQ(DT_NULL, dt_value_type(tree.root()));
        }
    }
}

TEST(DtEvents, BinaryWalk)
{
    Tree tree;
    ASSERT_EQ(0, dt_load_datatree_string(tree, "{a:[1,x,null], 2.5:true}"));
    Bytes b = save_bin(tree);
    Tree walker;
    EventLog log;
    EXPECT_EQ(0, dt_load_datatree_bin_sad(walker, &log.handler, b.data(), b.size()));
    // A key is reported as an ordinary value right before its own value, so "s:a;" stands before
    // the array. The number 1 has type 2 here because loading the text had stored it as a byte.
    EXPECT_EQ("{s:a;[2:1;s:x;null;]10:2.5;1:1;}", log.events);

    EventLog cut;
    // The missing byte belongs to the payload of true, the last value. Everything before it has
    // already been reported, but neither true nor the end of the object is.
    EXPECT_EQ(DT_LOAD_FAILED, dt_load_datatree_bin_sad(walker, &cut.handler, b.data(), b.size() - 1));
    EXPECT_EQ("{s:a;[2:1;s:x;null;]10:2.5;", cut.events) << "the walk ends at the damage";
}

TEST(DtEvents, TextWalk)
{
    struct Case {
        const char* text;
        int result;
        const char* events;
    };
    // The text walk reports integers as type 8 whatever their size, where a loaded tree would
    // store 1 as a byte. 1.5 and 1.500000 are equal but come as types 10 and 11, 5000000000 is
    // held at the largest 32-bit int, and "1 2" ends after its first value without an error.
    const Case cases[] = {
        {"{a:[1,x]}", 0, "{s:a;[8:1;s:x;]}"},
        {"[,1]", 0, "[8:1;]"},
        // The array's comma and one stray one pass; a third comma does not.
        {"[1,,2]", 0, "[8:1;8:2;]"},
        {"[1,,,2]", 1, "[8:1;]"},
        {"[300, 1.5, 1.500000, true, null]", 0, "[8:300;10:1.5;11:1.5;1:1;null;]"},
        {"1 2", 0, "8:1;"},
        {"{a 1}", 1, "{s:a;}"},
        {"[5000000000]", 0, "[8:2147483647;]"},
    };
    for (const Case& c : cases) {
        Tree tree;
        EventLog log;
        EXPECT_EQ(c.result, dt_load_datatree_string_sad(tree, &log.handler, c.text)) << c.text;
        EXPECT_EQ(c.events, log.events) << c.text;
        EXPECT_EQ(c.result ? 1u : 0u, errors().size()) << c.text;
        // The values went to the handler only, so the root is null after a success as well.
        EXPECT_EQ(DT_NULL, dt_value_type(tree.root()));
    }
    Tree tree;
    EventLog log;
    // A file that cannot be opened answers 1 like bad text does, but records no error.
    EXPECT_EQ(1, dt_load_datatree_file_sad(tree, &log.handler, "/nonexistent.jexon"));
    EXPECT_TRUE(errors().empty());
}

TEST(DtEvents, TextWalkDepthIsLimited)
{
    Tree tree;
    EventLog log;
    // With 5000 open arrays the walk has to give up with an error and not recurse as deep as its
    // input asks.
    std::string deep(5000, '[');
    EXPECT_EQ(1, dt_load_datatree_string_sad(tree, &log.handler, deep.c_str()));
    ASSERT_EQ(1u, errors().size());
    EXPECT_EQ(DT_LOAD_FAILED, errors()[0].status);
}

} // namespace
