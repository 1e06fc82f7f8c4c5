/*
 * Exercises the CustomDataHandler tables, sets of function pointers through which values of
 * arbitrary types are created, copied, compared and turned into text. BaseCustomDataHandler
 * supplies a generic table for a type, and ICustomDataHandler returns that same table with names
 * and text functions put in for the float vectors and boxes. The record types below give the
 * generic table different kinds of construction, copying and destruction to deal with. The final
 * case attaches a table to a registered class, which requires the names and classes of both to
 * agree.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "GEBase/RflxHandler.h"

namespace {

using namespace rflx;
typedef tMath::tVector<float, 2> Vec2;
typedef tMath::tVector<float, 3> Vec3;
typedef tMath::tVector<float, 4> Vec4;
typedef tMath::tAABB<float, 2> Box;

// The record shapes the generic tables serve: a reflected class copied
// member-wise, a class-less one-word handle, a class-less struct with a
// list, and a polymorphic base with a virtual destructor.
struct Phoneme : RflxObject {
    // The function-local static gives this type a single class slot. It is null until
    // registerClass fills it, and registerPhoneme reads it to see whether that has happened.
    static _Class** _class() {
        static _Class* c = nullptr;
        return &c;
    }
    std::string text;
    unsigned flags = 0;
    std::vector<std::string> packages;
};

struct Handle {
    void* object = nullptr;
};

struct Indicator {
    int type = 0;
    std::vector<std::string> names;
};

struct HandlerShape {
    static int destroyed;
    // Counts destructor runs, so a test can tell that an object deleted through an untyped pointer
    // was really destroyed.
    virtual ~HandlerShape() { ++destroyed; }
    int sides = 0;
};
int HandlerShape::destroyed = 0;

// Construction that fails.
struct Refusing {
    // Default construction and copying both throw, which covers the create slot and the clone slot
    // separately.
    Refusing() { throw 1; }
    Refusing(const Refusing&) { throw 2; }
    Refusing& operator=(const Refusing&) = default;
};

// Each test that needs the class calls this, so the tests can run alone or in any order; a
// repeated call returns early. A failed ASSERT here leaves only this function, not the calling
// test.
void registerPhoneme() {
    ASSERT_EQ(ec_ok, initialize());
    if (*Phoneme::_class())
        return;
    ClassInfo info = {};
    info.className = RflxObjectName<Phoneme>::name("RflxTPhoneme");
    // The base class is looked up by name, so initialize() has to come before this registration.
    info.baseClassName = "RflxObject";
    ASSERT_EQ(ec_ok, registerClass(&info, Phoneme::_class()));
}

TEST(RflxHandler, FloatMathTablesArePatchedOnce) {
    const CustomDataHandler* vec2 = ICustomDataHandler<Vec2, true>::defaultHandler();
    // All three expressions give one pointer: the special entries are written into the generic
    // table itself, not into a second table. Users of either template therefore see the same
    // functions.
    EXPECT_EQ(vec2, (BaseCustomDataHandler<Vec2, true>::defaultHandler()));
    EXPECT_EQ(vec2, (ICustomDataHandler<Vec2, true>::defaultHandler()));
    struct Case {
        const CustomDataHandler* handler;
        const char* name;
    } cases[] = {
        {vec2, "Vec2f"},
        {ICustomDataHandler<Vec3, true>::defaultHandler(), "Vec3f"},
        {ICustomDataHandler<Vec4, true>::defaultHandler(), "Vec4f"},
        {ICustomDataHandler<Box, true>::defaultHandler(), "Aabb2f"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(c.name, c.handler->name());
        // Two calls must return the same pointer, not merely equal text, so callers can keep the
        // name.
        EXPECT_EQ(c.handler->name(), c.handler->name());
        EXPECT_EQ(nullptr, c.handler->klass());
        EXPECT_EQ(0u, c.handler->serializerFlag());
        // False means the name is already taken, although no class is behind it.
        EXPECT_FALSE(isUniqueName(c.name));
    }
    // The generic slots stay.
    EXPECT_EQ((&BaseCustomDataHandler<Vec2, true>::clone), vec2->clone);
}

TEST(RflxHandler, FloatMathText) {
    const CustomDataHandler* h = ICustomDataHandler<Box, true>::defaultHandler();
    Box box(Vec2(0, 1), Vec2(2, 3));
    char buffer[1024];
    // Passed by pointer, the size means the buffer's capacity for toString and the text's length
    // for fromString. It is set anew before each use with a changed meaning.
    unsigned size = sizeof(buffer);
    ASSERT_EQ(ec_ok, h->toString(&box, buffer, &size));
    EXPECT_STREQ("0.000000, 1.000000; 2.000000, 3.000000", buffer);

    // Starts with nines so that each of the four coordinates can be seen to be overwritten.
    Box back(Vec2(9, 9), Vec2(9, 9));
    size = static_cast<unsigned>(std::strlen(buffer));
    EXPECT_EQ(ec_ok, h->fromString(&back, buffer, &size));
    EXPECT_EQ(0.0f, back.min.x);
    EXPECT_EQ(1.0f, back.min.y);
    EXPECT_EQ(2.0f, back.max.x);
    EXPECT_EQ(3.0f, back.max.y);

    // Corners are written as they are, even when out of order.
    Box inverted(Vec2(5, 5), Vec2(-1, -1));
    size = sizeof(buffer);
    h->toString(&inverted, buffer, &size);
    EXPECT_STREQ("5.000000, 5.000000; -1.000000, -1.000000", buffer);

    const CustomDataHandler* v2 = ICustomDataHandler<Vec2, true>::defaultHandler();
    struct Case {
        const char* text;
        float x, y;
    } cases[] = {
        {"1.5", 1.5f, 8},        // the rest keeps its value
        {"1,2", 1, 2},           // blanks after a comma are optional
        {"  3 ,\n 4", 3, 8},     // no blank may precede the comma
        {"x, 1", 7, 8},
        {"", 7, 8},
    };
    for (const Case& c : cases) {
        // 7 and 8 mark the coordinates that parsing did not reach. Parsing stops at the first
        // mismatch and still returns ec_ok: "1.5" gives (1.5, 8), and "x, 1" leaves (7, 8) because
        // the 1 is never reached. Callers cannot tell a partial parse from the result code.
        Vec2 v(7, 8);
        unsigned length = static_cast<unsigned>(std::strlen(c.text));
        EXPECT_EQ(ec_ok, v2->fromString(&v, c.text, &length)) << c.text;
        EXPECT_EQ(c.x, v.x) << c.text;
        EXPECT_EQ(c.y, v.y) << c.text;
    }

    // Coordinates are written in fixed notation with six decimals, so 1e6 appears in full and not
    // with an exponent.
    Vec4 v4(1, -2, 3.25f, 1e6f);
    size = sizeof(buffer);
    ICustomDataHandler<Vec4, true>::defaultHandler()->toString(&v4, buffer, &size);
    EXPECT_STREQ("1.000000, -2.000000, 3.250000, 1000000.000000", buffer);

    // The largest text fits the callers' 1024-byte buffer; a short buffer fails.
    Vec4 huge(-3.4e38f, -3.4e38f, -3.4e38f, -3.4e38f);
    size = sizeof(buffer);
    const CustomDataHandler* v4Handler = ICustomDataHandler<Vec4, true>::defaultHandler();
    EXPECT_EQ(ec_ok, v4Handler->toString(&huge, buffer, &size));
    // Each coordinate takes a sign, 39 digits, a point and six decimals, 47 characters. Four of
    // them with three two-character separators make 194.
    EXPECT_LT(std::strlen(buffer), 200u);
    // "1.000000" alone has eight characters and leaves no room for the terminator, so the text
    // cannot fit.
    char small[8];
    size = sizeof(small);
    EXPECT_EQ(ec_failed, v2->toString(&v4, small, &size));
}

TEST(RflxHandler, CreatedVectorsStartAtZero) {
    const CustomDataHandler* h = ICustomDataHandler<Vec3, true>::defaultHandler();
    ValueData v;
    // The text sets only x, so y and z show what the handler put into the new vector before
    // parsing.
    ASSERT_TRUE(v.fromString(vdt_custom, "1.5", h));
    ASSERT_EQ(vdt_custom, v.type);
    const Vec3& parsed = *static_cast<const Vec3*>(v._custom);
    EXPECT_EQ(1.5f, parsed.x);
    EXPECT_EQ(0.0f, parsed.y);
    EXPECT_EQ(0.0f, parsed.z);
    std::string text;
    EXPECT_TRUE(v.toString(text));
    EXPECT_EQ("1.500000, 0.000000, 0.000000", text);

    // create() returns an untyped pointer that the caller owns and must give back to destroy() of
    // the same table.
    Box* box = static_cast<Box*>(ICustomDataHandler<Box, true>::defaultHandler()->create());
    EXPECT_EQ(0.0f, box->min.x);
    EXPECT_EQ(0.0f, box->max.y);
    ICustomDataHandler<Box, true>::defaultHandler()->destroy(box);
}

TEST(RflxHandler, VectorLess) {
    const CustomDataHandler* h2 = ICustomDataHandler<Vec2, true>::defaultHandler();
    // NaN is neither less than nor equal to a number. For (nan, 0) against (1, 5) the x values
    // must settle the answer as false; treating them as a tie would move on to 0 < 5 and give
    // true.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        Vec2 a, b;
        bool less;
    } cases[] = {
        {{1, 5}, {2, 0}, true},
        {{1, 5}, {1, 6}, true},
        {{1, 5}, {1, 5}, false},
        {{2, 0}, {1, 5}, false},
        {{nan, 0}, {1, 5}, false},
        {{1, nan}, {1, 5}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.less, h2->less(&c.a, &c.b)) << c.a.x << "," << c.a.y << " < " << c.b.x << "," << c.b.y;

    const CustomDataHandler* h3 = ICustomDataHandler<Vec3, true>::defaultHandler();
    // The vectors differ only in z, so the comparison has to reach the last coordinate.
    Vec3 a(1, 2, 3), b(1, 2, 4);
    EXPECT_TRUE(h3->less(&a, &b));
    EXPECT_FALSE(h3->less(&b, &a));
    EXPECT_FALSE(h3->less(&a, &a));

    // Boxes: the min corner first, then the max corner.
    const CustomDataHandler* hBox = ICustomDataHandler<Box, true>::defaultHandler();
    // small and wide share the min corner, so max.x decides with 1 < 2. left comes before small
    // because -1 < 0 in min.x settles it, although its min.y is larger.
    Box small(Vec2(0, 0), Vec2(1, 1)), wide(Vec2(0, 0), Vec2(2, 1)), left(Vec2(-1, 5), Vec2(0, 6));
    EXPECT_TRUE(hBox->less(&small, &wide));
    EXPECT_FALSE(hBox->less(&wide, &small));
    EXPECT_TRUE(hBox->less(&left, &small));
    EXPECT_FALSE(hBox->less(&small, &left));
    EXPECT_FALSE(hBox->less(&small, &small));
}

TEST(RflxHandler, RefusedOperations) {
    const CustomDataHandler* h = ICustomDataHandler<Vec2, true>::defaultHandler();
    Vec2 a(1, 2);
    ErrorCode err = ec_ok;
    EXPECT_FALSE((ValueBaseCmp<Vec2, 2>::pred(a, a, &err)));
    EXPECT_EQ(ec_unsupported, err);
    // Reset so that the code left by the vector check cannot satisfy the box check. The error code
    // is needed because a false result alone could also mean "not less".
    err = ec_ok;
    EXPECT_FALSE((ValueBaseCmp<Box, 2>::pred(Box(), Box(), &err)));
    EXPECT_EQ(ec_unsupported, err);

    // No binary form anywhere, and no text form for generic types; the
    // buffer stays as it was.
    char buffer[4] = "abc";
    unsigned size = sizeof(buffer);
    EXPECT_EQ(ec_unsupported, h->toBinary(&a, buffer, &size));
    EXPECT_EQ(ec_unsupported, h->fromBinary(&a, buffer, &size));
    const CustomDataHandler* indicator = BaseCustomDataHandler<Indicator, true>::defaultHandler();
    Indicator record;
    EXPECT_EQ(ec_unsupported, indicator->toString(&record, buffer, &size));
    EXPECT_EQ(ec_unsupported, indicator->fromString(&record, buffer, &size));
    EXPECT_STREQ("abc", buffer);

    // Destroying null is accepted by the patched table and the generic one alike.
    h->destroy(nullptr);
    indicator->destroy(nullptr);

#ifndef NDEBUG
    // These slots are filled but assert when called, so having a function pointer does not mean
    // the operation is supported. Vec4 has no ordering, unlike Vec2 and Vec3, and a type without a
    // registered name asserts in name(). The checks depend on assertions, hence the debug-only
    // block.
    EXPECT_DEATH(h->equal(&a, &a), "equal operator is not implemented!");
    EXPECT_DEATH(h->great(&a, &a), "great operator is not implemented!");
    const CustomDataHandler* h4 = ICustomDataHandler<Vec4, true>::defaultHandler();
    Vec4 a4(1, 2, 3, 4);
    EXPECT_DEATH(h4->less(&a4, &a4), "less operator is not implemented!");
    EXPECT_DEATH(indicator->name(), "Invalid object name");
#endif
}

TEST(RflxHandler, GenericTablesServeEachRecordShape) {
    // Registration comes first because the class slot compared with klass() below is null until
    // then.
    registerPhoneme();
    const CustomDataHandler* phonemes = BaseCustomDataHandler<Phoneme, true>::defaultHandler();
    EXPECT_STREQ("RflxTPhoneme", phonemes->name());
    EXPECT_EQ(*Phoneme::_class(), phonemes->klass());

    Phoneme source;
    source.text = "ba";
    source.flags = 3;
    source.packages = {"one", "two"};
    // The clone is a separate object owned by the caller, released below through the same table.
    Phoneme* clone = static_cast<Phoneme*>(phonemes->clone(&source));
    EXPECT_EQ("ba", clone->text);
    EXPECT_EQ(2u, clone->packages.size());
    Phoneme target;
    phonemes->copy(&target, &source);
    EXPECT_EQ(3u, target.flags);
    EXPECT_EQ("two", target.packages[1]);
    phonemes->destroy(clone);

    const CustomDataHandler* handles = BaseCustomDataHandler<Handle, true>::defaultHandler();
    EXPECT_EQ(nullptr, handles->klass());
    Handle* handle = static_cast<Handle*>(handles->create());
    EXPECT_EQ(nullptr, handle->object);
    Handle full;
    // The handle's own address serves as a convenient non-null pointer; copy must carry over the
    // pointer, not what it points to.
    full.object = &full;
    handles->copy(handle, &full);
    EXPECT_EQ(&full, handle->object);
    handles->destroy(handle);

    // A value of a class-less struct with a list owns its own copy.
    Indicator indicator;
    indicator.names = {"a", "b"};
    ValueData value(&indicator, BaseCustomDataHandler<Indicator, true>::defaultHandler());
    // Emptying the source after the value was built shows that the value cloned the list instead
    // of referring to it.
    indicator.names.clear();
    EXPECT_EQ(2u, static_cast<Indicator*>(value._custom)->names.size());

    // Deleted through the virtual destructor.
    const CustomDataHandler* shapes = BaseCustomDataHandler<HandlerShape, true>::defaultHandler();
    // The counter is static and outlives individual objects, so it is cleared just before the
    // object under test is created.
    HandlerShape::destroyed = 0;
    void* shape = shapes->create();
    // The table receives only a void pointer, so it must restore the right type before deleting
    // for the virtual destructor to run once.
    shapes->destroy(shape);
    EXPECT_EQ(1, HandlerShape::destroyed);
}

TEST(RflxHandler, FailedConstructionGivesNull) {
    const CustomDataHandler* h = BaseCustomDataHandler<Refusing, true>::defaultHandler();
    // Output is captured before the calls because each failure prints one line. The exceptions
    // must not leave the table's functions; the caller just gets null.
    testing::internal::CaptureStdout();
    EXPECT_EQ(nullptr, h->create());
    // The table's address is used merely as a non-null source; the throwing copy constructor never
    // reads it.
    EXPECT_EQ(nullptr, h->clone(h));
    EXPECT_EQ("create custom data failed!\ncreate custom data failed!\n", testing::internal::GetCapturedStdout());
}

TEST(RflxHandler, SetClassDataHandler) {
    registerPhoneme();
    _Class* klass = *Phoneme::_class();
    const CustomDataHandler* phonemes = BaseCustomDataHandler<Phoneme, true>::defaultHandler();
    // Starts non-null, so the null expected after the call proves that the output was written.
    const CustomDataHandler* previous = phonemes;

    EXPECT_TRUE(setClassDataHandler(klass, phonemes, &previous));
    EXPECT_EQ(nullptr, previous);
    EXPECT_EQ(phonemes, klass->customHandler);

    // Another name, a class-less handler, missing slots: refused, unchanged.
    CustomDataHandler renamed = *phonemes;
    // Differs from the class name only in the case of one letter, so names must match exactly. A
    // lambda without captures converts to the plain function pointer the slot holds.
    renamed.name = [] { return "RflxTphoneme"; };
    CustomDataHandler noName = *phonemes;
    noName.name = nullptr;
    CustomDataHandler nullName = *phonemes;
    nullName.name = [] { return static_cast<const char*>(nullptr); };
    CustomDataHandler noClass = *phonemes;
    noClass.klass = [] { return static_cast<_Class*>(nullptr); };
    for (const CustomDataHandler* refused : {&renamed, &noName, &nullName, &noClass}) {
        // Cleared each round to show that a refused call still reports the current handler. The
        // refused tables are local copies, so the class must not keep a pointer to them.
        previous = nullptr;
        EXPECT_FALSE(setClassDataHandler(klass, refused, &previous));
        EXPECT_EQ(phonemes, previous);
        EXPECT_EQ(phonemes, klass->customHandler);
    }

    // A null handler detaches the current one, and the output pointer may be null. This also
    // leaves the class as the test found it, which matters because the class outlives the test.
    EXPECT_TRUE(setClassDataHandler(klass, nullptr, nullptr));
    EXPECT_EQ(nullptr, klass->customHandler);
}

} // namespace
