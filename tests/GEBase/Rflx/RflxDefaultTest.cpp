/*
 * Checks that makeDefaultValue hands out pooled values: equal requests give the same ValueData
 * pointer and unequal ones different pointers, so identity is compared as well as content. The
 * cases run from numbers and bools through texts and enums to vectors and boxes held by a custom
 * handler. The last case calls the ordering predicates directly, where two values count as equal
 * when neither is less than the other.
 */
#include <gtest/gtest.h>

#include "GE2D/eDirection.h"
#include "GEBase/RflxDefault.h"

namespace {

using namespace rflx;
typedef tMath::tVector<float, 2> Vec2;
typedef tMath::tAABB<float, 2> Box;

// Goes through assignBase with the argument's own type, so 5 arrives as an int and 5.9 as a
// double. That lets the predicate checks mix operand types.
template <class T>
ValueData defaultBase(T v) {
    ValueData value;
    value.assignBase(v);
    return value;
}

TEST(RflxDefault, NumbersAreInterned) {
    const ValueData* zero = makeDefaultValue(0);
    EXPECT_EQ(zero, makeDefaultValue(0));
    EXPECT_NE(zero, makeDefaultValue(1));
    EXPECT_EQ(vdt_int, zero->type);
    EXPECT_EQ(0, zero->_int);
    // Pools are per type.
    EXPECT_NE(static_cast<const void*>(zero), makeDefaultValue(0u));
    EXPECT_EQ(vdt_uint, makeDefaultValue(0u)->type);
    EXPECT_EQ(makeDefaultValue(2.5f), makeDefaultValue(2.5f));
    // Both would become 2 if the pool compared them as integers, so the fraction has to take part
    // in the key.
    EXPECT_NE(makeDefaultValue(2.5f), makeDefaultValue(2.25f));
    EXPECT_EQ(makeDefaultValue(1LL << 40), makeDefaultValue(1LL << 40));
    // The low 32 bits of both numbers are zero; a key cut to 32 bits would merge them.
    EXPECT_NE(makeDefaultValue(1LL << 40), makeDefaultValue(1LL << 41));
    EXPECT_EQ(vdt_wchar, makeDefaultValue(L'x')->type);
    EXPECT_EQ(vdt_double, makeDefaultValue(0.5)->type);
}

TEST(RflxDefault, BoolPair) {
    const ValueData* no = makeDefaultValue(false);
    const ValueData* yes = makeDefaultValue(true);
    // The two bools are neighbours in one array, false first, so a pointer to false plus one is
    // the pointer to true.
    EXPECT_EQ(no + 1, yes);
    EXPECT_EQ(no, makeDefaultValue(false));
    EXPECT_EQ(yes, makeDefaultValue(true));
    EXPECT_EQ(vdt_bool, yes->type);
    EXPECT_TRUE(yes->_bool);
    EXPECT_FALSE(no->_bool);
}

TEST(RflxDefault, TextsOwnTheirCharacters) {
    std::string text = "Slow";
    const ValueData* slow = makeDefaultValue(text);
    EXPECT_EQ(slow, makeDefaultValue(std::string("Slow")));
    // The source string is changed after the call. The pooled text must still read "Slow", which
    // holds only if the pool keeps its own characters.
    text[0] = 'F';
    EXPECT_STREQ("Slow", slow->_string);
    EXPECT_NE(slow, makeDefaultValue(text));
    // "Slo" is a prefix of "Slow", so the length must count as well as the shared characters.
    EXPECT_NE(slow, makeDefaultValue(std::string("Slo")));

    // The template form keeps a pool of its own.
    const ValueData* templated = makeDefaultValue<std::string>(std::string("Slow"));
    EXPECT_NE(slow, templated);
    EXPECT_EQ(templated, makeDefaultValue<std::string>(std::string("Slow")));
    EXPECT_STREQ("Slow", templated->_string);

    const ValueData* wide = makeDefaultValue(std::wstring(L"w"));
    EXPECT_EQ(wide, makeDefaultValue(std::wstring(L"w")));
    EXPECT_EQ(vdt_wstring, wide->type);
}

TEST(RflxDefault, DirectionsClampToTheFirstItem) {
    const ValueData* left = makeDefaultValue(eDIR_Left);
    EXPECT_EQ(vdt_enum, left->type);
    EXPECT_EQ(ENUM_eDirection::_InitEnumInfo(), left->_enumInfo);
    EXPECT_EQ(findEnumInfo("eDirection"), left->_enumInfo);
    EXPECT_EQ(8u, left->_enumInfo->getCount());
    // Left | Right is no item: pooled as the first item.
    EXPECT_EQ(left, makeDefaultValue(static_cast<eDirection>(5)));
    const ValueData* downRight = makeDefaultValue(eDIR_RightDown);
    EXPECT_NE(left, downRight);
    // The combined direction is an item in its own right with value 12, unlike 5 above, so it
    // keeps its value and its name.
    EXPECT_EQ(12, downRight->_enumValue);
    std::string text;
    EXPECT_TRUE(downRight->toString(text));
    EXPECT_EQ("eDirection::eDIR_RightDown", text);
}

TEST(RflxDefault, FloatMathValues) {
    const ValueData* a = makeDefaultValue(Vec2(1, 9));
    const ValueData* b = makeDefaultValue(Vec2(2, 0));
    EXPECT_NE(a, b);
    EXPECT_EQ(a, makeDefaultValue(Vec2(1, 9)));
    ASSERT_EQ(vdt_custom, a->type);
    EXPECT_STREQ("Vec2f", a->_customHandler->name());
    EXPECT_EQ(9.0f, static_cast<const Vec2*>(a->_custom)->y);

    // Boxes are kept apart by both corners, and an equal box is shared.
    const ValueData* box = makeDefaultValue(Box(Vec2(0, 0), Vec2(1, 1)));
    ASSERT_EQ(vdt_custom, box->type);
    EXPECT_STREQ("Aabb2f", box->_customHandler->name());
    const ValueData* wider = makeDefaultValue(Box(Vec2(0, 0), Vec2(2, 1)));
    // Differs from box only in the min corner, while wider differs only in the max corner. A
    // comparison that looked at one corner would merge one of the pairs.
    const ValueData* moved = makeDefaultValue(Box(Vec2(-1, 0), Vec2(1, 1)));
    EXPECT_NE(box, wider);
    EXPECT_NE(box, moved);
    EXPECT_NE(wider, moved);
    EXPECT_EQ(box, makeDefaultValue(Box(Vec2(0, 0), Vec2(1, 1))));
    EXPECT_EQ(2.0f, static_cast<const Box*>(wider->_custom)->max.x);
}

TEST(RflxDefault, Predicates) {
    // Both operands are compared as int: 5.9 counts as 5, so neither side is less and the two are
    // equal as keys.
    EXPECT_FALSE(ValueDataPred<int>()(defaultBase(5), defaultBase(5.9)));
    EXPECT_FALSE(ValueDataPred<int>()(defaultBase(5.9), defaultBase(5)));
    // Where char is signed, char(200) is -56. The expected result needs an unsigned comparison,
    // 100 < 200.
    EXPECT_TRUE(ValueDataPred<char>()(defaultBase(char(100)), defaultBase(char(200))));
    EXPECT_TRUE(ValueDataPred<wchar_t>()(defaultBase(L'a'), defaultBase(wchar_t(-1))));
    // 4000000000 does not fit a 32-bit int and would turn negative there, so the int 1 must be
    // compared as unsigned.
    EXPECT_TRUE(ValueDataPred<unsigned>()(defaultBase(1), defaultBase(4000000000u)));

    ValueDataPred<std::string> text;
    EXPECT_TRUE(text(ValueData("ab"), ValueData("abc")));
    EXPECT_TRUE(text(ValueData("abc"), ValueData("abd")));
    EXPECT_FALSE(text(ValueData("abd"), ValueData("abc")));
    // A value that is not a text sorts before a text, and the reversed call below must be false to
    // keep the order strict.
    EXPECT_TRUE(text(defaultBase(1), ValueData("a")));
    EXPECT_FALSE(text(ValueData(""), defaultBase(1)));
    // Characters compare as unsigned bytes: 0x61 is below 0xe9, which a signed char would read as
    // -23.
    EXPECT_TRUE(text(ValueData("a"), ValueData("\xe9")));

    ValueDataPred<std::wstring> wide;
    // 0x100 is 256, above 'a' at 97; comparing only the low bytes would see 0 and reverse the
    // result.
    EXPECT_TRUE(wide(ValueData(L"a"), ValueData(L"\x100")));

    ValueData left, right;
    left.assign(eDIR_Left, ENUM_eDirection::_InitEnumInfo());
    right.assign(eDIR_Right, ENUM_eDirection::_InitEnumInfo());
    EXPECT_TRUE(ValueDataPred<eDirection>()(left, right));
    EXPECT_FALSE(ValueDataPred<eDirection>()(right, left));

    const CustomDataHandler* h = ICustomDataHandler<Vec2, true>::defaultHandler();
    Vec2 v19(1, 9), v20(2, 0), v10(1, 0);
    ValueDataPred<Vec2> vectors;
    // The x coordinate decides first, 1 < 2, although y is 9 against 0. In the next check x ties,
    // and y decides with 0 < 9.
    EXPECT_TRUE(vectors(ValueData(&v19, h), ValueData(&v20, h)));
    EXPECT_TRUE(vectors(ValueData(&v10, h), ValueData(&v19, h)));
    EXPECT_FALSE(vectors(ValueData(&v19, h), ValueData(&v10, h)));
    EXPECT_TRUE((ValuePredFunc<Vec2, 2>()(v10, v19)));
}

} // namespace
