/*
 * Checks ValueData, a tagged value that holds numbers, text, enums, pointers or custom objects,
 * and DValueStack, a stack of such values with a fixed depth. Most tests run a table of cases
 * through one operation and compare the type and the toString text of the outcome. Custom objects
 * are handled through a table of functions over Tally, whose live count shows whether each clone
 * is released. Mismatched comparisons and stack overflows are reported on standard output, so
 * those tests capture it around the calls.
 */
#include <gtest/gtest.h>

#include <limits>

#include "GEBase/Rflx.h"

namespace {

using namespace rflx;

RFLX_ENUM_REGISTRAR(RflxTSwitch, "RflxTSwitch", {"Off", 0}, {"On", 1});
// The blank in the item name is there for the ToString test, where the text of an enum breaks off
// at it.
RFLX_ENUM_REGISTRAR(RflxTSpaced, "RflxTSpaced", {"two words", 3});

template <class T>
ValueData valueBase(T v) {
    ValueData value;
    value.assignBase(v);
    return value;
}

// A class-less custom record that counts its live objects, so that a leaked
// or shared clone shows.
struct Tally {
    // Shared by all tests in the process, so a test that leaks a Tally upsets the counts of those
    // after it.
    static int live;
    int n = 0;
    Tally() { ++live; }
    // Has to count as well: tallyClone goes through it, and the destructor lowers the count for
    // copies too.
    Tally(const Tally& other) : n(other.n) { ++live; }
    // Makes no new object, so the count stays as it is; tallyCopy relies on that.
    Tally& operator=(const Tally& other) = default;
    ~Tally() { --live; }
};
int Tally::live = 0;

void* tallyCreate() { return new Tally(); }
// Returns a new heap object that the caller must hand to tallyDestroy.
void* tallyClone(const void* src) { return new Tally(*static_cast<const Tally*>(src)); }
void tallyDestroy(void* obj) { delete static_cast<Tally*>(obj); }
void tallyCopy(void* dst, const void* src) { *static_cast<Tally*>(dst) = *static_cast<const Tally*>(src); }
const char* tallyName() { return "RflxTTally"; }
bool tallyEqual(const void* a, const void* b) { return static_cast<const Tally*>(a)->n == static_cast<const Tally*>(b)->n; }
bool tallyLess(const void* a, const void* b) { return static_cast<const Tally*>(a)->n < static_cast<const Tally*>(b)->n; }
// Tests the size before it reads the first character, and fails before it writes to obj, so a
// refused text leaves n as it was.
ErrorCode tallyFromString(void* obj, const char* text, unsigned* size) {
    if (*size == 0 || text[0] < '0' || text[0] > '9')
        return ec_failed;
    static_cast<Tally*>(obj)->n = std::atoi(text);
    return ec_ok;
}
// The "#" sets this text apart from a plain number, which shows that ValueData went through the
// table: n = 7 gives "#7".
ErrorCode tallyToString(const void* obj, char* buffer, unsigned* size) {
    std::snprintf(buffer, *size, "#%d", static_cast<const Tally*>(obj)->n);
    return ec_ok;
}

// Returned by value, so each test owns a table whose address it can compare with the one a
// ValueData keeps.
CustomDataHandler tallyHandler() {
    CustomDataHandler h = {};
    h.name = &tallyName;
    h.create = &tallyCreate;
    h.clone = &tallyClone;
    h.destroy = &tallyDestroy;
    h.copy = &tallyCopy;
    h.equal = &tallyEqual;
    h.less = &tallyLess;
    h.fromString = &tallyFromString;
    h.toString = &tallyToString;
    return h;
}

TEST(RflxValueData, TypeTable) {
    using _internal::GValueDataTypeSizeNameTable;
    // Each entry must sit at the index equal to its own type, because the table is indexed
    // directly by ValueDataType, as below.
    for (uint32_t i = 0; i < vdt_count; ++i)
        EXPECT_EQ(i, uint32_t(GValueDataTypeSizeNameTable[i].value));
    EXPECT_STREQ("unsigned long long", GValueDataTypeSizeNameTable[vdt_ulonglong].name);
    EXPECT_STREQ("Boolean", GValueDataTypeSizeNameTable[vdt_bool].alias);
    EXPECT_EQ(sizeof(long), GValueDataTypeSizeNameTable[vdt_long].size);
    EXPECT_EQ(sizeof(void*), GValueDataTypeSizeNameTable[vdt_pointer].size);
    EXPECT_EQ(0u, GValueDataTypeSizeNameTable[vdt_string].size);
    // The payload holds two pointers: the enum's value and its EnumInfo, the
    // custom object and its table.
    EXPECT_GE(offsetof(ValueData, type), 2 * sizeof(void*));
}

TEST(RflxValueData, ConstructionAndOwnership) {
    EXPECT_EQ(vdt_nil, ValueData().type);
    // Null text gives nil, not an empty string. The casts choose between the narrow and wide
    // constructors.
    EXPECT_EQ(vdt_nil, ValueData(static_cast<const char*>(nullptr)).type);
    EXPECT_EQ(vdt_nil, ValueData(static_cast<const wchar_t*>(nullptr)).type);

    std::string text = "abc";
    ValueData s(text);
    // Changing the source after construction shows that the value has its own copy of the text.
    text[0] = 'x';
    EXPECT_EQ(vdt_string, s.type);
    EXPECT_STREQ("abc", s._string);

    ValueData w(L"wide");
    EXPECT_EQ(vdt_wstring, w.type);
    EXPECT_STREQ(L"wide", w._wstring);

    int target = 0;
    // Only the address is kept. The target lives on the stack, so the value must never free it.
    ValueData p(static_cast<const void*>(&target));
    EXPECT_EQ(vdt_pointer, p.type);
    EXPECT_EQ(&target, p._pointer);

    // A deep copy, and assignment drops the old text.
    ValueData copy(s);
    EXPECT_NE(s._string, copy._string);
    copy = L"other";
    EXPECT_EQ(vdt_wstring, copy.type);
    copy = std::wstring(L"x");
    EXPECT_STREQ(L"x", copy._wstring);

    ValueData a("left");
    ValueData b = valueBase(5);
    // Exchanges the payload along with the type: the int moves to a and the text that a owned
    // moves to b without being lost.
    a.swap(b);
    EXPECT_EQ(vdt_int, a.type);
    EXPECT_EQ(5, a._int);
    EXPECT_STREQ("left", b._string);
    a.swap(a);
    EXPECT_EQ(5, a._int);

    // Resets the payload as well as the type, so no pointer to the freed text remains.
    b.clear();
    EXPECT_EQ(vdt_nil, b.type);
    EXPECT_EQ(nullptr, b._string);
}

TEST(RflxValueData, EnumAssign) {
    const EnumInfo* info = ENUM_RflxTSwitch::_InitEnumInfo();
    ValueData v;
    v.assign(1, info);
    EXPECT_EQ(vdt_enum, v.type);
    EXPECT_EQ(1, v._enumValue);
    EXPECT_EQ(info, v._enumInfo);
    // Not an item: the first item's value.
    v.assign(5, info);
    EXPECT_EQ(0, v._enumValue);
    // A null info leaves the value as it was.
    v.assign(1, nullptr);
    // Still 0 from the assign of 5; a 1 here would mean that the call with the null info had taken
    // effect.
    EXPECT_EQ(0, v._enumValue);
    EXPECT_EQ(vdt_enum, v.type);
}

TEST(RflxValueData, CustomCopyOwnsCloneAndTable) {
    CustomDataHandler handler = tallyHandler();
    Tally t;
    t.n = 7;
    {
        // Clones the object and copies the table, so neither t nor handler is referred to
        // afterwards. Two objects are now alive: t and the clone in a.
        ValueData a(&t, &handler);
        ASSERT_EQ(vdt_custom, a.type);
        EXPECT_NE(&t, a._custom);
        EXPECT_NE(&handler, a._customHandler);
        EXPECT_EQ(2, Tally::live);

        // The copy gets a clone and a table of its own, which makes three live objects. Sharing
        // either one would break b once a is cleared.
        ValueData b(a);
        EXPECT_NE(a._custom, b._custom);
        EXPECT_NE(a._customHandler, b._customHandler);
        EXPECT_EQ(3, Tally::live);
        // Frees the clone in a only; t and the clone in b remain.
        a.clear();
        EXPECT_EQ(2, Tally::live);
        EXPECT_EQ(7, static_cast<Tally*>(b._custom)->n);
        std::string text;
        // Runs through the table that b owns, after the one in a has gone.
        EXPECT_TRUE(b.toString(text));
        EXPECT_EQ("#7", text);

        // A null object: nil, no table copy kept.
        a.assign(nullptr, &handler);
        EXPECT_EQ(vdt_nil, a.type);
        EXPECT_EQ(nullptr, a._customHandler);
        EXPECT_EQ(vdt_nil, ValueData(nullptr, &handler).type);
        EXPECT_EQ(vdt_nil, ValueData(&t, nullptr).type);
    }
    // Leaving the scope released the clone in b, so only t is left.
    EXPECT_EQ(1, Tally::live);
}

TEST(RflxValueData, CustomFromString) {
    CustomDataHandler handler = tallyHandler();
    ValueData v;
    // No object is passed in: the value makes one through the table and then parses the text into
    // it.
    EXPECT_TRUE(v.fromString(vdt_custom, "12", &handler));
    ASSERT_EQ(vdt_custom, v.type);
    EXPECT_EQ(12, static_cast<Tally*>(v._custom)->n);
    // Parsing again through the value's own table copy.
    EXPECT_TRUE(v.fromString(vdt_custom, "13"));
    EXPECT_EQ(13, static_cast<Tally*>(v._custom)->n);
    // Text that does not parse: unchanged, false.
    EXPECT_FALSE(v.fromString(vdt_custom, "x"));
    EXPECT_EQ(13, static_cast<Tally*>(v._custom)->n);
    v.clear();
    // This test has no Tally of its own, so a cleared value must bring the count to zero.
    EXPECT_EQ(0, Tally::live);
}

TEST(RflxValueData, ToString) {
    const EnumInfo* spaced = ENUM_RflxTSpaced::_InitEnumInfo();
    int target = 0;
    ValueData enumOn;
    enumOn.assign(1, ENUM_RflxTSwitch::_InitEnumInfo());
    ValueData enumSpaced;
    enumSpaced.assign(3, spaced);
    // Characters print as their codes: '\xfb' is 251, which is 251 - 256 = -5 as a signed char,
    // and L'A' is 65. Floating-point numbers keep six significant digits, so 1.0 / 3 becomes
    // 0.333333. Wide text is cut to the low byte of each character: 0x141 becomes 0x41, which is
    // 'A'. A false result does not always mean empty text, as the row with the spaced enum shows.
    struct Case {
        ValueData value;
        bool ok;
        const char* text;
    } cases[] = {
        {valueBase('\xfb'), true, "-5"},
        {valueBase<unsigned char>(200), true, "200"},
        {valueBase<short>(-300), true, "-300"},
        {valueBase<long long>(-9000000000LL), true, "-9000000000"},
        {valueBase<unsigned long long>(18000000000000000000ULL), true, "18000000000000000000"},
        {valueBase(L'A'), true, "65"},
        {valueBase(0.1f), true, "0.1"},
        {valueBase(1500000.0), true, "1.5e+06"},
        {valueBase(1.0 / 3), true, "0.333333"},
        {valueBase(true), true, "true"},
        {valueBase(false), true, "false"},
        {ValueData("with blanks"), true, "with blanks"},
        {ValueData(L"w\x141"), true, "wA"},
        {enumOn, true, "RflxTSwitch::On"},
        // The token ends at the blank.
        {enumSpaced, false, "RflxTSpaced::two"},
        {ValueData(static_cast<const void*>(nullptr)), true, "nil"},
        {ValueData(static_cast<const void*>(&target)), false, ""},
        {ValueData(), false, ""},
    };
    for (const Case& c : cases) {
        // Starts out filled, so that the rows with empty text prove that the old content is
        // dropped even when the conversion fails.
        std::string out = "stale";
        EXPECT_EQ(c.ok, c.value.toString(out)) << c.text;
        EXPECT_EQ(c.text, out);
    }
}

TEST(RflxValueData, FromString) {
    // Numbers may have blanks around them but no other characters, and must fit the type: 40000 is
    // above the short limit of 32767. A char takes one character, not its code, so "A" gives 65
    // while "65" is refused. For bool, the exact texts "1" and "0" count as digits and "2" is
    // refused; other text is compared with "true" without regard to case or blanks, so "T r u e"
    // is true, while "yes", an empty text and " 1" succeed as false. An unknown enum fails, but an
    // unknown item of a known enum gives the first item.
    struct Case {
        ValueDataType type;
        const char* text;
        bool ok;
        const char* result;   // toString of the value afterwards; "-" for unchanged
    } cases[] = {
        {vdt_char, "A", true, "65"},
        {vdt_char, "65", false, "-"},
        {vdt_uchar, " z ", true, "122"},
        {vdt_int, "  42\t\n", true, "42"},
        {vdt_int, "-7", true, "-7"},
        {vdt_int, "12abc", false, "-"},
        {vdt_int, "", false, "-"},
        {vdt_int, "   ", false, "-"},
        {vdt_int, "99999999999", false, "-"},
        {vdt_short, "40000", false, "-"},
        {vdt_double, "", false, "-"},
        {vdt_double, "2.5e3", true, "2500"},
        {vdt_float, "0.25", true, "0.25"},
        {vdt_ulonglong, "18446744073709551615", true, "18446744073709551615"},
        {vdt_wchar, "66", true, "66"},
        {vdt_bool, " TRUE ", true, "true"},
        {vdt_bool, "T r u e", true, "true"},
        {vdt_bool, "yes", true, "false"},
        {vdt_bool, "", true, "false"},
        {vdt_bool, "1", true, "true"},
        {vdt_bool, "0", true, "false"},
        {vdt_bool, "2", false, "-"},
        {vdt_bool, " 1", true, "false"},
        {vdt_pointer, "anything", true, "nil"},
        {vdt_string, " kept as is ", true, " kept as is "},
        {vdt_enum, "RflxTSwitch::On", true, "RflxTSwitch::On"},
        {vdt_enum, "RflxTSwitch::Missing", true, "RflxTSwitch::Off"},
        {vdt_enum, "RflxTNoSuchEnum::On", false, "-"},
        {vdt_nil, "1", false, "-"},
        {vdt_number_begin, "1", false, "-"},
    };
    // Called for its effect only: the enum rows name RflxTSwitch just in their text, so the enum
    // has to be known before they are parsed.
    ENUM_RflxTSwitch::_InitEnumInfo();
    for (const Case& c : cases) {
        // Starts as the int 123, which no row yields, so a failed parse that touched the value
        // would show in its type or its text.
        ValueData v = valueBase(123);
        EXPECT_EQ(c.ok, v.fromString(c.type, c.text)) << c.type << " '" << c.text << "'";
        std::string out;
        v.toString(out);
        if (std::string(c.result) == "-") {
            EXPECT_EQ(vdt_int, v.type) << c.text;
            EXPECT_EQ("123", out) << c.text;
        } else {
            EXPECT_EQ(c.type, v.type) << c.text;
            EXPECT_EQ(c.result, out) << c.text;
        }
    }

    ValueData w;
    // The byte 0xe9 must widen to 0xe9; as a signed char it is negative, and a plain conversion
    // would extend the sign.
    EXPECT_TRUE(w.fromString(vdt_wstring, "\xe9t"));
    EXPECT_EQ(wchar_t(0xe9), w._wstring[0]);
}

TEST(RflxValueData, Cast) {
    // The results are those of toString followed by fromString on the new type. So 1.5 does not
    // become an int, because "1.5" is not integer text, and true does not either, because its text
    // is "true". 1 becomes a bool but 2 does not. A cast that fails gives nil, whose text is
    // empty.
    struct Case {
        ValueData value;
        ValueDataType type;
        ValueDataType resultType;
        const char* text;
    } cases[] = {
        {valueBase(3), vdt_double, vdt_double, "3"},
        {valueBase(1.5), vdt_int, vdt_nil, ""},
        {valueBase(true), vdt_int, vdt_nil, ""},
        {ValueData("12"), vdt_int, vdt_int, "12"},
        {valueBase(7), vdt_string, vdt_string, "7"},
        {valueBase(1), vdt_bool, vdt_bool, "true"},
        {valueBase(2), vdt_bool, vdt_nil, ""},
        {valueBase(0.1234567f), vdt_double, vdt_double, "0.123457"},
        {ValueData("x"), vdt_pointer, vdt_pointer, "nil"},
        {valueBase(5), vdt_int, vdt_int, "5"},
    };
    for (const Case& c : cases) {
        ValueData result = c.value.cast(c.type);
        EXPECT_EQ(c.resultType, result.type) << c.text;
        std::string out;
        result.toString(out);
        EXPECT_EQ(c.text, out);
    }
    // Only the six digits of the text survive: a direct conversion of the float would stay near
    // 0.1234567.
    EXPECT_DOUBLE_EQ(0.123457, valueBase(0.1234567f).cast(vdt_double)._double);
}

TEST(RflxValueData, Comparisons) {
    // Compared in full with the captured output, so the spelling must match what the operators
    // print, with no newline.
    const char* kMismatch = "ValueData compair type dismatch!";
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    // Lets a table row name its operator; apply turns the name into the call.
    enum Op { EQ, NE, LT, GT, LE, GE };
    auto apply = [](Op op, const ValueData& a, const ValueData& b) {
        switch (op) {
        case EQ: return a == b;
        case NE: return a != b;
        case LT: return a < b;
        case GT: return a > b;
        case LE: return a <= b;
        case GE: return a >= b;
        }
        return false;
    };
    ValueData on, off, other;
    on.assign(1, ENUM_RflxTSwitch::_InitEnumInfo());
    off.assign(0, ENUM_RflxTSwitch::_InitEnumInfo());
    other.assign(3, ENUM_RflxTSpaced::_InitEnumInfo());
    // Two elements of one array, so that the order of their addresses is defined.
    int cells[2];
    // Numbers of different types compare by value: 4000000000u is greater than 1, though it would
    // be -294967296 if squeezed into a 32-bit int. Types that cannot be compared print the message
    // and give false for every operator, so 3 != "3" is false too. Bool does not count as a
    // number, two separate nil values do not match, and enums must be of the same kind. NaN
    // follows the usual floating-point rules and is no mismatch.
    struct Case {
        ValueData a;
        Op op;
        ValueData b;
        bool result;
        bool mismatch;
    } cases[] = {
        {valueBase(3), EQ, valueBase(3.0), true, false},
        {valueBase(3), EQ, ValueData("3"), false, true},
        {valueBase(3), NE, ValueData("3"), false, true},
        {valueBase(4000000000u), GT, valueBase(1), true, false},
        {ValueData(), EQ, ValueData(), false, true},
        {valueBase(-1), LT, valueBase(1), true, false},
        {valueBase(4000000000u), LT, valueBase(4000000001u), true, false},
        {valueBase(false), LT, valueBase(true), true, false},
        {valueBase(2.5f), GE, valueBase(2.5f), true, false},
        {valueBase(kNaN), EQ, valueBase(kNaN), false, false},
        {valueBase(kNaN), NE, valueBase(1.0), true, false},
        {ValueData("abc"), LT, ValueData("abd"), true, false},
        {ValueData("b"), GT, ValueData("abc"), true, false},
        {ValueData(L"same"), EQ, ValueData(L"same"), true, false},
        {on, GT, off, true, false},
        {on, LE, off, false, false},
        {on, EQ, other, false, true},
        {valueBase(true), EQ, valueBase(1), false, true},
        {ValueData(static_cast<const void*>(&cells[0])), LT, ValueData(static_cast<const void*>(&cells[1])),
         true, false},
    };
    for (const Case& c : cases) {
        // Captured separately for each row, so that a message is tied to the comparison that
        // printed it.
        testing::internal::CaptureStdout();
        bool result = apply(c.op, c.a, c.b);
        std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(c.result, result) << "case " << (&c - cases);
        EXPECT_EQ(c.mismatch ? kMismatch : "", printed) << "case " << (&c - cases);
    }

    // A value equals itself, even nil; != on itself still checks the types.
    ValueData nil;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(nil == nil);
    EXPECT_FALSE(nil != nil);
    // A single message for two comparisons, so == on the same object printed nothing.
    EXPECT_EQ(kMismatch, testing::internal::GetCapturedStdout());
}

TEST(RflxValueData, CustomComparisons) {
    CustomDataHandler handler = tallyHandler();
    Tally small, large;
    small.n = 1;
    large.n = 2;
    ValueData a(&small, &handler);
    ValueData b(&large, &handler);
    // The two values hold separate copies of the table, so they cannot be matched by its address.
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(b < a);
    EXPECT_FALSE(a == b);

    // Another type of the same layout, told apart by its name.
    CustomDataHandler renamed = handler;
    // Only the name changes; equal and less stay the same functions.
    renamed.name = [] { return "RflxTOther"; };
    ValueData c(&large, &renamed);
    // By n alone this would be true, as 1 is less than 2; the differing names make it false.
    EXPECT_FALSE(a < c);
}

TEST(RflxValueData, IsSpace) {
    // Covers every byte value, including those that are negative as a signed char. Vertical tab
    // and form feed must not count as blanks, unlike in the standard isspace.
    for (int c = 0; c < 256; ++c) {
        bool blank = c == '\t' || c == ' ' || c == '\r' || c == '\n';
        EXPECT_EQ(blank, _isSpace(static_cast<char>(c))) << c;
    }
}

TEST(RflxValueStack, FixedDepth) {
    DVStack* stack = DValueStack::create(2);
    EXPECT_EQ(2u, DValueStack::maxSize(*stack));
    DValueStack::push(*stack, ValueData("a"));
    DValueStack::push(*stack, ValueData("b"));
    testing::internal::CaptureStdout();
    // The stack is full at two values, so this one is dropped with a message and the first two
    // stay in place.
    DValueStack::push(*stack, ValueData("c"));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("DVStack is overflow!"), std::string::npos);
    ASSERT_EQ(2u, DValueStack::size(*stack));
    // Positive positions count from the bottom starting at 1, and negative ones from the top
    // starting at -1. Position 0 gives the same value as 1.
    EXPECT_STREQ("a", DValueStack::getAt(*stack, 1)._string);
    EXPECT_STREQ("a", DValueStack::getAt(*stack, 0)._string);
    EXPECT_STREQ("b", DValueStack::getAt(*stack, -1)._string);
    EXPECT_STREQ("a", DValueStack::getAt(*stack, -2)._string);
    // Positions past the values, from either end, give nil.
    EXPECT_EQ(vdt_nil, DValueStack::getAt(*stack, 3).type);
    EXPECT_EQ(vdt_nil, DValueStack::getAt(*stack, -3).type);
    const DVStack& constStack = *stack;
    EXPECT_STREQ("b", DValueStack::getAt(constStack, 2)._string);

