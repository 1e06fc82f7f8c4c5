// Trees as the readers build them (from the tree's own blocks): round trips
// of generated documents, edits of loaded containers, values taken out of a
// tree that outlive it, and number spellings typed and converted as the
// standard conversions type and convert them.
#include "DtTestSupport.h"
#include "GeneratedDocuments.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace dttest;

namespace {

TEST(DtLoadedTree, GeneratedDocumentsSurviveTextAndBinaryRoundTrips)
{
    const std::string documents[] = {gendoc::ConfigDocument(), gendoc::SmallNestedDocument(),
                                     gendoc::LargeNestedDocument(), gendoc::SmallMeasuredDocument()};
    for (const std::string& text : documents) {
        Tree first;
        ASSERT_EQ(0, dt_load_datatree_string(first, text.c_str())) << text.substr(0, 80);
        const std::string written = saveText(first);
        const std::vector<unsigned char> binary = saveBinary(first);

        Tree second;
        ASSERT_EQ(0, dt_load_datatree_bin(second, binary.data(), binary.size()));
        EXPECT_EQ(0, dt_value_compare(first.root(), second.root(), DT_TRUE));
        EXPECT_TRUE(written == saveText(second)) << "text, tree, binary, tree, text differ";
        EXPECT_TRUE(binary == saveBinary(second));

        // A reload into the same tree replaces the blocks of the first load.
        ASSERT_EQ(0, dt_load_datatree_string(second, text.c_str()));
        EXPECT_TRUE(written == saveText(second));
    }
}

TEST(DtLoadedTree, LoadedContainersGrowShrinkAndFindByKey)
{
    for (bool binary : {false, true}) {
        Tree source;
        ASSERT_EQ(0, dt_load_datatree_string(source, "{a:[1,2,x], b:{k:v}, a:3, \"c d\":\"\"}"));
        Tree tree;
        if (binary) {
            std::vector<unsigned char> bytes = saveBinary(source);
            ASSERT_EQ(0, dt_load_datatree_bin(tree, bytes.data(), bytes.size()));
        } else {
            ASSERT_EQ(0, dt_load_datatree_string(tree, "{a:[1,2,x], b:{k:v}, a:3, \"c d\":\"\"}"));
        }
        dt_object_d* root = dt_root_as_object(tree);
        Value a = str("a");
        dt_value_d* found = nullptr;
        size_t at = 9;
        dt_find_object_member_by_key(tree, root, a.get(), &found, &at);
        ASSERT_NE(nullptr, found);
        EXPECT_TRUE(at == 0 || at == 2) << "a duplicate key finds one of its members";

        dt_value_d* list = nullptr;
        dt_object_member_at(tree, root, 0, nullptr, &list);
        for (int i = 0; i < 40; ++i) {
            Value v = typed(DT_INT, 100000 + i);
            ASSERT_EQ(DT_OK, dt_add_array_elem(tree, arr(list), v.get(), nullptr));
        }
        EXPECT_EQ(DT_OK, dt_delete_array_elem_at(tree, arr(list), 1));
        size_t count = 0;
        dt_array_elem_count(tree, arr(list), &count);
        EXPECT_EQ(42u, count);

        for (int i = 0; i < 40; ++i) {
            Value key = str(("n" + std::to_string(i)).c_str());
            Value v = typed(DT_BYTE, i);
            ASSERT_EQ(DT_OK, dt_add_object_member(tree, root, key.get(), v.get(), nullptr));
        }
        Value dup = str("b"), v = typed(DT_BYTE, 1);
        EXPECT_EQ(DT_KEY_EXISTS, dt_add_object_member(tree, root, dup.get(), v.get(), nullptr));
        Value n39 = str("n39");
        dt_find_object_member_by_key(tree, root, n39.get(), &found, &at);
        ASSERT_NE(nullptr, found);
        EXPECT_EQ(43u, at);
        EXPECT_EQ(DT_OK, dt_delete_object_member_by_key(tree, root, dup.get()));
        dt_find_object_member_by_key(tree, root, n39.get(), &found, &at);
        EXPECT_EQ(42u, at) << "positions follow a removal";
        const std::string text = format(tree.root());
        EXPECT_EQ(0u, text.find("{a:[1,x,100000,100001,"));
        EXPECT_NE(std::string::npos, text.find(",a:3,\"c d\":\"\",n0:0,n1:1,"));
        EXPECT_EQ(std::string::npos, text.find("b:"));
        dt_unload_datatree(tree);
    }
}

TEST(DtLoadedTree, ValuesTakenOutOutliveTheTree)
{
    Value key = typed(DT_NULL, 0), value = typed(DT_NULL, 0), elem = typed(DT_NULL, 0);
    {
        Tree tree;
        ASSERT_EQ(0, dt_load_datatree_string(tree, "{list:[{deep:[a,b]},two], name:\"long enough text\"}"));
        dt_object_d* root = dt_root_as_object(tree);
        dt_value_d* list = nullptr;
        dt_object_member_at(tree, root, 0, nullptr, &list);
        ASSERT_EQ(DT_OK, dt_remove_array_elem_at(tree, arr(list), 0, elem.get()));
        ASSERT_EQ(DT_OK, dt_remove_object_member_at(tree, root, 0, key.get(), value.get()));
        dt_value_d* rest = nullptr;
        dt_object_member_at(tree, root, 0, nullptr, &rest);
        Value copy = typed(DT_NULL, 0);
        dt_clone_value(tree, rest, copy.get());
        dt_unload_datatree(tree);
        EXPECT_EQ("\"long enough text\"", format(copy.get()));
    }
    EXPECT_EQ("list", format(key.get()));
    EXPECT_EQ("[two]", format(value.get()));
    EXPECT_EQ("{deep:[a,b]}", format(elem.get()));
    // What was taken out can be edited like any value of the heap.
    Value more = str("c");
    dt_value_d* deep = nullptr;
    dt_object_member_at(DT_NO_TREE, obj(elem.get()), 0, nullptr, &deep);
    EXPECT_EQ(DT_OK, dt_add_array_elem(DT_NO_TREE, arr(deep), more.get(), nullptr));
    EXPECT_EQ("{deep:[a,b,c]}", format(elem.get()));
}

// A loaded object's record holds its blocks until its first edit or look-up
// by key, and its key index after that. Objects taken out of the tree, one
// looked up before and one never, keep finding their keys and take edits
// after the tree is gone; a look-up alone still has its index freed by the
// unload (the leak check sees it otherwise).
TEST(DtLoadedTree, ObjectsTakenOutAfterALookUpOrNoneKeepFindingTheirKeys)
{
    std::string text = "{indexed:{";
    for (int i = 1; i <= 20; ++i)
        text += (i > 1 ? ",k" : "k") + std::to_string(i) + ":" + std::to_string(i);
    text += "}, plain:{p:1,q:2}, looked:{a:1}}";
    for (bool binary : {false, true}) {
        Value indexed_key = typed(DT_NULL, 0), indexed = typed(DT_NULL, 0);
        Value plain_key = typed(DT_NULL, 0), plain = typed(DT_NULL, 0);
        {
            Tree tree;
            if (binary) {
                Tree source;
                ASSERT_EQ(0, dt_load_datatree_string(source, text.c_str()));
                std::vector<unsigned char> bytes = saveBinary(source);
                ASSERT_EQ(0, dt_load_datatree_bin(tree, bytes.data(), bytes.size()));
            } else {
                ASSERT_EQ(0, dt_load_datatree_string(tree, text.c_str()));
            }
            dt_object_d* root = dt_root_as_object(tree);
            dt_value_d* member = nullptr;
            size_t at = 0;
            dt_object_member_at(tree, root, 0, nullptr, &member);
            Value k5 = str("k5");
            dt_find_object_member_by_key(tree, obj(member), k5.get(), nullptr, &at);
            EXPECT_EQ(4u, at);
            dt_object_member_at(tree, root, 2, nullptr, &member);
            Value a = str("a");
            dt_find_object_member_by_key(tree, obj(member), a.get(), nullptr, &at);
            EXPECT_EQ(0u, at);
            ASSERT_EQ(DT_OK, dt_remove_object_member_at(tree, root, 1, plain_key.get(), plain.get()));
            ASSERT_EQ(DT_OK, dt_remove_object_member_at(tree, root, 0, indexed_key.get(), indexed.get()));
        } // the tree and its blocks are gone
        EXPECT_EQ("indexed", format(indexed_key.get()));
        struct Case {
            dt_value_d* object;
            const char* found;
            size_t at;
        };
        for (const Case& c : {Case{indexed.get(), "k7", 6}, Case{plain.get(), "q", 1}}) {
            Value key = str(c.found);
            size_t at = 0;
            dt_find_object_member_by_key(DT_NO_TREE, obj(c.object), key.get(), nullptr, &at);
            EXPECT_EQ(c.at, at) << c.found;
            Value added = str("added"), value = typed(DT_INT, 99);
            ASSERT_EQ(DT_OK, dt_add_object_member(DT_NO_TREE, obj(c.object), added.get(), value.get(), nullptr));
            Value again = str("added");
            dt_value_d* found = nullptr;
            dt_find_object_member_by_key(DT_NO_TREE, obj(c.object), again.get(), &found, nullptr);
            ASSERT_NE(nullptr, found) << c.found;
            EXPECT_EQ(99, *static_cast<int32_t*>(dt_value_data(found)));
            ASSERT_EQ(DT_OK, dt_delete_object_member_at(DT_NO_TREE, obj(c.object), 0));
            dt_find_object_member_by_key(DT_NO_TREE, obj(c.object), key.get(), nullptr, &at);
            EXPECT_EQ(c.at - 1, at) << c.found;
        }
        EXPECT_EQ("{q:2,added:99}", format(plain.get()));
    }
}

// An empty object has no member storage: a look-up by key before its first
// member, and the members added after it, keep the index and the members
// together, on the heap and in a loaded tree alike.
TEST(DtLoadedTree, EmptyObjectsAreLookedUpAndGrow)
{
    Tree tree;
    ASSERT_EQ(0, dt_load_datatree_string(tree, "{e:{}}"));
    dt_value_d* loaded = nullptr;
    dt_object_member_at(tree, dt_root_as_object(tree), 0, nullptr, &loaded);
    Value heap = parse("{}");
    for (dt_value_d* v : {loaded, heap.get()}) {
        Value missing = str("k0");
        dt_value_d* found = nullptr;
        size_t at = 0;
        dt_find_object_member_by_key(tree, obj(v), missing.get(), &found, &at);
        EXPECT_EQ(nullptr, found);
        EXPECT_EQ(static_cast<size_t>(-1), at);
        for (int i = 0; i < 20; ++i) {
            Value key = str(("k" + std::to_string(i)).c_str()), value = typed(DT_INT, i);
            ASSERT_EQ(DT_OK, dt_add_object_member(tree, obj(v), key.get(), value.get(), nullptr));
        }
        for (int i = 0; i < 20; ++i) {
            Value key = str(("k" + std::to_string(i)).c_str());
            dt_find_object_member_by_key(tree, obj(v), key.get(), &found, &at);
            ASSERT_NE(nullptr, found) << i;
            EXPECT_EQ(static_cast<size_t>(i), at);
        }
    }
}

// The readers give objects of a few members a smaller record than larger
// ones: either side of that size, from text and from binary, a key is found
// at its first member, edits move the members to the heap and keep finding
// them, and an object raw-moved out of the tree takes edits after the tree
// is gone (the sanitizer build sees a piece the unload or the move missed).
TEST(DtLoadedTree, ObjectsOfEverySizeFindTheirFirstKeyAndTakeEdits)
{
    for (int members : {1, 2, 7, 8, 9, 30}) {
        for (bool binary : {false, true}) {
            std::string object = "{";
            for (int i = 0; i < members; ++i)
                object += (i ? ",k" : "k") + std::to_string(i) + ":" + std::to_string(i);
            const std::string text = object + ",k0:dup}";
            object += "}";
            Tree tree;
            if (binary) {
                Tree source;
                ASSERT_EQ(0, dt_load_datatree_string(source, text.c_str()));
                const std::vector<unsigned char> bytes = saveBinary(source);
                ASSERT_EQ(0, dt_load_datatree_bin(tree, bytes.data(), bytes.size()));
            } else {
                ASSERT_EQ(0, dt_load_datatree_string(tree, text.c_str()));
            }
            SCOPED_TRACE(std::to_string(members) + (binary ? " members, binary" : " members, text"));
            dt_object_d* root = dt_root_as_object(tree);
            auto positionOf = [&](const std::string& name) {
                Value key = str(name.c_str());
                dt_value_d* found = nullptr;
                size_t at = 0;
                dt_find_object_member_by_key(tree, root, key.get(), &found, &at);
                return at;
            };
            EXPECT_EQ(0u, positionOf("k0")) << "the first of two members with the key";
            EXPECT_EQ(static_cast<size_t>(members - 1), positionOf("k" + std::to_string(members - 1)));
            EXPECT_EQ(static_cast<size_t>(-1), positionOf("none"));

            Value key = str("added member with a long key"), value = str("and a long string value too");
            ASSERT_EQ(DT_OK, dt_add_object_member(tree, root, key.get(), value.get(), nullptr));
            EXPECT_EQ(static_cast<size_t>(members + 1), positionOf("added member with a long key"));
            ASSERT_EQ(DT_OK, dt_delete_object_member_at(tree, root, 0));
            EXPECT_EQ(static_cast<size_t>(members - 1), positionOf("k0")) << "the duplicate is found now";

            // Out of the tree by a raw move, the loaded inner object goes on
            // after the unload.
            ASSERT_EQ(0, dt_load_datatree_string(tree, ("[" + object + "]").c_str()));
            dt_value_d* inner = nullptr;
            dt_array_elem_at(tree, arr(tree.root()), 0, &inner);
            ASSERT_NE(nullptr, inner);
            Value out = typed(DT_NULL, 0);
            dt_value_mem_move(out.get(), inner);
            memset(inner, 0, sizeof *inner);
            dt_unload_datatree(tree);
            Value more = str("one more long string value");
            Value moreKey = str(("k" + std::to_string(members)).c_str());
            ASSERT_EQ(DT_OK, dt_add_object_member(DT_NO_TREE, obj(out.get()), moreKey.get(), more.get(), nullptr));
            size_t count = 0;
            dt_object_member_count(DT_NO_TREE, obj(out.get()), &count);
            EXPECT_EQ(static_cast<size_t>(members + 1), count);
        }
    }
}

// An array keeps its count and read-only mark in its value: they travel with
// a raw swap, a clone keeps the mark of a key, and an array emptied by
// removals or cleared grows again.
TEST(DtLoadedTree, ArraysKeepTheirCountAndMarkInTheirValue)
{
    Tree tree;
    ASSERT_EQ(0, dt_load_datatree_string(tree, "{[]:0, [1,2]:1, list:[1,2,3]}"));
    dt_object_d* root = dt_root_as_object(tree);
    Value copy = typed(DT_NULL, 0);
    dt_clone_value(tree, tree.root(), copy.get());
    for (dt_object_d* o : {root, obj(copy.get())}) {
        for (size_t i = 0; i < 2; ++i) {
            dt_value_d* key = nullptr;
            dt_object_member_at(tree, o, i, &key, nullptr);
            Value one = typed(DT_BYTE, 1);
            EXPECT_EQ(DT_READONLY, dt_add_array_elem(tree, arr(key), one.get(), nullptr)) << i;
        }
    }
    dt_value_d* list = nullptr;
    dt_object_member_at(tree, root, 2, nullptr, &list);
    Value mine = parse("[a,b]");
    dt_value_mem_swap(mine.get(), list);
    size_t count = 0;
    dt_array_elem_count(tree, arr(list), &count);
    EXPECT_EQ(2u, count);
    dt_array_elem_count(tree, arr(mine.get()), &count);
    EXPECT_EQ(3u, count);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(DT_OK, dt_delete_array_elem_at(tree, arr(mine.get()), 0));
    Value x = str("x");
    ASSERT_EQ(DT_OK, dt_add_array_elem(tree, arr(mine.get()), x.get(), nullptr));
    EXPECT_EQ("[x]", format(mine.get()));
    ASSERT_EQ(DT_OK, dt_clear_array_elem(tree, arr(list)));
    Value y = str("y");
    ASSERT_EQ(DT_OK, dt_add_array_elem(tree, arr(list), y.get(), nullptr));
    EXPECT_EQ("{[]:0,[1,2]:1,list:[y]}", format(tree.root()));
}

TEST(DtLoadedTree, HeapValuesWrittenIntoALoadedTreeGoWithIt)
{
    // Leak checks of the sanitizer build see a piece the unload missed.
    for (int how = 0; how < 4; ++how) {
        Tree tree;
        ASSERT_EQ(0, dt_load_datatree_string(tree, "{a:[1,[2]], b:{c:d}, e:\"\"}"));
        dt_object_d* root = dt_root_as_object(tree);
        dt_value_d* a = nullptr;
        dt_value_d* b = nullptr;
        dt_object_member_at(tree, root, 0, nullptr, &a);
        dt_object_member_at(tree, root, 1, nullptr, &b);
        Value heap = parse("{x:[\"long string value\",{y:z}]}");
        switch (how) {
        case 0:
            dt_clone_value(tree, heap.get(), a);
            break;
        case 1:
            dt_value_mem_swap(heap.get(), b);
            break;
        case 2: {
            dt_value_d* inner = nullptr;
            dt_array_elem_at(tree, arr(a), 1, &inner);
            ASSERT_EQ(DT_OK, dt_udpate_array_elem_at(tree, arr(inner), 0, heap.get()));
            memset(heap.get(), 0, sizeof(dt_value_d));
            break;
        }
        default: {
            Value key = str("c");
            dt_value_d* found = nullptr;
            dt_find_object_member_by_key(tree, obj(b), key.get(), &found, nullptr);
            ASSERT_NE(nullptr, found);
            ASSERT_EQ(DT_OK, dt_update_object_member_at(tree, obj(b), 0, heap.get()));
            memset(heap.get(), 0, sizeof(dt_value_d));
            break;
        }
        }
        EXPECT_NE(std::string::npos, format(tree.root()).find("long string value")) << how;
        if (how % 2)
            dt_unload_datatree(tree);
        else
            ASSERT_EQ(0, dt_load_datatree_string(tree, "[]")) << "a reload frees the old content";
    }
}

// The typing of the tree reader before it had its own number paths: the
// standard whole-token conversions (integers clamped to 32 bits).
std::string referenceTyping(const std::string& token)
{
    const char* s = token.c_str();
    if (token == "null" || token == "true" || token == "false")
        return token;
    char* end = nullptr;
    if (*s) {
        long l = strtol(s, &end, 0);
        if (end != s && !*end) {
            l = l > INT32_MAX ? INT32_MAX : l < INT32_MIN ? INT32_MIN : l;
            if (l >= 0 && l <= 255)
                return "byte " + std::to_string(l);
            if (l >= -32768 && l <= 32767)
                return "short " + std::to_string(l);
            if (l >= 32768 && l <= 65535)
                return "ushort " + std::to_string(l);
            return "int " + std::to_string(l);
        }
        double d = strtod(s, &end);
        if (end != s && !*end) {
            char buf[64];
            if (token.size() > 7)
                snprintf(buf, sizeof buf, "double %a", d);
            else
                snprintf(buf, sizeof buf, "single %a", static_cast<double>(static_cast<float>(d)));
            return buf;
        }
    }
    return "string " + token;
}

std::string typing(const dt_value_d* v)
{
    char buf[64];
    switch (dt_value_type(v)) {
    case DT_NULL: return "null";
    case DT_BOOL: return v->data.i32 ? "true" : "false";
    case DT_BYTE: return "byte " + std::to_string(v->data.u8);
    case DT_SHORT: return "short " + std::to_string(v->data.i16);
    case DT_USHORT: return "ushort " + std::to_string(v->data.u16);
    case DT_INT: return "int " + std::to_string(v->data.i32);
    case DT_SINGLE: snprintf(buf, sizeof buf, "single %a", static_cast<double>(v->data.f32)); return buf;
    case DT_DOUBLE: snprintf(buf, sizeof buf, "double %a", v->data.f64); return buf;
    case DT_STRING: return std::string("string ") + static_cast<const char*>(dt_value_data(const_cast<dt_value_d*>(v)));
    default: return "?";
    }
}

TEST(DtLoadedTree, NumberSpellingsAreTypedAsTheStandardConversionsTypeThem)
{
    std::vector<std::string> tokens = {
        "0", "-0", "+0", "+5", "00", "007", "0x1F", "-0x10", "255", "256", "65535", "65536", "-32768", "-32769",
        "2147483647", "2147483648", "-2147483649", "999999999999999999", "9999999999999999999", "1.", ".5", "-.5",
        "+.5", ".", "-", "+", "1e3", "1E-2", "-1.5e+2", "inf", "-inf", "Infinity", "nan", "NaN", "nul", "n", "tru",
        "0.1", "0.30000000000000004", "123456.789012345", "1234567.89012345678", "1.0000000000000002",
        "3.4028235e38", "1e400", "0x1p3", "12ab", "1.2.3", "--1", "1-", "0.000001", "100.000000", "-0.0",
        "123456789012345", "-123456789012345", "1234567890123456", "12345678.1234567", "1234567.123456789",
        "123.4567", "-12.345", "-1.2345", "0.", "-0.", "1.x", "5-"};
    gendoc::Random random(77);
    for (int i = 0; i < 2000; ++i) {
        // Random spellings built from the characters numbers are made of.
        static const char kChars[] = "0123456789.-+e";
        std::string t;
        const int n = 1 + random.below(12);
        for (int k = 0; k < n; ++k)
            t += kChars[random.below(static_cast<int>(sizeof kChars) - 1)];
        tokens.push_back(t);
    }
    for (const std::string& token : tokens) {
        // The token ended by each kind of separator, and quoted.
        for (const char* form : {"[%s]", "[%s,1]", "[%s 'note']", "[%s\t]", "[\"%s\"]", "[\" %s\"]"}) {
            char text[128];
            snprintf(text, sizeof text, form, token.c_str());
            const std::string spelled = form[2] == ' ' ? " " + token : token;
            Tree tree;
            ASSERT_EQ(0, dt_load_datatree_string(tree, text)) << text;
            dt_value_d* v = nullptr;
            dt_array_elem_at(tree, arr(tree.root()), 0, &v);
            ASSERT_NE(nullptr, v) << text;
            EXPECT_EQ(referenceTyping(spelled), typing(v)) << text;
        }
    }
}


// Fractions of every length and exponent convert to the same double as
// strtod gives, bit for bit: 17 to 20 digits, halfway cases between two
// doubles (the digits beyond the 17th decide), subnormals, the largest and
// smallest exponents, overflow and underflow, leading zeros, exponent signs
// and mantissas of hundreds of digits; bare in an array and quoted.
TEST(DtLoadedTree, HardDecimalSpellingsConvertAsStrtodDoes)
{
    std::vector<std::string> tokens = {
        "0.30000000000000004", "0.1000000000000000055511151231257827", "1.7976931348623157e308",
        "1.7976931348623158e308", "1.7976931348623159e308", "2.2250738585072014e-308", "2.2250738585072011e-308",
        "4.9406564584124654e-324", "4.9e-324", "2.4703282292062328e-324", "2.4703282292062327e-324",
        "2.47032822920623272e-324", "1e-400", "-1e-400", "1e400", "-1e400", "1e309", "9007199254740993",
        "9007199254740993.0", "9007199254740992.5", "9007199254740993.0000000000000000001", "123456789012345678.9",
        "12345678901234567890.5", "18446744073709551615.0", "18446744073709551616.5", "0.00000000000000000001",
        "0.12345678901234567", "0.123456789012345678", "0.1234567890123456789", "0.12345678901234567890",
        "-0.12345678901234567890", "+0.12345678901234567890", "1.00000000000000011102230246251565404236316680908203125",
        "1.00000000000000011102230246251565404236316680908203124", "1.00000000000000011102230246251565404236316680908203126",
        "00.5", "000000000000000000001.25", "0.5e0", "5e-1", "5E+0", "5e+00000000000000000001", "5e-0000001",
        "1e22", "1e23", "8.98846567431158e307", "3.4028235677973366e38", "1.", ".5e-3", "-.5E3", "1e", "1e+",
        "1e5.5", "1.5e", "--0.1234567890123456", "0x1.8p3", "0x1P-1074", "1.5e3x", "0.12345678901234567e",
        "1e-324", "1e-323", "2e-323", "7e-324", "1.234567890123456789012345678901234567890e-310"};
    // Mantissas of hundreds of digits: just below, at and just above the
    // halfway point between 1 and the next double (1 + 2^-53 exactly), and
    // the smallest subnormal's halfway point written out in full.
    const std::string half = "1.00000000000000011102230246251565404236316680908203125";
    tokens.push_back(half + std::string(400, '0'));
    tokens.push_back(half + std::string(400, '0') + "1");
    tokens.push_back(half.substr(0, half.size() - 1) + "4" + std::string(400, '9'));
    tokens.push_back("0." + std::string(323, '0') + "24703282292062327208828439643411068618252990130716238221279284125033775363510437593264991818081799618989828234772285886546332835517796989819938739800539093906315035659515570226392290858392449105184435931802849936536152500319370457678249219365623669863658480757001585769269903706311928279558551332927834338409351978015531246597263579574622766465272827220056374006485499977096599470454020828166226237857393450736339007967761930577506740176324673600968951340535537458516661134223766678604162159680461914467291840300530057530849048765391711386591646239524912623653881879636239373280423891018672348497668235089863388587925628302755995657524455507255189313690836254779186948667994968324049705821028513185451396213837722826145437693412532098591327667236328125");
    tokens.push_back(tokens.back() + "1");
    tokens.push_back("1" + std::string(310, '0') + ".5");
    tokens.push_back("0." + std::string(300, '0') + "1e300");
    for (const std::string& token : tokens) {
        for (const char* form : {"[%s]", "[%s,1]", "[\"%s\"]"}) {
            std::vector<char> text(token.size() + 16);
            snprintf(text.data(), text.size(), form, token.c_str());
            Tree tree;
            ASSERT_EQ(0, dt_load_datatree_string(tree, text.data())) << text.data();
            dt_value_d* v = nullptr;
            dt_array_elem_at(tree, arr(tree.root()), 0, &v);
            ASSERT_NE(nullptr, v) << text.data();
            EXPECT_EQ(referenceTyping(token), typing(v)) << text.data();
        }
    }
}

// Doubles written exactly ("%.17g") read back as the same double, bit for
// bit, as strtod reads them: random bit patterns of every exponent (a fixed
// seed), bare in a loaded tree's array and quoted (typed token by token).
TEST(DtLoadedTree, DoublesWrittenExactlyReadBackBitForBit)
{
    gendoc::Random random(0x5EED0128);
    std::string text = "[", quoted = "[";
    std::vector<double> expected;
    while (expected.size() < 20000) {
        const uint64_t bits = static_cast<uint64_t>(random.next()) << 32 | random.next();
        double d;
        memcpy(&d, &bits, sizeof d);
        if (!std::isfinite(d))
            continue;
        char spelled[40];
        snprintf(spelled, sizeof spelled, "%.17g", d);
        if (strlen(spelled) <= 7 || !strpbrk(spelled, ".e"))
            continue; // typed as a single, or an integer spelling
        expected.push_back(strtod(spelled, nullptr));
        text += (expected.size() > 1 ? "," : "") + std::string(spelled);
        quoted += (expected.size() > 1 ? ",\"" : "\"") + std::string(spelled) + "\"";
    }
    for (const std::string& form : {text + "]", quoted + "]"}) {
        Tree tree;
        ASSERT_EQ(0, dt_load_datatree_string(tree, form.c_str()));
        size_t count = 0;
        dt_array_elem_count(tree, arr(tree.root()), &count);
        ASSERT_EQ(expected.size(), count);
        for (size_t i = 0; i < count; ++i) {
            dt_value_d* v = nullptr;
            dt_array_elem_at(tree, arr(tree.root()), i, &v);
            ASSERT_EQ(DT_DOUBLE, dt_value_type(v)) << i;
            EXPECT_EQ(0, memcmp(&expected[i], &v->data.f64, sizeof(double))) << i << " " << expected[i];
        }
    }
}

// Fractions of the lengths documents hold: values of every magnitude from
// 1e-9 to 1e9 written with 1 to 19 places, and "%.15g" to "%.17g" (with an
// exponent where the value asks for one), type and convert as strtod reads
// them: 8, 16 and 19 digits read a word at a time, the digits that fit a
// double exactly or not, in one array and each near the text's end.
TEST(DtLoadedTree, FractionsOfEveryLengthConvertAsStrtodDoes)
{
    gendoc::Random random(0x5EED0129);
    std::vector<std::string> tokens;
    for (int i = 0; i < 20000; ++i) {
        const int magnitude = random.below(19) - 9;
        const double v = (random.unit() * 2 - 1) * pow(10.0, magnitude);
        char spelled[48];
        const int form = random.below(4);
        if (form == 0)
            snprintf(spelled, sizeof spelled, "%.*f", 1 + random.below(19), v);
        else
            snprintf(spelled, sizeof spelled, "%.*g", 14 + form, v);
        tokens.push_back(spelled);
    }
    std::string all = "[";
    for (const std::string& token : tokens)
        all += (all.size() > 1 ? "," : "") + token;
    all += "]";
    Tree tree;
    ASSERT_EQ(0, dt_load_datatree_string(tree, all.c_str()));
    size_t count = 0;
    dt_array_elem_count(tree, arr(tree.root()), &count);
    ASSERT_EQ(tokens.size(), count);
    for (size_t i = 0; i < count; ++i) {
        dt_value_d* v = nullptr;
        dt_array_elem_at(tree, arr(tree.root()), i, &v);
        EXPECT_EQ(referenceTyping(tokens[i]), typing(v)) << tokens[i];
    }
    for (size_t i = 0; i < tokens.size(); i += 7) {
        const std::string alone = "[" + tokens[i] + "]";
        Tree one;
        ASSERT_EQ(0, dt_load_datatree_string(one, alone.c_str()));
        dt_value_d* v = nullptr;
        dt_array_elem_at(one, arr(one.root()), 0, &v);
        ASSERT_NE(nullptr, v);
        EXPECT_EQ(referenceTyping(tokens[i]), typing(v)) << alone;
    }
}

} // namespace
