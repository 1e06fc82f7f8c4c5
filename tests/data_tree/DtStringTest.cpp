// Strings of the data tree: a short one lives in its value and moves with it,
// a longer one is a piece of the tree's blocks or of the heap. Every way a
// string is made, read, moved, copied, compared, found and written must give
// the same characters on both sides of the longest length a value holds
// (11 bytes).
#include "DtTestSupport.h"
#include "data_tree/dt_query.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace dttest;

namespace {

using Bytes = std::vector<unsigned char>;

// Lengths around the longest string a value holds, and well past it.
const size_t kLengths[] = {0, 1, 2, 7, 8, 10, 11, 12, 13, 15, 16, 17, 40};

std::string Letters(size_t n, size_t shift = 0)
{
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s += static_cast<char>('a' + (i + shift) % 26);
    return s;
}

std::string Chars(const dt_value_d* v)
{
    return static_cast<const char*>(dt_value_data(const_cast<dt_value_d*>(v)));
}

dt_value_d* Elem(dt_datatree_d* tree, dt_value_d* array, size_t i)
{
    dt_value_d* e = nullptr;
    dt_array_elem_at(tree, &array->data.arr, i, &e);
    return e;
}

void ExpectString(const std::string& expected, const dt_value_d* v, const std::string& where)
{
    ASSERT_NE(nullptr, v) << where;
    ASSERT_EQ(DT_STRING, dt_value_type(v)) << where;
    EXPECT_EQ(expected, Chars(v)) << where;
    EXPECT_EQ(static_cast<int>(expected.size()), dt_value_data_length(v)) << where;
    char* out = nullptr;
    ASSERT_EQ(DT_OK, dt_value_data_as(&out, v, DT_STRING)) << where;
    EXPECT_EQ(expected, out) << where;
}

// Each length read by the text reader (quoted, bare, with an escape, as a
// key), by the binary reader, and made from a type code and from text: the
// same characters and length, equal to each other, and written out as the
// text form and the binary form give them.
TEST(DtString, EveryLengthAroundTheLongestInValueStringReadsTheSameByEveryPath)
{
    for (size_t n : kLengths) {
        const std::string chars = Letters(n);
        // The escaped spelling decodes to the same characters but the last.
        const std::string escaped_expected = n ? chars.substr(0, n - 1) + "/" : "";
        const std::string escaped_text = n ? chars.substr(0, n - 1) + "\\/" : "";
        const std::string bare = n ? chars : "\"\"";
        const std::string text = "[\"" + chars + "\"," + bare + ",\"" + escaped_text + "\",{\"" + chars + "\":1}]";
        const std::string at = "length " + std::to_string(n);

        Tree tree;
        ASSERT_EQ(0, dt_load_datatree_string(tree, text.c_str())) << at;
        ExpectString(chars, Elem(tree, tree.root(), 0), at + " quoted");
        ExpectString(chars, Elem(tree, tree.root(), 1), at + " bare");
        ExpectString(escaped_expected, Elem(tree, tree.root(), 2), at + " escaped");
        dt_value_d *key = nullptr, *member = nullptr;
        dt_object_member_at(tree, static_cast<dt_object_d*>(dt_value_data(Elem(tree, tree.root(), 3))), 0, &key,
                            &member);
        ExpectString(chars, key, at + " key");

        Tree back;
        const Bytes binary = saveBinary(tree);
        ASSERT_EQ(0, dt_load_datatree_bin(back, binary.data(), binary.size())) << at;
        ExpectString(chars, Elem(back, back.root(), 0), at + " binary");
        EXPECT_EQ(binary, saveBinary(back)) << at;
        EXPECT_EQ(saveText(tree), saveText(back)) << at;

        Value typed = str(chars.c_str());
        ExpectString(chars, typed.get(), at + " type code");
        Value parsed = parse(("\"" + chars + "\"").c_str());
        ExpectString(chars, parsed.get(), at + " from text");
        EXPECT_EQ(0, dt_value_compare(typed.get(), Elem(tree, tree.root(), 0), DT_TRUE)) << at;
        EXPECT_EQ(0, dt_value_compare(parsed.get(), Elem(back, back.root(), 1), DT_TRUE)) << at;
        const std::string written = format(typed.get());
        EXPECT_EQ(format(Elem(tree, tree.root(), 0)), written) << at;
        Value reread = parse(written.c_str());
        ExpectString(chars, reread.get(), at + " written and read again");
    }
}

// The binary form of a string is its type code, its length, its characters
// and a zero, wherever the tree keeps it.
TEST(DtString, TheBinaryFormOfAStringIsItsLengthCharactersAndZero)
{
    const Bytes header = {0x0A, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x01, 0x4C, 0x45};
    for (size_t n : kLengths) {
        const std::string chars = Letters(n, 3);
        Tree tree;
        ASSERT_EQ(0, dt_load_datatree_string(tree, ("\"" + chars + "\"").c_str()));
        Bytes expected = header;
        expected.insert(expected.end(), {DT_STRING, 0, 0, 0, static_cast<unsigned char>(n), 0, 0, 0});
        expected.insert(expected.end(), chars.begin(), chars.end());
        expected.push_back(0);
        EXPECT_EQ(expected, saveBinary(tree)) << n;
    }
}

// A piece's value counts its length up to about 8 MB; a longer string's
// length is counted on from there. Lengths on both sides of that step, from
// the text reader, the binary reader, a type code and a clone, and the
// length the binary form writes.
TEST(DtString, PieceLengthsPastTheCountedStepAreWhole)
{
    const size_t kStep = 0x7fffff;
    for (size_t n : {kStep - 1, kStep, kStep + 5}) {
        const std::string chars = Letters(n);
        Tree tree;
        ASSERT_EQ(0, dt_load_datatree_string(tree, ("\"" + chars + "\"").c_str())) << n;
        EXPECT_EQ(static_cast<int>(n), dt_value_data_length(tree.root())) << n;
        const Bytes binary = saveBinary(tree);
        ASSERT_GE(binary.size(), 18u);
        uint32_t written = 0;
        memcpy(&written, binary.data() + 14, sizeof written);
        EXPECT_EQ(n, written);
        Tree back;
        ASSERT_EQ(0, dt_load_datatree_bin(back, binary.data(), binary.size())) << n;
        EXPECT_EQ(static_cast<int>(n), dt_value_data_length(back.root())) << n;
        Value typed = str(chars.c_str());
        EXPECT_EQ(static_cast<int>(n), dt_value_data_length(typed.get())) << n;
        Value copy = parse("null");
        dt_clone_value(tree, back.root(), copy.get());
        EXPECT_EQ(static_cast<int>(n), dt_value_data_length(copy.get())) << n;
        EXPECT_EQ(0, dt_value_compare(copy.get(), typed.get(), DT_TRUE)) << n;
    }
}

// A string in its value moves with the value; one in the tree's blocks is
// copied off them when its value leaves the tree. Either way the characters
// read right after the container grew, after elements moved up, and after the
// tree they came from is gone.
TEST(DtString, StringsLeaveTheirPlacesWithTheirCharacters)
{
    std::string text = "{\"list\":[";
    std::vector<std::string> strings;
    for (size_t n : kLengths) {
        strings.push_back(Letters(n, n));
        text += (n == kLengths[0] ? "\"" : ",\"") + strings.back() + "\"";
    }
    text += "],\"" + Letters(11, 1) + "\":\"" + Letters(12, 2) + "\",\"" + Letters(12, 3) + "\":\"" + Letters(11, 4)
          + "\"}";

    Value moved = str("x");
    Value swapped = str("y");
    Value cloned = str("z");
    Value removed = str("w");
    Value removed_key = parse("null");
    Value removed_value = parse("null");
    Value key_by_name = str(Letters(12, 3).c_str());
    Value value_by_name = parse("null");
    {
        Tree tree;
        ASSERT_EQ(0, dt_load_datatree_string(tree, text.c_str()));
        dt_object_d* root = dt_root_as_object(tree);
        ASSERT_NE(nullptr, root);
        dt_value_d* list = nullptr;
        dt_object_member_at(tree, root, 0, nullptr, &list);

        // The array leaves the blocks for the heap as it grows, and an
        // element inserted at the front moves every other one up.
        for (int i = 0; i < 40; ++i) {
            Value more = str(Letters(static_cast<size_t>(i % 14), 5).c_str());
            ASSERT_EQ(DT_OK, dt_add_array_elem(tree, &list->data.arr, more.get(), nullptr));
        }
        Value front = str("front");
        ASSERT_EQ(DT_OK, dt_insert_array_elem(tree, &list->data.arr, 0, front.get()));
        ExpectString("front", Elem(tree, list, 0), "inserted");
        for (size_t i = 0; i < strings.size(); ++i)
            ExpectString(strings[i], Elem(tree, list, i + 1), "after growth " + std::to_string(i));

        // Out of the tree by every way a value leaves it: element i + 1
        // holds strings[i].
        dt_value_mem_move(moved.get(), Elem(tree, list, 7)); // 11 bytes
        memset(Elem(tree, list, 7), 0, sizeof(dt_value_d));
        dt_value_mem_swap(swapped.get(), Elem(tree, list, 8)); // 12 bytes
        dt_clone_value(tree, Elem(tree, list, 9), cloned.get()); // 13 bytes
        ASSERT_EQ(DT_OK, dt_remove_array_elem_at(tree, &list->data.arr, 6, removed.get())); // 10 bytes
        ExpectString("y", Elem(tree, list, 7), "swapped in");
        ASSERT_EQ(DT_OK, dt_remove_object_member_at(tree, root, 1, removed_key.get(), removed_value.get()));
        ASSERT_EQ(DT_OK, dt_remove_object_member_by_key(tree, root, key_by_name.get(), value_by_name.get()));
    } // the tree and its blocks are gone
    ExpectString(strings[6], moved.get(), "moved");
    ExpectString(strings[7], swapped.get(), "swapped");
    ExpectString(strings[8], cloned.get(), "cloned");
    ExpectString(strings[5], removed.get(), "removed");
    ExpectString(Letters(11, 1), removed_key.get(), "removed key");
    ExpectString(Letters(12, 2), removed_value.get(), "removed value");
    ExpectString(Letters(12, 3), key_by_name.get(), "key taken by name");
    ExpectString(Letters(11, 4), value_by_name.get(), "value taken by name");
}

// Keys of every length around the limit, loaded from text and from the
// binary form, are found by keys made from a type code; strings order as
// their characters do, whichever of them live in their values.
TEST(DtString, KeysAreFoundAndStringsOrderAcrossTheLimit)
{
    std::string text = "{";
    for (size_t n : kLengths)
        text += (n == kLengths[0] ? "\"" : ",\"") + Letters(n) + "\":" + std::to_string(n);
    text += "}";
    Tree tree;
    ASSERT_EQ(0, dt_load_datatree_string(tree, text.c_str()));
    Tree back;
    const Bytes binary = saveBinary(tree);
    ASSERT_EQ(0, dt_load_datatree_bin(back, binary.data(), binary.size()));
    for (dt_datatree_d* t : {tree.t, back.t}) {
        for (size_t i = 0; i < sizeof kLengths / sizeof kLengths[0]; ++i) {
            Value key = str(Letters(kLengths[i]).c_str());
            dt_value_d* found = nullptr;
            size_t at = 0;
            dt_find_object_member_by_key(t, dt_root_as_object(t), key.get(), &found, &at);
            ASSERT_NE(nullptr, found) << kLengths[i];
            EXPECT_EQ(i, at) << kLengths[i];
            EXPECT_EQ(static_cast<int32_t>(kLengths[i]), *static_cast<int32_t*>(dt_value_data(found)));
        }
    }

    // Every pair of a list of strings across the limit compares as strcmp.
    const std::vector<std::string> words = {"",
                                            "a",
                                            "abcdefghijk",
                                            "abcdefghijka",
                                            "abcdefghijj",
                                            "abcdefghijkl",
                                            "abcdefghijklm",
                                            "b",
                                            "abcdefghij"};
    for (const std::string& l : words) {
        for (const std::string& r : words) {
            Value lv = str(l.c_str());
            Value rv = parse(("\"" + r + "\"").c_str());
            const int c = strcmp(l.c_str(), r.c_str());
            EXPECT_EQ(c < 0 ? -1 : c > 0 ? 1 : 0, dt_value_compare(lv.get(), rv.get(), DT_TRUE)) << l << " " << r;
        }
    }
}

// A query's sort moves the elements it orders; strings on both sides of the
// limit come out whole and in order, and a selected string reads as it
// stands in the tree.
TEST(DtString, AQuerySortsAndSelectsStringsAcrossTheLimit)
{
    Tree tree;
    ASSERT_EQ(0, dt_load_datatree_string(tree, "{\"a\":[{\"y\":\"mmmmmmmmmmmm\"},{\"y\":\"b\"},{\"y\":\"zzzzzzzzzzz\"},"
                                               "{\"y\":\"aaaaaaaaaaaaaaaa\"},{\"y\":\"mmmmmmmmmmm\"}]}"));
    dt_command_d* cmd = nullptr;
    dt_create_command(&cmd);
    dt_parse_command(cmd, nullptr, "%s", "from .a select .y orderby");
    dt_value_d* out = nullptr;
    ASSERT_EQ(DTQ_NEW_VALUE, dt_query(tree.root(), cmd, &out));
    dt_destroy_command(cmd);
    EXPECT_EQ("[aaaaaaaaaaaaaaaa,b,mmmmmmmmmmm,mmmmmmmmmmmm,zzzzzzzzzzz]", format(out));
    dt_destroy_value(DT_NO_TREE, out);

    dt_create_command(&cmd);
    dt_parse_command(cmd, nullptr, "%s", "select .a<2>.y");
    out = nullptr;
    ASSERT_EQ(DTQ_REFERENCE, dt_query(tree.root(), cmd, &out));
    dt_destroy_command(cmd);
    ExpectString("zzzzzzzzzzz", out, "selected");
}

} // namespace
