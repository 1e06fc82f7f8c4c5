// Typed property accessors: the get, set, get_ref and op functions of a
// property definition, generated per member type (plain values, enums,
// strings, custom structs, pointers, std::vector, FArray and maps), and the
// conversion of a value to a built-in type.
#pragma once
#include <cstdint>
#include <iterator>
#include <limits>

#include "GEBase/RflxHandler.h"
#include "GEBase/trace.h"

namespace rflx {

// N elements of T in place, nothing else. An index past them is a fatal
// check; the accessors below check their indices first.
template <class T, size_t N>
struct FArray {
    // The index is checked before the element is touched, so a valid index runs from 0 to N - 1;
    // for N of 4, index 4 already fails.
    T& operator[](size_t i) {
        FATAL_CHECK(i < N && "FArray: out of range!");
        return _data[i];
    }
    const T& operator[](size_t i) const {
        FATAL_CHECK(i < N && "FArray: out of range!");
        return _data[i];
    }
    // Public and without a constructor, so an FArray can be brace-initialised like a plain array.
    // Default initialisation leaves number and pointer elements indeterminate.
    T _data[N];
};

// The EnumInfo of an enum type, from its registrar; RFLX_ENUM_TYPE supplies it.
template <class T>
struct EnumTypeInfo;

// Ties an enum type to its registrar (the ENUM_<Id> struct of
// RFLX_ENUM_REGISTRAR, qualified where it is not global). Used at global scope.
#define RFLX_ENUM_TYPE(Type, Registrar)                                          \
    template <>                                                                  \
    struct rflx::EnumTypeInfo<Type> {                                            \
        static const rflx::EnumInfo* get() { return Registrar::_InitEnumInfo(); } \
    }

namespace _internal {

// A floating value as an integer target: through a signed 32-bit integer for
// the narrow signed targets, through an unsigned 32-bit one for the narrow
// unsigned ones and char and wchar_t, directly for the 64-bit ones. Out of
// range values saturate, NaN gives 0, as the device's conversion does.
template <class I>
I _saturate(double d) {
    // NaN is the one value unequal to itself. It has to be caught first: it fails both range
    // comparisons below and would reach the final cast, which is undefined for it.
    if (d != d)
        return 0;
    if (d <= static_cast<double>(std::numeric_limits<I>::min()))
        return std::numeric_limits<I>::min();
    // The comparison must include equality. The largest int64_t rounds up to 2^63 when turned into
    // a double, a value that no longer fits, and >= is what keeps exactly that double away from
    // the cast.
    if (d >= static_cast<double>(std::numeric_limits<I>::max()))
        return std::numeric_limits<I>::max();
    // Only values strictly between the limits arrive here, and the cast drops the fraction toward
    // zero: 2.9 gives 2 and -2.9 gives -2.
    return static_cast<I>(d);
}

// Saturation happens at 32 or 64 bits, not at the width of a narrow target, whose upper bits are
// then cut off. For unsigned char, 300.0 becomes 300 and then 44, while -5.0 saturates to 0. For
// short, 40000.0 passes the int32_t step unchanged and ends as -25536.
template <class TBase>
TBase _castFloating(double d) {
    if constexpr (std::is_floating_point<TBase>::value) {
        return static_cast<TBase>(d);
    } else if constexpr (sizeof(TBase) >= 8) {
        // The choice goes by size, so long takes this branch where it has 64 bits and one of the
        // 32-bit branches where it has 32.
        return _saturate<TBase>(d);
    } else if constexpr (std::is_signed<TBase>::value && !std::is_same<TBase, char>::value &&
                         !std::is_same<TBase, wchar_t>::value) {
        return static_cast<TBase>(_saturate<int32_t>(d));
    } else {
        // Whether char and wchar_t are signed depends on the platform. Sending both this way by
        // name gives the same rule everywhere: -1.0 becomes 0 in a char.
        return static_cast<TBase>(_saturate<uint32_t>(d));
    }
}

} // namespace _internal

// A value of a base type converted to TBase.
template <class T, class TBase>
struct BaseDataCastHelper {
    // The type picks the one field that is read, so callers test isBaseType first, as the
    // arithmetic _ValueIO does. For another type the assertions fire, and with assertions disabled
    // the result is TBase(), that is zero.
    static TBase cast(const ValueData& value) {
        assert(isBaseType(value.type) && "value.type > vdt_base_type_begin && value.type < vdt_base_type_end");
        switch (value.type) {
        case vdt_bool: return static_cast<TBase>(value._bool ? 1 : 0);
        // Passing through signed char fixes the sign on platforms where plain char is unsigned:
        // the byte 0xFF gives -1 in an int everywhere.
        case vdt_char: return static_cast<TBase>(static_cast<signed char>(value._char));
        case vdt_short: return static_cast<TBase>(value._short);
        case vdt_int: return static_cast<TBase>(value._int);
        case vdt_long: return static_cast<TBase>(value._long);
        case vdt_longlong: return static_cast<TBase>(value._longlong);
        // The unsigned step prevents sign extension into a wider target: a 32-bit wchar_t with all
        // bits set gives 4294967295 in a 64-bit integer, not -1.
        case vdt_wchar: return static_cast<TBase>(static_cast<uint32_t>(value._wchar));
        case vdt_uchar: return static_cast<TBase>(value._uchar);
        case vdt_ushort: return static_cast<TBase>(value._ushort);
        case vdt_uint: return static_cast<TBase>(value._uint);
        case vdt_ulong: return static_cast<TBase>(value._ulong);
        case vdt_ulonglong: return static_cast<TBase>(value._ulonglong);
        // Floating sources need their own path, because casting a floating value straight to an
        // integer type that cannot hold it is undefined in C++.
        case vdt_float: return _internal::_castFloating<TBase>(value._float);
        case vdt_double: return _internal::_castFloating<TBase>(value._double);
        default: assert(0 && "0"); return TBase();
        }
    }
};

// To bool: any non-zero number is true.
template <class T>
struct BaseDataCastHelper<T, bool> {
    // Each case compares with zero instead of converting to an integer first, so 0.5 gives true
    // although an int target would receive 0. NaN is unequal to zero and gives true as well.
    static bool cast(const ValueData& value) {
        assert(isBaseType(value.type) && "value.type > vdt_base_type_begin && value.type < vdt_base_type_end");
        switch (value.type) {
        case vdt_bool: return value._bool;
        case vdt_char: return value._char != 0;
        case vdt_short: return value._short != 0;
        case vdt_int: return value._int != 0;
        case vdt_long: return value._long != 0;
        case vdt_longlong: return value._longlong != 0;
        case vdt_wchar: return value._wchar != 0;
        case vdt_uchar: return value._uchar != 0;
        case vdt_ushort: return value._ushort != 0;
        case vdt_uint: return value._uint != 0;
        case vdt_ulong: return value._ulong != 0;
        case vdt_ulonglong: return value._ulonglong != 0;
        case vdt_float: return value._float != 0;
        case vdt_double: return value._double != 0;
        default: assert(0 && "0"); return false;
        }
    }
};

namespace _internal {

void _traceWrongValue(const char* member, const ValueData& value);

// Reads and writes one member or element of type T. A value of the wrong
// kind leaves it unchanged.
template <class T, class Enable = void>
struct _ValueIO {
    static const CustomDataHandler* handler() { return ICustomDataHandler<T, true>::defaultHandler(); }
    static void read(ValueData* out, const T& value) { out->assign(&value, handler()); }
    // The null tests come before the comparison because it reads through _customHandler, and copy
    // is called only with a non-null source. A refusal is just traced; the caller gets no result
    // to test.
    static void write(T& value, const ValueData& in) {
        // The copy slot names the type: a value of another type is refused.
        if (in.type == vdt_custom && in._customHandler && in._custom && in._customHandler->copy == handler()->copy)
            in._customHandler->copy(&value, in._custom);
        else
            _traceWrongValue("custom", in);
    }
};

template <class T>
struct _ValueIO<T, typename std::enable_if<std::is_arithmetic<T>::value>::type> {
    static void read(ValueData* out, const T& value) { out->assignBase(value); }
    // T fills both helper parameters, so a bool member selects the bool helper and other numbers
    // the general one. Integers are narrowed, not saturated: an int value of 300 written to an
    // unsigned char member stores 44.
    static void write(T& value, const ValueData& in) {
        if (isBaseType(in.type))
            value = BaseDataCastHelper<T, T>::cast(in);
        else
            _traceWrongValue("number", in);
    }
};

template <>
struct _ValueIO<std::string> {
    static void read(ValueData* out, const std::string& value) { *out = value; }
    static void write(std::string& value, const ValueData& in) {
        // A null _string is refused along with the other types, since assigning a null char
        // pointer to a std::string is undefined. An empty text is accepted and clears the member.
        if (in.type == vdt_string && in._string)
            value = in._string;
        else
            _traceWrongValue("string", in);
    }
};

// The number of an enum member, through its underlying type: a member may
// hold a number outside the enum's own range.
template <class T>
long _enumNumber(const T& value) {
    // Copying the bytes into the underlying type keeps its width and sign: the byte 0xC8 reads as
    // 200 with unsigned char underneath and as -56 with signed char.
    typename std::underlying_type<T>::type number;
    std::memcpy(&number, &value, sizeof(number));
    return static_cast<long>(number);
}

template <class T>
struct _ValueIO<T, typename std::enable_if<std::is_enum<T>::value>::type> {
    // EnumTypeInfo has no general definition, so an enum without a RFLX_ENUM_TYPE line fails to
    // compile once its accessor is instantiated.
    static void read(ValueData* out, const T& value) { out->assign(_enumNumber(value), EnumTypeInfo<T>::get()); }
    static void write(T& value, const ValueData& in) {
        const EnumInfo* info = EnumTypeInfo<T>::get();
        // Enums are matched by the text of their names, so two distinct EnumInfo objects with the
        // same name are compatible. The null tests must stay ahead of strcmp, which reads through
        // both.
        if (in.type == vdt_enum && in._enumInfo && info && std::strcmp(in._enumInfo->getName(), info->getName()) == 0) {
            // The number is stored without checking that it is an item.
            typename std::underlying_type<T>::type number = static_cast<typename std::underlying_type<T>::type>(in._enumValue);
            // The number has already been cut to the underlying type, so exactly the member's own
            // size is copied: 300 for an enum over unsigned char is stored as 44.
            std::memcpy(&value, &number, sizeof(number));
        } else {
            _traceWrongValue("enum", in);
        }
    }
};

template <class T>
struct _ValueIO<T*> {
    static void read(ValueData* out, T* const& value) { *out = static_cast<const void*>(value); }
    // Both accepted types are read through _pointer. The address is cast to T* without any
    // comparison of the pointed-to type, so the caller has to supply one that really leads to a T.
    // Only the pointer is stored; the member takes over no object.
    static void write(T*& value, const ValueData& in) {
        if (in.type == vdt_pointer || in.type == vdt_custom)
            value = static_cast<T*>(const_cast<void*>(in._pointer));
        else
            _traceWrongValue("pointer", in);
    }
};

template <class T>
T& _member(const PropDef* def, void* part) {
    // The offset counts bytes, hence the char* step. part has to be the start of the object the
    // offset was measured from, and T the member's exact type, as nothing here can verify either.
    return *reinterpret_cast<T*>(static_cast<char*>(part) + def->offset);
}

// The further arguments of an op, one pointer-sized slot each.
inline unsigned _argUnsigned(void* args, unsigned i) {
    // The slot holds the number itself in place of an address: index 3 travels as a pointer with
    // the value 3. Bits beyond the width of unsigned are dropped.
    return static_cast<unsigned>(reinterpret_cast<uintptr_t>(static_cast<void**>(args)[i]));
}
template <class P>
P* _argPointer(void* args, unsigned i) {
    // Here the slot really is an address. A null slot comes back as null, which the ops use to
    // recognise an output the caller does not want.
    return static_cast<P*>(static_cast<void**>(args)[i]);
}

ErrorCode _traceIndex(const char* what, unsigned index, size_t count);

// po_size and po_empty of a container of count elements.
inline ErrorCode _countOp(PropOp op, void* args, size_t count) {
    // Any op other than po_size is answered as po_empty, so callers must pass just these two. The
    // output type follows the op, unsigned for the size and bool for emptiness; a null output is
    // skipped and still gives ec_ok.
    if (op == po_size) {
        if (unsigned* out = _argPointer<unsigned>(args, 0))
            *out = static_cast<unsigned>(count);
    } else if (bool* empty = _argPointer<bool>(args, 0)) {
        *empty = count == 0;
    }
    return ec_ok;
}

} // namespace _internal

// A plain member of type T.
template <class T>
struct ValueDataTypeAccesser {
    typedef _internal::_ValueIO<T> IO;