    // Hands the value out and removes it, so top must hold its own text from here on.
    ValueData top = DValueStack::popData(*stack);
    EXPECT_STREQ("b", top._string);
    EXPECT_EQ(1u, DValueStack::size(*stack));
    DValueStack::pop(*stack);
    // The stack is already empty by this call, which must do nothing; popData on an empty stack
    // then gives nil.
    DValueStack::pop(*stack);
    EXPECT_EQ(vdt_nil, DValueStack::popData(*stack).type);
    // Leaves a value on the stack, so that destroy has to deal with one that still owns text.
    DValueStack::push(*stack, ValueData("left behind"));
    DValueStack::destroy(stack);
    DValueStack::destroy(nullptr);
}

// The global stack has a depth of 0, so even the first push overflows.
TEST(RflxValueStack, GlobalRefusesPushes) {
    DVStack* global = DValueStack::getGlobal();
    EXPECT_EQ(&DValueStack::GValueStack, global);
    EXPECT_EQ(0u, DValueStack::maxSize(*global));
    testing::internal::CaptureStdout();
    DValueStack::push(*global, ValueData("x"));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("DVStack is overflow!"), std::string::npos);
    EXPECT_EQ(0u, DValueStack::size(*global));
    // The global stack was not made by create, so destroy must leave it usable: its size is read
    // again right after.
    DValueStack::destroy(global);
    EXPECT_EQ(0u, DValueStack::size(*global));
}

} // namespace
