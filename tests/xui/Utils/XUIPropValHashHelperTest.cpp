/*
 * Checks a pool that stores equal property values once and hands out their indices. AddElement
 * hashes a value, looks through a bucket's chain for an equal one, and returns either that index
 * or the index of a newly stored copy. The tests cover sharing, growth of the bucket table, the
 * type tag's part in equality, clearing, exact hash results and the upper limit on indices.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "xui/Utils/XUIPropValHashHelper.h"

namespace {

// The value owns its copy of the text, so the caller must release it with
// XUIElementPropVal_Destruct.
XUIElementPropVal Str(const char* text)
{
    XUIElementPropVal v;
    XUIElementPropVal_Construct(&v);
    XUIElementPropVal_SetString(&v, text);
    return v;
}

TEST(XUIPropValHashHelper, EqualValuesShareOneIndex)
{
    Xui::XUIPropValHashHelper pool;
    XUIElementPropVal a = Str("Data/UI/a.png");
    XUIElementPropVal b = Str("Data/UI/a.png");
    EXPECT_EQ(0, pool.AddElement(a));
    EXPECT_EQ(0, pool.AddElement(b));
    // mIndices gets an entry for each add, even a repeated one, while mValues grows only for new
    // values.
    EXPECT_EQ((std::vector<uint16_t>{0, 0}), pool.mIndices);
    ASSERT_EQ(1u, pool.mValues.size());
    EXPECT_NE(a.strVal, pool.mValues[0].strVal);  // the pool keeps its own copy
    XUIElementPropVal_Destruct(&a);
    XUIElementPropVal_Destruct(&b);
}

TEST(XUIPropValHashHelper, TheTableGrowsWithTheValuesAndFindsThemAll)
{
    // Round floats hash alike in their low bits; a large scene must not pile
    // them into a few chains, and growing must not lose a value.
    Xui::XUIPropValHashHelper pool;
    const int n = 3000;
    // The first pass stores value k at index k; the second must find the same indices without
    // adding, even though the table has grown since.
    for (int pass = 0; pass < 2; ++pass) {
        for (int k = 0; k < n; ++k) {
            XUIElementPropVal v;
            XUIElementPropVal_Construct(&v);
            XUIElementPropVal_SetFloat(&v, static_cast<float>(k));
            EXPECT_EQ(k, pool.AddElement(v)) << "pass " << pass;
            XUIElementPropVal_Destruct(&v);
        }
    }
    EXPECT_EQ(static_cast<size_t>(n), pool.mValues.size());
    // At least as many buckets as values keeps the average chain at one node or less; the loop
    // below checks that the values are also spread out.
    EXPECT_GE(pool.mBuckets.size(), static_cast<size_t>(n));
    size_t longest = 0;
    for (auto* node : pool.mBuckets) {
        size_t length = 0;
        for (; node; node = node->next)
            ++length;
        longest = std::max(longest, length);
    }
    EXPECT_LE(longest, 12u) << "a chain as long as a fixed table would make it";
}

TEST(XUIPropValHashHelper, TagsKeepValuesApart)
{
    Xui::XUIPropValHashHelper pool;
    XUIElementPropVal i, u, f;
    XUIElementPropVal_Construct(&i);
    XUIElementPropVal_Construct(&u);
    XUIElementPropVal_Construct(&f);
    XUIElementPropVal_SetInt(&i, 1);
    XUIElementPropVal_SetUint(&u, 1);
    XUIElementPropVal_SetFloat(&f, 1.0f);
    // The three values all mean one but differ in type, so they take indices 0, 1 and 2, and
    // adding the int again returns 0.
    EXPECT_EQ(0, pool.AddElement(i));
    EXPECT_EQ(1, pool.AddElement(u));
    EXPECT_EQ(2, pool.AddElement(f));
    EXPECT_EQ(0, pool.AddElement(i));
    EXPECT_EQ(3u, pool.mValues.size());
}

TEST(XUIPropValHashHelper, ClearCacheStartsAgainAtZero)
{
    Xui::XUIPropValHashHelper pool;
    XUIElementPropVal s = Str("x");
    XUIElementPropVal v;
    XUIElementPropVal_Construct(&v);
    XUIElementPropVal_SetVector(&v, XUIVector{1.0f, 2.0f, 3.0f});
    pool.AddElement(s);
    EXPECT_EQ(1, pool.AddElement(v));
    pool.ClearCache();
    EXPECT_TRUE(pool.mValues.empty());
    EXPECT_TRUE(pool.mIndices.empty());
    // The vector had index 1 behind the string; after clearing it is the first value stored and
    // gets 0.
    EXPECT_EQ(0, pool.AddElement(v));
    XUIElementPropVal_Destruct(&s);
}

TEST(XUIPropValHashHelper, Hash)
{
    XUIElementPropVal v;
    XUIElementPropVal_Construct(&v);
    XUIElementPropVal_SetInt(&v, 5);
    // The low four bits hold the type tag and the rest the payload: 5 shifted by four is 80, plus
    // tag 2 gives 82.
    EXPECT_EQ((5u << 4) | 2u, Xui::XUIPropValHashHelper::Hash(v));
    XUIElementPropVal_SetFloat(&v, 0.5f);
    // Floats are scaled by 4096 first, so 0.5 becomes 2048.
    EXPECT_EQ((2048u << 4) | 4u, Xui::XUIPropValHashHelper::Hash(v));
    XUIElementPropVal_SetBool(&v, 7);
    // A bool counts as 0 or 1, so 7 hashes like any other true value.
    EXPECT_EQ((1u << 4) | 1u, Xui::XUIPropValHashHelper::Hash(v));
    XUIElementPropVal_SetString(&v, "");
    EXPECT_EQ(5u, Xui::XUIPropValHashHelper::Hash(v));
    XUIElementPropVal_SetString(&v, "A");
    // 65 is the character code of "A". The product exceeds 32 bits and relies on unsigned
    // wraparound.
    EXPECT_EQ((((65u * 0x2F59Fu) * 0x617B3u) << 4) | 5u, Xui::XUIPropValHashHelper::Hash(v));
    XUIElementPropVal_SetQuaternion(&v, XUIQuaternion{1.0f, 0.0f, 1.0f, 9.0f});
    // The last component, 9, adds nothing to the hash, so quaternions that differ only there share
    // a chain and are told apart by comparison.
    EXPECT_EQ(((4096u + 2u * 4096u) << 4) | 8u, Xui::XUIPropValHashHelper::Hash(v));
    XUIElementPropVal_Destruct(&v);
}

TEST(XUIPropValHashHelper, RefusesMoreThanSixteenBitsOfValues)
{
    Xui::XUIPropValHashHelper pool;
    XUIElementPropVal v;
    XUIElementPropVal_Construct(&v);
    // Fills indices 0 to 65535, the full range of the uint16_t entries in mIndices.
    for (int32_t i = 0; i < 65536; ++i) {
        XUIElementPropVal_SetInt(&v, i);
        ASSERT_EQ(i, pool.AddElement(v));
    }
    XUIElementPropVal_SetInt(&v, 65536);
    // The next new value would need index 65536, which does not fit, so the add fails with -1.
    EXPECT_EQ(-1, pool.AddElement(v));
    XUIElementPropVal_SetInt(&v, 7);  // already pooled: still found
    EXPECT_EQ(7, pool.AddElement(v));
}

}  // namespace