    static ErrorCode get(const PropDef* def, unsigned, void* part, ValueData* out) {
        assert(out && "val");
        if (!out)
            return ec_failed;
        IO::read(out, _internal::_member<T>(def, part));
        // Ties the two descriptions of T together: the type that IO::read leaves in the value must
        // be the one DataTypeTrait declares. A new _ValueIO specialisation has to keep them equal.
        assert(out->type == DataTypeTrait<T>::type_value && "val->type == DataTypeTrait< T >::type_value");
        return ec_ok;
    }
    static void* get_ref(const PropDef* def, unsigned, void* part) { return &_internal::_member<T>(def, part); }
    // The result does not tell whether anything was written: a refused value is only traced by
    // IO::write, and both it and a null value end in ec_ok.
    static ErrorCode set(const PropDef* def, unsigned, void* part, const ValueData* in) {
        assert(in && "val");
        if (in)
            IO::write(_internal::_member<T>(def, part), *in);
        return ec_ok;
    }
    // A plain member has no elements to count, insert or erase, so each op is turned down without
    // touching the part.
    static ErrorCode op(const PropDef*, void*, PropOp, void*) { return ec_unsupported; }
};

// A sequence member; elements are numbers, custom structs or pointers.
template <class E, class A>
struct ValueDataTypeAccesser<std::vector<E, A>> {
    typedef std::vector<E, A> Array;
    typedef _internal::_ValueIO<E> IO;

