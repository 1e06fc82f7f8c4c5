/*
 * Checks the tagged property value: its text forms, copying, equality, reset and the ownership of
 * heap payloads. Tests hold values in Val, which pairs Construct with Destruct around the raw
 * struct, or use the raw struct directly where one value has to die before another is inspected.
 * Text turns a value into a std::string and cross-checks the reported length on the way.
 * CustomBlock builds the length-prefixed blocks that a value takes over through SetCustom.
 */
#include "xui/Core/XuiPropVal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "xui/Core/XuiAlloc.h"

namespace {

// A value that releases itself at the end of the test.
struct Val {
    XUIElementPropVal v;
    Val() { XUIElementPropVal_Construct(&v); }
    ~Val() { XUIElementPropVal_Destruct(&v); }
    // A member-wise copy would hold the same string or block pointer, and both destructors would
    // then release it.
    Val(const Val&) = delete;
    Val& operator=(const Val&) = delete;
};

std::string Text(const XUIElementPropVal* value)
{
    // ToString hands over a string that the caller must release with XuiFree, so the text is
    // copied into result first. The length must count the characters without the terminator. A
    // null pointer becomes "<null>", so it cannot pass for a real result.
    char* text = nullptr;
    EXPECT_EQ(XUI_S_OK, XUIElementPropVal_ToString(value, &text));
    std::string result = text ? text : "<null>";
    uint32_t length = 0;
    EXPECT_EQ(XUI_S_OK, XUIElementPropVal_GetStringLen(value, &length));
    EXPECT_EQ(result.size(), length) << result;
    XuiFree(text);
    return result;
}

// A custom data block: byte count, then the bytes.
void* CustomBlock(const char* bytes, uint32_t n)
{
    // The block must come from XuiAllocFunc because the value that receives it also frees it. The
    // count leaves out its own four bytes: "ab" with n = 2 takes 6 bytes, a count of 2 followed by
    // the two characters.
    char* block = static_cast<char*>(XuiAllocFunc(n + 4));
    memcpy(block, &n, 4);
    memcpy(block + 4, bytes, n);
    return block;
}

TEST(XuiPropVal, TextFormsByTag)
{
    struct Case {
        uint32_t type;
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {XUI_EPT_EMPTY, "anything", ""},
        {XUI_EPT_BOOL, "T", "true"},
        {XUI_EPT_BOOL, "true", "true"},
        {XUI_EPT_BOOL, "Tuesday", "true"},
        {XUI_EPT_BOOL, "1", "false"},  // only a leading t or T is true
        {XUI_EPT_BOOL, "false", "false"},
        {XUI_EPT_BOOL, "", "false"},
        {XUI_EPT_INTEGER, "-42", "-42"},
        {XUI_EPT_INTEGER, "12abc", "12"},
        {XUI_EPT_UNSIGNED, "7", "7"},
        {XUI_EPT_FLOAT, "1.5", "1.500000"},
        {XUI_EPT_FLOAT, "-0.25", "-0.250000"},
        {XUI_EPT_STRING, "Hello, world", "Hello, world"},
        {XUI_EPT_STRING, "", ""},
        {XUI_EPT_COLOR, "0xffffffff", "0xffffffff"},
        {XUI_EPT_COLOR, "ff000000", "0xff000000"},
        {XUI_EPT_COLOR, "0x80ff4001", "0x80ff4001"},
        {XUI_EPT_COLOR, "0x0", "0x0"},
        {XUI_EPT_VECTOR, "1,2,3", "1.000000,2.000000,3.000000"},
        {XUI_EPT_VECTOR, "1,2", "1.000000,2.000000,0.000000"},  // missing components stay 0
        {XUI_EPT_VECTOR, "", "0.000000,0.000000,0.000000"},
        {XUI_EPT_QUATERNION, "0,0,0,1", "0.000000,0.000000,0.000000,1.000000"},
        {XUI_EPT_QUATERNION, "0.5", "0.500000,0.000000,0.000000,0.000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("type ") + std::to_string(c.type) + " \"" + c.in + "\"");
        Val val;
        // Starting from the integer 99 makes a payload that was not replaced visible: the "-42"
        // case would then print 99.
        XUIElementPropVal_SetInt(&val.v, 99);
        ASSERT_EQ(XUI_S_OK, XUIElementPropVal_FromString(&val.v, c.type, c.in));
        EXPECT_EQ(c.type, val.v.type);
        EXPECT_EQ(c.out, Text(&val.v));
    }
}

TEST(XuiPropVal, PrintedForms)
{
    Val white, black, big, unknown;
    XUIElementPropVal_SetColorFromARGB(&white.v, 255, 255, 255, 255);
    EXPECT_EQ("0xffffffff", Text(&white.v));
    XUIElementPropVal_SetColorFromUint(&black.v, 0xff000000u);
    EXPECT_EQ("0xff000000", Text(&black.v));
    uint32_t length = 0;
    EXPECT_EQ(XUI_S_OK, XUIElementPropVal_GetStringLen(&black.v, &length));
    // The length is "0x" plus eight hex digits.
    EXPECT_EQ(10u, length);
    // Unsigned values print through a signed 32-bit form, so 2147483648 comes out as -2147483648.
    XUIElementPropVal_SetUint(&big.v, 0x80000000u);
    EXPECT_EQ("-2147483648", Text(&big.v));
    // A tag outside the handled ones still converts with XUI_S_OK, which Text checks, unlike
    // object and custom values, which fail.
    unknown.v.type = 11;
    EXPECT_EQ("", Text(&unknown.v));
}

TEST(XuiPropVal, ColourReadsBackRoundedDown)
{
    Val val, back;
    XUIElementPropVal_Clear(&val.v);
    val.v.type = XUI_EPT_COLOR;
    // The channels are written directly because the setters take 8-bit values, which cannot
    // express 0.5. Printing truncates: 0.5 * 255 = 127.5 becomes 127, or 7f, and the text puts
    // alpha first, giving ff 7f ff 00. Reading back therefore yields 127/255, about 0.498.
    val.v.colorVal = {0.5f, 1.0f, 0.0f, 1.0f};
    std::string text = Text(&val.v);
    EXPECT_EQ("0xff7fff00", text);
    ASSERT_EQ(XUI_S_OK, XUIElementPropVal_FromString(&back.v, XUI_EPT_COLOR, text.c_str()));
    EXPECT_FLOAT_EQ(127.0f / 255.0f, back.v.colorVal.r);
    EXPECT_FLOAT_EQ(1.0f, back.v.colorVal.a);
}

TEST(XuiPropVal, ObjectsAndCustomValuesHaveNoText)
{
    Val object, custom, target;
    // No IXUIPropObj lives at this address, so nothing here may call through it; the value merely
    // has to carry a non-null pointer.
    XUIElementPropVal_SetIXUIPropObj(&object.v, reinterpret_cast<IXUIPropObj*>(&object));
    XUIElementPropVal_SetCustom(&custom.v, CustomBlock("ab", 2), nullptr);
    for (XUIElementPropVal* value : {&object.v, &custom.v}) {
        // A recognisable pointer shows that a failed ToString leaves the caller's variable
        // untouched.
        char* text = reinterpret_cast<char*>(0x1);
        uint32_t length = 77;
        EXPECT_EQ(XUI_E_FAIL, XUIElementPropVal_ToString(value, &text));
        EXPECT_EQ(reinterpret_cast<char*>(0x1), text);
        EXPECT_EQ(XUI_E_FAIL, XUIElementPropVal_GetStringLen(value, &length));
    }
    // The integer 5 has to survive the three conversions below. Object and custom tags are refused
    // with an error, while the unknown tag 12 reports success and still changes nothing.
    XUIElementPropVal_SetInt(&target.v, 5);
    EXPECT_EQ(XUI_E_FAIL, XUIElementPropVal_FromString(&target.v, XUI_EPT_OBJECT, "x"));
    EXPECT_EQ(XUI_E_FAIL, XUIElementPropVal_FromString(&target.v, XUI_EPT_CUSTOM, "x"));
    EXPECT_EQ(XUI_S_OK, XUIElementPropVal_FromString(&target.v, 12, "x"));
    EXPECT_EQ(XUI_EPT_INTEGER, target.v.type);
    EXPECT_EQ(5, target.v.intVal);
    EXPECT_EQ(XUI_E_FAIL, XUIElementPropVal_ToBinary(&target.v, nullptr, nullptr));
}

TEST(XuiPropVal, SettersReleaseOwnedPayloads)
{
    // LeakSanitizer reports a string or block that a setter forgets.
    Val val, source;
    // The steps cover each way of replacing an owned payload: string by integer, block by string,
    // and string by a Copy from an integer value.
    XUIElementPropVal_SetString(&val.v, "owned");
    XUIElementPropVal_SetInt(&val.v, 3);
    EXPECT_EQ(XUI_EPT_INTEGER, val.v.type);
    XUIElementPropVal_SetCustom(&val.v, CustomBlock("xyz", 3), nullptr);
    XUIElementPropVal_SetString(&val.v, "again");
    XUIElementPropVal_SetInt(&source.v, 8);
    EXPECT_EQ(XUI_S_OK, XUIElementPropVal_Copy(&val.v, &source.v));
    EXPECT_EQ(XUI_EPT_INTEGER, val.v.type);
    EXPECT_EQ(8, val.v.intVal);

    XUIElementPropVal_SetString(&val.v, "self");
    // Copying a value onto itself must not release the string before it has been duplicated, or
    // the copy would read freed memory.
    EXPECT_EQ(XUI_S_OK, XUIElementPropVal_Copy(&val.v, &val.v));
    EXPECT_STREQ("self", val.v.strVal);
    // The argument is the value's own string, so the setter has to duplicate it before releasing
    // the old one.
    XUIElementPropVal_SetString(&val.v, val.v.strVal);
    EXPECT_STREQ("self", val.v.strVal);
}

TEST(XuiPropVal, CopiesOutliveTheirSource)
{
    XUIElementPropVal source, copy, constructed;
    XUIElementPropVal_Construct(&source);
    XUIElementPropVal_Construct(&copy);
    XUIElementPropVal_SetCustom(&source, CustomBlock("payload", 7), nullptr);
    EXPECT_EQ(XUI_S_OK, XUIElementPropVal_Copy(&copy, &source));
    // CopyConstruct takes raw storage and must ignore what is in it. Treating the 0xAB bytes as an
    // owned pointer would release garbage. Copy, in contrast, needs a constructed target, because
    // it releases the old payload.
    memset(&constructed, 0xAB, sizeof(constructed));
    EXPECT_EQ(XUI_S_OK, XUIElementPropVal_CopyConstruct(&constructed, &source));
    EXPECT_NE(source.customVal.data, copy.customVal.data);
    EXPECT_NE(source.customVal.data, constructed.customVal.data);
    EXPECT_EQ(1, XUIElementPropVal_IsEqual(&copy, &source));
    XUIElementPropVal_Destruct(&source);
    // The + 4 skips the byte count in front of the data.
    EXPECT_EQ(0, memcmp(static_cast<char*>(copy.customVal.data) + 4, "payload", 7));
    EXPECT_EQ(1, XUIElementPropVal_IsEqual(&copy, &constructed));
    XUIElementPropVal_Destruct(&copy);
    XUIElementPropVal_Destruct(&constructed);

    XUIElementPropVal text, textCopy;
    XUIElementPropVal_Construct(&text);
    XUIElementPropVal_SetString(&text, "words");
    XUIElementPropVal_CopyConstruct(&textCopy, &text);
    XUIElementPropVal_Destruct(&text);
    EXPECT_STREQ("words", textCopy.strVal);
    XUIElementPropVal_Destruct(&textCopy);
}

TEST(XuiPropVal, CopyOfCustomValueDoesNotShareTheAuxiliaryBuffer)
{
    // Both values own what they hold: a shared buffer would be freed twice.
    Val source, copy;
    // The source owns a second allocation of 16 bytes here; the copy duplicates the block but gets
    // a null aux.
    XUIElementPropVal_SetCustom(&source.v, CustomBlock("a", 1), XuiAllocFunc(16));
    EXPECT_EQ(XUI_S_OK, XUIElementPropVal_Copy(&copy.v, &source.v));
    EXPECT_EQ(nullptr, copy.v.customVal.aux);
}

TEST(XuiPropVal, Equality)
{
    Val a, b;
    // Floats compare by their bits: 0.0 and -0.0 differ in the sign bit, while a NaN equals its
    // own copy, the reverse of what == gives.
    XUIElementPropVal_SetFloat(&a.v, 0.0f);
    XUIElementPropVal_SetFloat(&b.v, -0.0f);
    EXPECT_EQ(0, XUIElementPropVal_IsEqual(&a.v, &b.v));
    XUIElementPropVal_SetFloat(&a.v, std::nanf(""));
    XUIElementPropVal_Copy(&b.v, &a.v);
    EXPECT_EQ(1, XUIElementPropVal_IsEqual(&a.v, &b.v));

    // The payload is 1 on both sides, so the differing tags alone make the values unequal.
    XUIElementPropVal_SetInt(&a.v, 1);
    XUIElementPropVal_SetUint(&b.v, 1);
    EXPECT_EQ(0, XUIElementPropVal_IsEqual(&a.v, &b.v));

    for (int channel = 0; channel < 4; ++channel) {
        uint8_t argb[4] = {255, 10, 20, 30};
        XUIElementPropVal_SetColorFromARGB(&a.v, argb[0], argb[1], argb[2], argb[3]);
        // Flips the lowest bit of one channel per round, for example 255 to 254 or 10 to 11, so a
        // channel left out of the comparison is noticed.
        argb[channel] ^= 1;
        XUIElementPropVal_SetColorFromARGB(&b.v, argb[0], argb[1], argb[2], argb[3]);
        EXPECT_EQ(0, XUIElementPropVal_IsEqual(&a.v, &b.v)) << channel;
    }

    XUIElementPropVal_SetString(&a.v, "same");
    XUIElementPropVal_SetString(&b.v, "same");
    EXPECT_EQ(1, XUIElementPropVal_IsEqual(&a.v, &b.v));

    XUIElementPropVal_SetCustom(&a.v, CustomBlock("abc", 3), nullptr);
    XUIElementPropVal_SetCustom(&b.v, CustomBlock("abd", 3), nullptr);
    EXPECT_EQ(0, XUIElementPropVal_IsEqual(&a.v, &b.v));
    // "ab" is a prefix of "abc", so the byte counts have to be compared as well as the bytes.
    XUIElementPropVal_SetCustom(&b.v, CustomBlock("ab", 2), nullptr);
    EXPECT_EQ(0, XUIElementPropVal_IsEqual(&a.v, &b.v));
    XUIElementPropVal_SetCustom(&b.v, CustomBlock("abc", 3), nullptr);
    EXPECT_EQ(1, XUIElementPropVal_IsEqual(&a.v, &b.v));

    XUIElementPropVal_Clear(&a.v);
    XUIElementPropVal_Clear(&b.v);
    a.v.type = b.v.type = 11;
    // With an unknown tag the payload takes no part in the comparison: a first word of 1 still
    // equals a cleared value.
    a.v.words[0] = 1;
    EXPECT_EQ(1, XUIElementPropVal_IsEqual(&a.v, &b.v));
}

TEST(XuiPropVal, ResetKeepsPayloadBitsButOwnsNothing)
{
    Val val;
    XUIElementPropVal_SetVector(&val.v, XUIVector{1.0f, 2.0f, 3.0f});
    // A payload without ownership keeps its bits, so y is still 2 although the tag is now empty.
    // An owned string is different: its pointer must become null, or a later release would free it
    // again.
    XUIElementPropVal_Reset(&val.v);
    EXPECT_EQ(XUI_EPT_EMPTY, val.v.type);
    EXPECT_EQ(2.0f, val.v.vecVal.y);
    XUIElementPropVal_SetString(&val.v, "gone");
    XUIElementPropVal_Reset(&val.v);
    EXPECT_EQ(nullptr, val.v.strVal);
}

}  // namespace
