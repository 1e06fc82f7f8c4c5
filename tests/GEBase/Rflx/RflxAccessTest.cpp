/*
 * Checks the accessors that read and change an object's members through a property definition,
 * here one that holds just an offset. Holder supplies the members, at() makes the definition and
 * base() makes a typed value. Access goes through get, set and get_ref, or through op, which takes
 * its arguments as an array of pointer-sized slots. Plain members come first, then vectors, fixed
 * arrays and maps. A refused value often still gives ec_ok, so the tests look at the member as
 * well as at the result.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <map>

#include "GEBase/RflxAccess.h"

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

using namespace rflx;
typedef tMath::tVector<float, 2> Vec2;
// Serves as the custom type that a Vec2 member has to refuse.
typedef tMath::tVector<float, 3> Vec3;

// A fixed underlying type, so that a member may hold a number that is no item.
enum RflxTMode : int { RflxTMode_Walk = 2, RflxTMode_Run = 3 };
// Has the same number as RflxTMode_Walk, so an accessor that compared numbers alone would accept
// it for a RflxTMode member.
enum RflxTOther { RflxTOther_One = 2 };

} // namespace

RFLX_ENUM_REGISTRAR(RflxTMode, "RflxTMode", {"Walk", RflxTMode_Walk}, {"Run", RflxTMode_Run});
RFLX_ENUM_REGISTRAR(RflxTOther, "RflxTOther", {"One", RflxTOther_One});
RFLX_ENUM_TYPE(RflxTMode, ENUM_RflxTMode);
RFLX_ENUM_TYPE(RflxTOther, ENUM_RflxTOther);

namespace {

// Has a vector of strings, so copies made through the custom handler must run real copy
// construction and not just move bytes.
struct Stub {
    int id = 0;
    std::vector<std::string> names;
};

// The target of every offset below. The tests rely on the initial values, such as "start" and the
// bytes 1 to 4, to see whether a call changed anything.
struct Holder {
    bool flag = false;
    int number = 0;
    float ratio = 0;
    std::string name = "start";
    RflxTMode mode = RflxTMode_Walk;
    Vec2 position = Vec2(0, 0);
    Holder* target = nullptr;
    std::vector<int> numbers;
    std::vector<Holder*> links;
    std::vector<Stub> stubs;
    FArray<unsigned char, 4> bytes = {{1, 2, 3, 4}};
    std::map<std::string, Holder*> words;
};

// All fields but the offset stay zero, so the accessors under test must manage without a name, a
// type or a default.
PropDef at(size_t offset) {
    PropDef def = {};
    def.offset = offset;
    return def;
}

template <class T>
ValueData base(T v) {
    // The C++ type of the argument picks the stored kind: base(7) holds an int, base(8u) an
    // unsigned, base(0.25) a double. Changing a literal's suffix changes what is tested.
    ValueData value;
    value.assignBase(v);
    return value;
}

// Runs an op with its further arguments in pointer-sized slots.
template <class Access>
ErrorCode run(const PropDef& def, void* part, PropOp op, std::initializer_list<void*> args) {
    // The extra null slot keeps data() usable when an op has no arguments. Results come back
    // through the addresses the caller put in the slots, not through this local copy.
    std::vector<void*> slots(args);
    slots.push_back(nullptr);
    return Access::op(&def, part, op, slots.data());
}

// Indexes and counts travel by value inside the slot: arg(3) is the number 3 itself, not the
// address of a 3. Outputs and ValueData are passed by address instead.
void* arg(unsigned n) {
    return reinterpret_cast<void*>(static_cast<uintptr_t>(n));
}

TEST(RflxAccess, BaseDataCast) {
    ValueData wide;
    // The low 32 bits are all zero, so the cast to bool below is true only if the full 64 bits are
    // tested.
    wide.assignBase(1LL << 32);
    // Fractions are cut toward zero: -2.7 gives -2, not -3.
    EXPECT_EQ(-2, (BaseDataCastHelper<int, int>::cast(base(-2.7))));
    // A negative floating value stops at 0 for an unsigned target instead of wrapping round.
    EXPECT_EQ(0u, (BaseDataCastHelper<unsigned, unsigned>::cast(base(-1.0f))));
    // Integers wrap rather than saturate: 300 - 256 = 44.
    EXPECT_EQ(44, (BaseDataCastHelper<unsigned char, unsigned char>::cast(base(300))));
    EXPECT_TRUE((BaseDataCastHelper<bool, bool>::cast(wide)));
    // 4294967297 is 2^32 + 1, so the low 32 bits leave 1.
    EXPECT_EQ(1, (BaseDataCastHelper<int, int>::cast(base(4294967297ULL))));
    EXPECT_EQ(1, (BaseDataCastHelper<int, int>::cast(base(true))));
    EXPECT_TRUE((BaseDataCastHelper<bool, bool>::cast(base(0.25))));
    EXPECT_FALSE((BaseDataCastHelper<bool, bool>::cast(base(0.0f))));
    EXPECT_EQ(7.0f, (BaseDataCastHelper<float, float>::cast(base(7))));
    // A char keeps its sign when widened, while the unsigned char on the next line stays 255.
    EXPECT_EQ(-1, (BaseDataCastHelper<int, int>::cast(base('\xff'))));
    EXPECT_EQ(255u, (BaseDataCastHelper<unsigned, unsigned>::cast(base<unsigned char>(255))));
    // Floating values into integers: through 32 bits, saturating.
    EXPECT_EQ(200, static_cast<unsigned char>(BaseDataCastHelper<char, char>::cast(base(200.7))));
    EXPECT_EQ(0x7FFFFFFF, (BaseDataCastHelper<int, int>::cast(base(1e20))));
    // -1e20 first saturates to the lowest 32-bit integer, 0x80000000, and its low 16 bits are 0.
    EXPECT_EQ(0, (BaseDataCastHelper<short, short>::cast(base(-1e20f))));
    // Does not fit in 32 bits, so a 64-bit target must not take the 32-bit way.
    EXPECT_EQ(-5000000000LL, (BaseDataCastHelper<long long, long long>::cast(base(-5e9))));
    EXPECT_EQ(3.5, (BaseDataCastHelper<double, double>::cast(base(3.5f))));
#ifndef NDEBUG
    // The check is an assert and vanishes when NDEBUG is defined, hence the guard.
    EXPECT_DEATH((BaseDataCastHelper<int, int>::cast(ValueData("1"))), "value.type > vdt_base_type_begin");
#endif
}

TEST(RflxAccess, PlainNumbers) {
    Holder h;
    PropDef number = at(offsetof(Holder, number));
    PropDef flag = at(offsetof(Holder, flag));
    PropDef ratio = at(offsetof(Holder, ratio));
    typedef ValueDataTypeAccesser<int> IntAccess;

    ValueData in = base(true);
    EXPECT_EQ(ec_ok, IntAccess::set(&number, 0, &h, &in));
    EXPECT_EQ(1, h.number);
    in = base(0.25);
    // Tested against zero as a double; cutting 0.25 to an integer first would give false.
    EXPECT_EQ(ec_ok, ValueDataTypeAccesser<bool>::set(&flag, 0, &h, &in));
    EXPECT_TRUE(h.flag);
    in = base(7);
    EXPECT_EQ(ec_ok, ValueDataTypeAccesser<float>::set(&ratio, 0, &h, &in));
    EXPECT_EQ(7.0f, h.ratio);

    // A value of the wrong kind changes nothing.
    in = "12";
    // The refusal is silent: the result is ec_ok and only the member shows that nothing was
    // stored.
    EXPECT_EQ(ec_ok, IntAccess::set(&number, 0, &h, &in));
    EXPECT_EQ(1, h.number);

    ValueData out;
    // A plain member has no elements, so the index 99 is ignored.
    EXPECT_EQ(ec_ok, IntAccess::get(&number, 99, &h, &out));
    EXPECT_EQ(vdt_int, out.type);
    EXPECT_EQ(1, out._int);
    EXPECT_EQ(&h.number, IntAccess::get_ref(&number, 0, &h));
    // The argument array is null, so the refusal must come before any slot is read.
    for (uint32_t op = 0; op <= 17; ++op)
        EXPECT_EQ(ec_unsupported, IntAccess::op(&number, &h, static_cast<PropOp>(op), nullptr));
}

TEST(RflxAccess, PlainStringsEnumsAndPointers) {
    Holder h;
    PropDef name = at(offsetof(Holder, name));
    PropDef mode = at(offsetof(Holder, mode));
    PropDef target = at(offsetof(Holder, target));
    typedef ValueDataTypeAccesser<std::string> StringAccess;
    typedef ValueDataTypeAccesser<RflxTMode> ModeAccess;
    typedef ValueDataTypeAccesser<Holder*> PointerAccess;

    ValueData in = base(5);
    // Numbers are not turned into text: "start" stays.
    EXPECT_EQ(ec_ok, StringAccess::set(&name, 0, &h, &in));
    EXPECT_EQ("start", h.name);
    in = "";
    // An empty string is a value like any other and replaces the old text; it is not taken for a
    // missing one.
    EXPECT_EQ(ec_ok, StringAccess::set(&name, 0, &h, &in));
    EXPECT_EQ("", h.name);
    h.name = "abc";
    ValueData out;
    StringAccess::get(&name, 0, &h, &out);
    EXPECT_STREQ("abc", out._string);

    // A number that is no item reads as the first item.
    h.mode = static_cast<RflxTMode>(5);
    ModeAccess::get(&mode, 0, &h, &out);
    EXPECT_EQ(vdt_enum, out.type);
    EXPECT_EQ(RflxTMode_Walk, out._enumValue);
    EXPECT_EQ(ENUM_RflxTMode::_InitEnumInfo(), out._enumInfo);
    // An item of another enum, refused by its enum info. The member still holds 5, which also
    // shows that the get above did not correct it.
    in.assign(RflxTOther_One, ENUM_RflxTOther::_InitEnumInfo());
    EXPECT_EQ(ec_ok, ModeAccess::set(&mode, 0, &h, &in));
    EXPECT_EQ(5, h.mode);
    in.assign(RflxTMode_Run, ENUM_RflxTMode::_InitEnumInfo());
    EXPECT_EQ(ec_ok, ModeAccess::set(&mode, 0, &h, &in));
    EXPECT_EQ(RflxTMode_Run, h.mode);

    Holder other;
    in = static_cast<const void*>(&other);
    EXPECT_EQ(ec_ok, PointerAccess::set(&target, 0, &h, &in));
    EXPECT_EQ(&other, h.target);
    in = base(1);
    // A number is no address. A plain pointer member keeps its old target here, whereas a vector
    // of pointers gains a null element for the same input.
    PointerAccess::set(&target, 0, &h, &in);
    EXPECT_EQ(&other, h.target);
    PointerAccess::get(&target, 0, &h, &out);
    EXPECT_EQ(vdt_pointer, out.type);
    EXPECT_EQ(&other, out._pointer);
}

TEST(RflxAccess, PlainCustom) {
    Holder h;
    PropDef position = at(offsetof(Holder, position));
    typedef ValueDataTypeAccesser<Vec2> VecAccess;

    Vec2 source(3, 4);
    ValueData in(&source, ICustomDataHandler<Vec2, true>::defaultHandler());
    EXPECT_EQ(ec_ok, VecAccess::set(&position, 0, &h, &in));
    EXPECT_EQ(3.0f, h.position.x);
    EXPECT_EQ(4.0f, h.position.y);

    ValueData out;
    VecAccess::get(&position, 0, &h, &out);
    ASSERT_EQ(vdt_custom, out.type);
    // get hands out a copy, so changing the value cannot reach the member.
    EXPECT_NE(static_cast<void*>(&h.position), out._custom);
    std::string text;
    EXPECT_TRUE(out.toString(text));
    EXPECT_EQ("3.000000, 4.000000", text);

    // Values of other kinds or other custom types are refused.
    Vec3 other(9, 9, 9);
    ValueData wrong(&other, ICustomDataHandler<Vec3, true>::defaultHandler());
    VecAccess::set(&position, 0, &h, &wrong);
    wrong = base(1.0f);
    VecAccess::set(&position, 0, &h, &wrong);
    // 9 would mean that the Vec3 got in, 1 that the float did.
    EXPECT_EQ(3.0f, h.position.x);

    // A pointer member takes a custom value's object address.
    PropDef target = at(offsetof(Holder, target));
    ValueDataTypeAccesser<Holder*>::set(&target, 0, &h, &in);
    // Just the address is taken, with no check of the type behind it. Here target points at a
    // Vec2, so it may be compared but not followed.
    EXPECT_EQ(in._custom, static_cast<void*>(h.target));
}

TEST(RflxAccess, Sequence) {
    Holder h;
    h.numbers = {10, 20, 30};
    PropDef numbers = at(offsetof(Holder, numbers));
    typedef ValueDataTypeAccesser<std::vector<int>> Access;
    ValueData out;
    // Index 3 is the size, the first index outside. The output must stay nil.
    EXPECT_EQ(ec_index_out_of_range, Access::get(&numbers, 3, &h, &out));
    EXPECT_EQ(vdt_nil, out.type);
    EXPECT_EQ(ec_ok, Access::get(&numbers, 2, &h, &out));
    EXPECT_EQ(30, out._int);
    ValueData in = base(2.9);
    EXPECT_EQ(ec_index_out_of_range, Access::set(&numbers, 3, &h, &in));
    EXPECT_EQ(ec_ok, Access::set(&numbers, 0, &h, &in));
    // 2.9 is cut to 2, and this 2 is the first element the table of steps starts from.
    EXPECT_EQ(2, h.numbers[0]);
    EXPECT_EQ(&h.numbers[1], Access::get_ref(&numbers, 1, &h));
    // An index can come from a text path: outside the sequence gives no
    // reference, never a stop.
    EXPECT_EQ(nullptr, Access::get_ref(&numbers, 3, &h));
    // Starts non-null, so the null expected afterwards proves that the op wrote its result.
    void* outside = &h;
    void* outsideArgs[] = {arg(3), &outside};
    // po_ref reports a bad index through a null reference and still returns ec_ok; po_get returns
    // ec_index_out_of_range for the same mistake.
    EXPECT_EQ(ec_ok, Access::op(&numbers, &h, po_ref, outsideArgs));
    EXPECT_EQ(nullptr, outside);

    // One op with its slots, the expected result and the whole vector afterwards. The steps share
    // one vector, so each row starts from the row before it, and moving or removing a row changes
    // those that follow. Note the slot order: po_insert takes the value and then the index, po_set
    // the index and then the value.
    struct Step {
        PropOp op;
        std::vector<void*> args;
        ErrorCode result;
        std::vector<int> after;
    };
    ValueData seven = base(7);
    ValueData eight = base(8u);
    Step steps[] = {
        {po_resize, {arg(5)}, ec_ok, {2, 20, 30, 0, 0}},
        {po_resize, {arg(1)}, ec_ok, {2}},
        {po_push_back, {&seven}, ec_ok, {2, 7}},
        {po_insert, {&eight, arg(1)}, ec_ok, {2, 8, 7}},
        {po_insert, {&eight, arg(3)}, ec_ok, {2, 8, 7, 8}},
        {po_erase, {arg(0)}, ec_ok, {8, 7, 8}},
        {po_pop_back, {}, ec_ok, {8, 7}},
        {po_set, {arg(1), &seven}, ec_ok, {8, 7}},
        {po_set, {arg(2), &eight}, ec_index_out_of_range, {8, 7}},
        {po_reserve, {arg(100)}, ec_ok, {8, 7}},
        {static_cast<PropOp>(10), {}, ec_ok, {8, 7}},
        {static_cast<PropOp>(11), {}, ec_ok, {8, 7}},
        {static_cast<PropOp>(6), {}, ec_unsupported, {8, 7}},
        {static_cast<PropOp>(9), {}, ec_unsupported, {8, 7}},
        // Beyond the caller's limits: refused, nothing changes.
        {po_insert, {&eight, arg(5)}, ec_index_out_of_range, {8, 7}},
        {po_erase, {arg(2)}, ec_index_out_of_range, {8, 7}},
        {po_clear, {}, ec_ok, {}},
        {po_pop_back, {}, ec_index_out_of_range, {}},
    };
    // The vector enters as 2, 20, 30. Inserting at 3 into 2, 8, 7 appends, since an index equal to
    // the size is allowed for po_insert; with two elements left, 5 is refused. po_erase already
    // refuses an index equal to the size.
    for (Step& s : steps) {
        // Steps without arguments would otherwise pass the data() of an empty vector.
        s.args.push_back(nullptr);
        EXPECT_EQ(s.result, Access::op(&numbers, &h, s.op, s.args.data())) << "op " << s.op;
        EXPECT_EQ(s.after, h.numbers) << "op " << s.op;
    }

    // Both outputs start at values the empty vector cannot give, so an op that wrote nothing would
    // be noticed.
    unsigned count = 99;
    bool empty = false;
    void* sizeArgs[] = {&count};
    void* emptyArgs[] = {&empty};
    EXPECT_EQ(ec_ok, Access::op(&numbers, &h, po_size, sizeArgs));
    EXPECT_EQ(ec_ok, Access::op(&numbers, &h, po_empty, emptyArgs));
    EXPECT_EQ(0u, count);
    EXPECT_TRUE(empty);

    h.numbers = {4, 5};
    void* ref = nullptr;
    void* refArgs[] = {arg(1), &ref};
    EXPECT_EQ(ec_ok, Access::op(&numbers, &h, po_ref, refArgs));
    EXPECT_EQ(&h.numbers[1], ref);
    void* getArgs[] = {arg(0), &out};
    EXPECT_EQ(ec_ok, Access::op(&numbers, &h, po_get, getArgs));
    EXPECT_EQ(4, out._int);
    void* pastArgs[] = {arg(2), &out};
    EXPECT_EQ(ec_index_out_of_range, Access::op(&numbers, &h, po_get, pastArgs));
}

TEST(RflxAccess, SequencesOfPointersAndStructs) {
    Holder h, other;
    PropDef links = at(offsetof(Holder, links));
    typedef ValueDataTypeAccesser<std::vector<Holder*>> Links;
    ValueData number = base(3);
    ValueData pointer(static_cast<const void*>(&other));
    void* numberArgs[] = {&number};
    void* pointerArgs[] = {&pointer};
    // The element is added although the value is no pointer; it becomes null, so the size still
    // grows by one.
    Links::op(&links, &h, po_push_back, numberArgs);
    Links::op(&links, &h, po_push_back, pointerArgs);
    ASSERT_EQ(2u, h.links.size());
    EXPECT_EQ(nullptr, h.links[0]);
    EXPECT_EQ(&other, h.links[1]);
    run<Links>(links, &h, po_resize, {arg(3)});
    EXPECT_EQ(nullptr, h.links[2]);

    PropDef stubs = at(offsetof(Holder, stubs));
    typedef ValueDataTypeAccesser<std::vector<Stub>> Stubs;
    Stub source;
    source.id = 4;
    source.names = {"x", "y"};
    ValueData custom(&source, BaseCustomDataHandler<Stub, true>::defaultHandler());
    void* customArgs[] = {&custom};
    Stubs::op(&stubs, &h, po_push_back, customArgs);
    // As with pointers, a value of the wrong kind still adds an element, here a default Stub with
    // id 0.
    Stubs::op(&stubs, &h, po_push_back, numberArgs);
    run<Stubs>(stubs, &h, po_resize, {arg(3)});
    // Element 0 is the copied Stub, 1 comes from the number and 2 from the resize.
    ASSERT_EQ(3u, h.stubs.size());
    EXPECT_EQ(4, h.stubs[0].id);
    EXPECT_EQ(2u, h.stubs[0].names.size());
    EXPECT_EQ(0, h.stubs[1].id);
    EXPECT_EQ(0, h.stubs[2].id);

    ValueData out;
    EXPECT_EQ(ec_ok, Stubs::get(&stubs, 0, &h, &out));
    ASSERT_EQ(vdt_custom, out.type);
    EXPECT_EQ("y", static_cast<Stub*>(out._custom)->names[1]);
    // Writes the copy just read from element 0 back into element 2.
    EXPECT_EQ(ec_ok, Stubs::set(&stubs, 2, &h, &out));
    EXPECT_EQ(4, h.stubs[2].id);
}

TEST(RflxAccess, FixedArray) {
    Holder h;
    PropDef bytes = at(offsetof(Holder, bytes));
    typedef ValueDataTypeAccesser<FArray<unsigned char, 4>> Access;
    // Both outputs start opposite to the expected 4 and false.
    unsigned count = 0;
    bool empty = true;
    EXPECT_EQ(ec_ok, run<Access>(bytes, &h, po_size, {&count}));
    EXPECT_EQ(ec_ok, run<Access>(bytes, &h, po_empty, {&empty}));
    EXPECT_EQ(4u, count);
    EXPECT_FALSE(empty);

    ValueData out;
    EXPECT_EQ(ec_index_out_of_range, run<Access>(bytes, &h, po_get, {arg(4), &out}));
    EXPECT_EQ(ec_ok, run<Access>(bytes, &h, po_get, {arg(3), &out}));
    EXPECT_EQ(vdt_uchar, out.type);
    EXPECT_EQ(4, out._uchar);
    ValueData in = base(300);
    EXPECT_EQ(ec_ok, run<Access>(bytes, &h, po_set, {arg(0), &in}));
    // The number is narrowed as in the plain casts: 300 - 256 = 44.
    EXPECT_EQ(44, h.bytes[0]);
    EXPECT_EQ(ec_index_out_of_range, run<Access>(bytes, &h, po_set, {arg(4), &in}));
    void* ref = nullptr;
    EXPECT_EQ(ec_ok, run<Access>(bytes, &h, po_ref, {arg(2), &ref}));
    EXPECT_EQ(&h.bytes[2], ref);
    EXPECT_EQ(&h.bytes[1], Access::get_ref(&bytes, 1, &h));

    // The length is part of the array's type, so ops that would change it are unsupported. Their
    // slots are null and must not be read.
    for (PropOp op : {po_clear, po_resize, po_push_back, po_pop_back, po_insert, po_erase, po_reserve})
        EXPECT_EQ(ec_unsupported, run<Access>(bytes, &h, op, {nullptr, nullptr})) << op;
    // An index from a text path is checked; indexing past the array is fatal.
    testing::internal::CaptureStdout();
    EXPECT_EQ(ec_index_out_of_range, Access::get(&bytes, 4, &h, &out));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("index 4 is out of range"), std::string::npos);
    // In this style the child process runs the test again from its start, so everything above the
    // death check has to be repeatable.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(h.bytes[4], "FArray: out of range!");
}

TEST(RflxAccess, Map) {
    Holder h, a, b, c;
    h.words["b"] = &b;
    h.words["a"] = &a;
    h.words["ab"] = &c;
    PropDef words = at(offsetof(Holder, words));
    typedef Map_ValueDataTypeAccesser<std::map<std::string, Holder*>, false> Access;

    // Key order: a, ab, b.
    ValueData out;
    EXPECT_EQ(ec_ok, Access::get(&words, 0, &h, &out));
    EXPECT_EQ(&a, out._pointer);
    EXPECT_EQ(ec_ok, Access::get(&words, 1, &h, &out));
    EXPECT_EQ(&c, out._pointer);
    EXPECT_EQ(ec_index_out_of_range, Access::get(&words, 3, &h, &out));
    // Position 2 in key order is "b". The reference is the address of the mapped pointer, not of
    // the Holder it points to.
    EXPECT_EQ(&h.words["b"], Access::get_ref(&words, 2, &h));

    ValueData keyA("a");
    ValueData pointer(static_cast<const void*>(&c));
    // Starts as true, so the false expected below must have been written by the op.
    bool inserted = true;
    EXPECT_EQ(ec_ok, run<Access>(words, &h, po_insert, {&keyA, &pointer, &inserted}));
    EXPECT_FALSE(inserted);
    // An existing key keeps its old pointer. The result is ec_ok all the same, and only the flag
    // tells the caller that nothing was added.
    EXPECT_EQ(&a, h.words["a"]);
    ValueData keyZ("z");
    ValueData number = base(1);
    EXPECT_EQ(ec_ok, run<Access>(words, &h, po_insert, {&keyZ, &number, &inserted}));
    EXPECT_TRUE(inserted);
    // A value that is no pointer is stored as null. Indexing the map would give null for an absent
    // key too, so it is the flag above that proves the insertion.
    EXPECT_EQ(nullptr, h.words["z"]);
    // A key that is no string is the empty key.
    EXPECT_EQ(ec_ok, run<Access>(words, &h, po_insert, {&number, &pointer, &inserted}));
    EXPECT_TRUE(inserted);
    EXPECT_EQ(&c, h.words[""]);

    void* ref = &h;
    ValueData missing("missing");
    // A key that is not found gives ec_ok and a null reference, and is not added: the count of 4
    // further down would be off if it were.
    EXPECT_EQ(ec_ok, run<Access>(words, &h, po_ref, {&missing, &ref}));
    EXPECT_EQ(nullptr, ref);
    EXPECT_EQ(ec_ok, run<Access>(words, &h, po_ref, {&keyA, &ref}));
    EXPECT_EQ(&h.words["a"], ref);

    ValueData key, value;
    // The empty key now sorts first, so the order is "", a, ab, b, z and "a" has moved from
    // position 0 to 1.
    EXPECT_EQ(ec_ok, run<Access>(words, &h, po_get, {arg(1), &key, &value}));
    EXPECT_STREQ("a", key._string);
    EXPECT_EQ(&a, value._pointer);
    ValueData untouchedKey("k"), untouchedValue("v");
    // Here a position past the end gives ec_ok and leaves both outputs alone, unlike Access::get,
    // which returns ec_index_out_of_range.
    EXPECT_EQ(ec_ok, run<Access>(words, &h, po_get, {arg(9), &untouchedKey, &untouchedValue}));
    EXPECT_STREQ("k", untouchedKey._string);
    EXPECT_STREQ("v", untouchedValue._string);

    // set takes pointer values only.
    EXPECT_EQ(ec_ok, Access::set(&words, 1, &h, &number));
    EXPECT_EQ(&a, h.words["a"]);
    EXPECT_EQ(ec_ok, Access::set(&words, 1, &h, &pointer));
    EXPECT_EQ(&c, h.words["a"]);
    EXPECT_EQ(ec_index_out_of_range, Access::set(&words, 9, &h, &pointer));

    unsigned count = 0;
    // Takes the key, not a position. Of the five entries "", a, ab and b remain.
    EXPECT_EQ(ec_ok, run<Access>(words, &h, po_erase, {&keyZ}));
    EXPECT_EQ(ec_ok, run<Access>(words, &h, po_size, {&count}));
    EXPECT_EQ(4u, count);
    // Even po_set is unsupported as an op, although calling set directly with a position works.
    for (PropOp op : {po_resize, po_reserve, po_pop_back, po_push_back, po_set})
        EXPECT_EQ(ec_unsupported, run<Access>(words, &h, op, {nullptr, nullptr})) << op;
    // po_clear needs no arguments, so it must accept a null slot array.
    EXPECT_EQ(ec_ok, Access::op(&words, &h, po_clear, nullptr));
    EXPECT_TRUE(h.words.empty());
}

} // namespace