    // The index is tested before the output, so an index past the end returns its error without a
    // trace and without reaching the assertion. get_ref, which has no error code to return, traces
    // instead.
    static ErrorCode get(const PropDef* def, unsigned index, void* part, ValueData* out) {
        Array& array = _internal::_member<Array>(def, part);
        if (index >= array.size())
            return ec_index_out_of_range;
        assert(out && "val");
        if (!out)
            return ec_failed;
        IO::read(out, array[index]);
        return ec_ok;
    }
    static ErrorCode set(const PropDef* def, unsigned index, void* part, const ValueData* in) {
        Array& array = _internal::_member<Array>(def, part);
        if (index >= array.size())
            return ec_index_out_of_range;
        assert(in && "val");
        if (in)
            IO::write(array[index], *in);
        return ec_ok;
    }
    // The address points into the vector's own storage. It stops being valid when the vector
    // reallocates, or when this element or an earlier one is erased, so it should not be kept
    // across such ops.
    static void* get_ref(const PropDef* def, unsigned index, void* part) {
        Array& array = _internal::_member<Array>(def, part);
        if (index >= array.size()) {
            _internal::_traceIndex("get_ref", index, array.size());
            return nullptr;
        }
        return &array[index];
    }
    // The order of the argument slots differs by op: po_insert takes the value and then the index,
    // while po_get, po_set and po_ref take the index first.
    static ErrorCode op(const PropDef* def, void* part, PropOp op, void* args) {
        using namespace _internal;
        Array& array = _member<Array>(def, part);
        switch (static_cast<uint32_t>(op)) {
        case po_size:
        case po_empty: return _countOp(op, args, array.size());
        case po_clear: array.clear(); return ec_ok;
        // Elements below the new size are kept. Growing from 2 to 5 appends three default
        // elements, and shrinking destroys the tail.
        case po_resize: array.resize(_argUnsigned(args, 0)); return ec_ok;
        case po_reserve: array.reserve(_argUnsigned(args, 0)); return ec_ok;
        case po_pop_back:
            // pop_back on an empty vector is undefined, so this case is reported as index 0 of 0
            // elements and returns ec_index_out_of_range.
            if (array.empty())
                return _traceIndex("pop_back", 0, 0);
            array.pop_back();
            return ec_ok;
        // The element is built completely before the vector changes. A value that cannot apply
        // still adds a default element, so the size grows by one either way.
        case po_push_back: array.push_back(make(_argPointer<const ValueData>(args, 0))); return ec_ok;
        case po_insert: {
            unsigned index = _argUnsigned(args, 1);
            // The index may equal the size, which appends: with 3 elements, 3 is accepted and 4 is
            // refused. po_erase needs an existing element and therefore refuses 3 too.
            if (index > array.size())
                return _traceIndex("insert", index, array.size());
            array.insert(array.begin() + index, make(_argPointer<const ValueData>(args, 0)));
            return ec_ok;
        }
        case po_ref: {
            unsigned index = _argUnsigned(args, 0);
            // An index past the end is no error here: the output becomes null and the op still
            // returns ec_ok, so the caller must test the pointer.
            if (void** out = _argPointer<void*>(args, 1))
                *out = index < array.size() ? &array[index] : nullptr;
            return ec_ok;
        }
        case po_get: return get(def, _argUnsigned(args, 0), part, _argPointer<ValueData>(args, 1));
        case po_set: return set(def, _argUnsigned(args, 0), part, _argPointer<const ValueData>(args, 1));
        case po_erase: {
            unsigned index = _argUnsigned(args, 0);
            if (index >= array.size())
                return _traceIndex("erase", index, array.size());
            array.erase(array.begin() + index);
            return ec_ok;
        }
        // These two numbers are accepted without any effect, so the caller sees ec_ok where other
        // unlisted numbers give ec_unsupported.
        case 10:
        case 11: return ec_ok;
        default: return ec_unsupported;
        }
    }

private:
    // A new element: default, then written from the value (a pointer or a
    // number stays null or 0 when the value cannot apply).
    static E make(const ValueData* value) {
        assert(value && "val");
        E element = E();
        // With assertions disabled, a null value leaves the default element, so push_back and
        // insert still add one.
        if (value)
            IO::write(element, *value);
        return element;
    }
};

// A fixed array member; elements are numbers or pointers.
template <class T, size_t N>
struct ValueDataTypeAccesser<FArray<T, N>> {
    typedef FArray<T, N> Array;
    typedef _internal::_ValueIO<T> IO;

