/*
 * Covers enum registration and the lookups built on it. The registrar macro gives each enum an
 * _InitEnumInfo function that yields one shared EnumInfo, and findEnumInfo returns that same
 * pointer by name. Item lookups then go either through a known EnumInfo or, with
 * findEnumInfoByItemName, across the registered enums.
 */
#include "GEBase/Rflx.h"

#include <gtest/gtest.h>

namespace {

using namespace rflx;

enum class Color { Red = 1, Green = 2, Blue = 4 };
enum class Mood { Calm = 0, Glad = 7 };

RFLX_ENUM_REGISTRAR(RflxTColor, "RflxTColor", {"Red", long(Color::Red)}, {"Green", long(Color::Green)},
                    {"Blue", long(Color::Blue)});
// Both define "RflxTBoth"; "RflxTAEnum" comes first in name order.
RFLX_ENUM_REGISTRAR(RflxTZEnum, "RflxTZEnum", {"RflxTBoth", 20}, {"Only", 21});
RFLX_ENUM_REGISTRAR(RflxTAEnum, "RflxTAEnum", {"RflxTBoth", 10});

// A source file registers its enums from its static initialiser.
const EnumInfo* const gColor = ENUM_RflxTColor::_InitEnumInfo();

TEST(RflxEnum, RegisterOnceByName) {
    ASSERT_NE(nullptr, gColor);
    EXPECT_EQ(gColor, ENUM_RflxTColor::_InitEnumInfo());
    EXPECT_EQ(gColor, findEnumInfo("RflxTColor"));
    EXPECT_STREQ("RflxTColor", gColor->getName());
    EXPECT_EQ(3u, gColor->getCount());

    // A second registration with the same count keeps the first items.
    const EnumValue other[] = {{"Cyan", 8}, {"Magenta", 9}, {"Yellow", 10}};
    // Registering an existing name again returns the existing info and ignores the new items, so
    // pointers already handed out stay valid.
    EXPECT_EQ(gColor, _internal::_addEnumInfo("RflxTColor", other, 3));
    EXPECT_EQ(nullptr, gColor->findItem("Cyan"));
    EXPECT_STREQ("Red", gColor->getItemByIndex(0)->name);

    EXPECT_EQ(nullptr, findEnumInfo("RflxTNoSuchEnum"));
    EXPECT_EQ(nullptr, findEnumInfo(""));
    EXPECT_EQ(nullptr, findEnumInfo(nullptr));

#ifndef NDEBUG
    // With a different count, 2 instead of 3, debug builds stop on an assertion.
    EXPECT_DEATH(_internal::_addEnumInfo("RflxTColor", other, 2), "Enum definition miss match!");
#endif
}

TEST(RflxEnum, ItemQueries) {
    long value = -1;
    unsigned index = 99;
    EXPECT_TRUE(gColor->getValue("Green", &value, &index));
    EXPECT_EQ(2, value);
    EXPECT_EQ(1u, index);
    // getValue takes the bare item name only, whereas findItem below also accepts the form with
    // the enum name in front.
    EXPECT_FALSE(gColor->getValue("RflxTColor::Green", &value, &index));
    // Names are case-sensitive, and both output pointers may be null.
    EXPECT_FALSE(gColor->getValue("green", nullptr, nullptr));

    ASSERT_NE(nullptr, gColor->findItem("RflxTColor::Blue"));
    EXPECT_EQ(4, gColor->findItem("RflxTColor::Blue")->value);
    EXPECT_EQ(4, gColor->findItem("Blue")->value);
    EXPECT_EQ(nullptr, gColor->findItem("Purple"));

    EXPECT_EQ(2u, gColor->getValueIndex(4));
    // 3 is Red and Green combined but no item has that value, so the index comes back with all
    // bits set.
    EXPECT_EQ(0xFFFFFFFFu, gColor->getValueIndex(3));
    EXPECT_STREQ("Green", gColor->findItemByValue(2)->name);
    EXPECT_EQ(nullptr, gColor->findItemByValue(3));
    EXPECT_STREQ("Blue", gColor->getItemByIndex(2)->name);
    EXPECT_EQ(nullptr, gColor->getItemByIndex(3));
}

TEST(RflxEnum, FindByItemName) {
    // The Z enum is asked for before the A enum, so finding "RflxTBoth" in A shows that name order
    // decides, not the order of these calls.
    const EnumInfo* z = ENUM_RflxTZEnum::_InitEnumInfo();
    const EnumInfo* a = ENUM_RflxTAEnum::_InitEnumInfo();
    struct Case {
        const char* text;
        const EnumInfo* expected;
        long value;   // -1: left unchanged
    };
    const Case cases[] = {
        {"RflxTColor::Blue", gColor, 4},
        {"RflxTColor::Purple", gColor, -1},   // the named enum, item not found
        {"RflxTNoSuchEnum::Blue", nullptr, -1},   // other enums are not tried
        {"Blue", gColor, 4},
        {"::Green", gColor, 2},
        {"RflxTBoth", a, 10},
        {"Only", z, 21},
        {"RflxTNoSuchItem", nullptr, -1},
        {"", nullptr, -1},
    };
    for (const Case& c : cases) {
        // Starts at -1 for each case, so a lookup that finds no item can be seen to leave the
        // output alone. "RflxTColor::Purple" still returns the enum, so a non-null result does not
        // prove that value was set.
        long value = -1;
        EXPECT_EQ(c.expected, findEnumInfoByItemName(c.text, &value)) << c.text;
        EXPECT_EQ(c.value, value) << c.text;
    }
    EXPECT_EQ(nullptr, findEnumInfoByItemName(nullptr, nullptr));
    EXPECT_EQ(gColor, findEnumInfoByItemName("Red", nullptr));
}

} // namespace
