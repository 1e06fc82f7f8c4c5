/*
 * Checks how value handles share, copy and release data tree values. Copying a handle adds a user
 * of the same value, and the last handle to go destroys it; cloneFrom and command queries give
 * separate values instead. Counts of users and of allocations show that nothing is lost or
 * released twice.
 */
#include "data_tree/dt_cpp_helper.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(DtValueHandle, CopiesShareTheValueAndTheLastOneDestroysIt)
{
    int before = dt_allocated();
    {
        dt::Value a(DT_NO_TREE, "[1, 2]");
        {
            dt::Value b = a;
            EXPECT_EQ(a.useCount(), 2);
            EXPECT_TRUE(a == b);
            dt::Value c;
            c = b;
            const dt::Value& itself = c;
            c = itself; // self assignment changes nothing
            EXPECT_EQ(a.useCount(), 3);
        }
        EXPECT_EQ(a.useCount(), 1);
        EXPECT_EQ(a.toString(DT_TRUE), "[1,2]");
        // A released handle is empty: its destructor releases nothing again.
        a.release();
        EXPECT_TRUE(a.isNull());
    }
    EXPECT_EQ(dt_allocated(), before);
}

TEST(DtValueHandle, IdentityAndEquality)
{
    dt::Value a(DT_NO_TREE, "{\"k\": 1}");
    dt::Value b(DT_NO_TREE, "{\"k\": 1}");
    // The operator compares which value is held, while equals compares content.
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a.equals(b));
    dt::Value nullValue(DT_NO_TREE, "null");
    EXPECT_FALSE(nullValue.isNull());
    dt::Value empty;
    EXPECT_TRUE(empty.isNull());
    EXPECT_EQ(empty.toString(DT_TRUE), "");
    dt::Value percent(DT_NO_TREE, "%s", "\"50% off\"");
    EXPECT_EQ(percent.toString(DT_TRUE), "\"50% off\"");
}

TEST(DtValueHandle, TypedValuesFromCodes)
{
    dt::Value s(DT_NO_TREE, nullptr, DT_SHORT, -1);
    EXPECT_EQ(dt_value_type(s), DT_SHORT);
    EXPECT_EQ(s.getValue()->data.i16, -1);
    dt::Value b(DT_NO_TREE, nullptr, DT_BYTE, 300);
    // A byte keeps the low eight bits: 300 - 256 = 44.
    EXPECT_EQ(b.getValue()->data.u8, 44);
    dt::Value f(DT_NO_TREE, nullptr, DT_SINGLE, 0.1);
    EXPECT_EQ(f.getValue()->data.f32, 0.1f);
    dt::Value t(DT_NO_TREE, nullptr, DT_STRING, "word");
    EXPECT_EQ(t.toString(DT_TRUE), "word");
}

TEST(DtValueHandle, CloneFromItsOwnValueKeepsTheSource)
{
    dt::Value a(DT_NO_TREE, "[1, [2, 3]]");
    dt::Value b = a;
    a.cloneFrom(a);
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a.equals(b));
    // Cloning moved a to its own value, so b is the only user left of the old one.
    EXPECT_EQ(b.useCount(), 1);
    // The source is the value a itself holds, so it must be copied before a lets go of it.
    a.cloneFrom(DT_NO_TREE, a.getValue());
    EXPECT_EQ(a.toString(DT_TRUE), "[1,[2,3]]");
    a.swap(b);
    EXPECT_EQ(a.useCount(), 1);
}

TEST(DtCommandHandle, QueryResultsAreOwnCopies)
{
    dt::Value tree(DT_NO_TREE, "{\"RAD\": [1, 2]}");
    dt::Command select("select .RAD");
    dt::Value copy = select.query(tree);
    ASSERT_FALSE(copy.isNull());
    dt_value_d* first = nullptr;
    dt_array_elem_at(DT_NO_TREE, &copy.getValue()->data.arr, 0, &first);
    // Writing into the copy shows that it shares no elements with the tree, which still reads 1.
    first->data.i32 = 99;
    EXPECT_EQ(tree.toString(DT_TRUE), "{RAD:[1,2]}");
    tree.release();
    EXPECT_EQ(copy.toString(DT_TRUE), "[99,2]");

    dt::Command missing("select .nothing");
    EXPECT_TRUE(missing.query(copy).isNull());
    dt::Command percent("%s", "select .a 'a 100% comment'");
    // The command can be parsed anew; 9 is the full length of "select .b".
    EXPECT_EQ(percent.parse("select .b"), 9);
}

} // namespace