    static ErrorCode get(const PropDef* def, unsigned index, void* part, ValueData* out) {
        assert(out && "val");
        // Unlike the vector accessor, this one traces an index past the end. The test also keeps
        // the index away from the fatal check in FArray.
        if (index >= N)
            return _internal::_traceIndex("get", index, N);
        if (!out)
            return ec_failed;
        IO::read(out, _internal::_member<Array>(def, part)[index]);
        return ec_ok;
    }
    static ErrorCode set(const PropDef* def, unsigned index, void* part, const ValueData* in) {
        assert(in && "val");
        if (index >= N)
            return _internal::_traceIndex("set", index, N);
        if (in)
            IO::write(_internal::_member<Array>(def, part)[index], *in);
        return ec_ok;
    }
    static void* get_ref(const PropDef* def, unsigned index, void* part) {
        if (index >= N) {
            _internal::_traceIndex("get_ref", index, N);
            return nullptr;
        }
        return &_internal::_member<Array>(def, part)[index];
    }
    static ErrorCode op(const PropDef* def, void* part, PropOp op, void* args) {
        using namespace _internal;
        switch (static_cast<uint32_t>(op)) {
        case po_size:
        // The count is the constant N, so the part is not read, and emptiness depends on the type
        // alone.
        case po_empty: return _countOp(op, args, N);
        case po_ref: {
            unsigned index = _argUnsigned(args, 0);
            if (void** out = _argPointer<void*>(args, 1))
                *out = index < N ? &_member<Array>(def, part)[index] : nullptr;
            return ec_ok;
        }
        case po_get: {
            unsigned index = _argUnsigned(args, 0);
            ValueData* out = _argPointer<ValueData>(args, 1);
            assert(out && "val");
            // get would refuse this index as well, but with a trace. Testing it here first makes
            // po_get return the same error silently; po_set does likewise.
            if (index >= N)
                return ec_index_out_of_range;
            return get(def, index, part, out);
        }
        case po_set: {
            unsigned index = _argUnsigned(args, 0);
            const ValueData* in = _argPointer<const ValueData>(args, 1);
            assert(in && "val");
            if (index >= N)
                return ec_index_out_of_range;
            return set(def, index, part, in);
        }
        default: return ec_unsupported;
        }
    }
};

// Only declared here, so naming a combination that has no specialisation is a compile error.
template <class M, bool Reflectable>
struct Map_ValueDataTypeAccesser;

// A map member from std::string keys to pointers, addressed by key order.
template <class M>
struct Map_ValueDataTypeAccesser<M, false> {
    typedef typename M::mapped_type P;
    static_assert(std::is_pointer<P>::value, "mapped values are pointers");
    static_assert(std::is_same<typename M::key_type, std::string>::value, "keys are std::string");

    // An index is a position, not a lasting handle. With the keys "a" and "c", index 1 is "c";
    // once "b" is inserted, index 1 is "b". std::next walks there one entry at a time, so reading
    // a whole std::map by index takes quadratic time.
    static ErrorCode get(const PropDef* def, unsigned index, void* part, ValueData* out) {
        M& map = _internal::_member<M>(def, part);
        if (index >= map.size())
            return ec_index_out_of_range;
        assert(out && "val");
        if (!out)
            return ec_failed;
        *out = static_cast<const void*>(std::next(map.begin(), index)->second);
        return ec_ok;
    }
    static ErrorCode set(const PropDef* def, unsigned index, void* part, const ValueData* in) {
        M& map = _internal::_member<M>(def, part);
        if (index >= map.size())
            return ec_index_out_of_range;
        assert(in && "val");
        if (!in)
            return ec_failed;
        // Only the mapped pointer can change; the key stays. A value of another type is traced and
        // leaves the entry as it was, yet the result is still ec_ok.
        if (in->type != vdt_pointer)
            _internal::_traceWrongValue("map", *in);
        else
            std::next(map.begin(), index)->second = static_cast<P>(const_cast<void*>(in->_pointer));
        return ec_ok;
    }
    static void* get_ref(const PropDef* def, unsigned index, void* part) {
        M& map = _internal::_member<M>(def, part);
        if (index >= map.size()) {
            _internal::_traceIndex("get_ref", index, map.size());
            return nullptr;
        }
        // This is the address of the mapped pointer inside the entry, not the pointer itself. In a
        // std::map it survives the insertion and removal of other entries and ends with its own.
        return &std::next(map.begin(), index)->second;
    }
    static ErrorCode op(const PropDef* def, void* part, PropOp op, void* args) {
        using namespace _internal;
        M& map = _member<M>(def, part);
        switch (static_cast<uint32_t>(op)) {
        case po_size:
        case po_empty: return _countOp(op, args, map.size());
        case po_clear: map.clear(); return ec_ok;
        case po_insert: {
            const ValueData* value = _argPointer<const ValueData>(args, 1);
            // A missing value or one of another type is not refused: the key is then inserted with
            // a null pointer.
            P mapped = nullptr;
            if (value && (value->type == vdt_pointer || value->type == vdt_custom))
                mapped = static_cast<P>(const_cast<void*>(value->_pointer));
            // emplace leaves an existing entry alone, so inserting a key twice keeps the first
            // pointer and reports false through the optional third slot. Replacing a pointer takes
            // set or the address from po_ref.
            bool added = map.emplace(keyText(_argPointer<const ValueData>(args, 0)), mapped).second;
            if (bool* inserted = _argPointer<bool>(args, 2))
                *inserted = added;
            return ec_ok;
        }
        case po_ref:
            if (void** out = _argPointer<void*>(args, 1)) {
                // The lookup goes by key and uses find, so an absent key gives a null output and
                // no entry is created, as operator[] would do.
                auto it = map.find(keyText(_argPointer<const ValueData>(args, 0)));
                *out = it == map.end() ? nullptr : &it->second;
            }
            return ec_ok;
        case po_get: {
            unsigned index = _argUnsigned(args, 0);
            ValueData* key = _argPointer<ValueData>(args, 1);
            ValueData* value = _argPointer<ValueData>(args, 2);
            assert(key && value && "key && val");
            // An index past the end leaves both outputs untouched and still returns ec_ok, so a
            // caller has to compare the index with po_size beforehand.
            if (key && value && index < map.size()) {
                auto it = std::next(map.begin(), index);
                *key = it->first;
                *value = static_cast<const void*>(it->second);
            }
            return ec_ok;
        }
        // Erasing goes by key, not by index. An absent key removes nothing and also gives ec_ok.
        // The mapped object is not deleted, as the map holds plain pointers; the same goes for
        // po_clear.
        case po_erase: map.erase(keyText(_argPointer<const ValueData>(args, 0))); return ec_ok;
        default: return ec_unsupported;
        }
    }

private:
    // A null key, a key of another type and a null _string all take the fallback literal, so a
    // std::string is never built from a null pointer. Insertion, lookup and erasure share this
    // function and so agree on the key.
    static std::string keyText(const ValueData* key) {
        return key && key->type == vdt_string && key->_string ? key->_string : "";
    }
};

} // namespace rflx
