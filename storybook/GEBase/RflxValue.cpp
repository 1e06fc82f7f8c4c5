// The value variant: construction and ownership, text forms in the classic
// locale, casts through text, comparisons; the value stack; the type table.
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <locale>
#include <sstream>

#include "GEBase/Rflx.h"
#include "GEBase/trace.h"

namespace rflx {

namespace _internal {

// Stores one value of a run-time type in shared bytes, with the type tag telling which member is
// live and what clear() has to release. Setters release the old content before taking the new,
// while moves and parsed results change hands through swap(). Conversion between types has one
// path: toString() writes text, fromString() parses it, and cast() chains the two; comparing two
// different number types relies on that cast to double. The stack functions hold such values up to
// a size limit. The table is indexed by type code, so its rows must stay in enum order, and copy()
// takes its byte counts from it.
const ValueDataTypeSizeName GValueDataTypeSizeNameTable[vdt_count] = {
    {0, vdt_nil, "<nil>", nullptr},
    {0, vdt_reflexable_begin, "<reflexable_begin>", nullptr},
    {0, vdt_base_type_begin, "<base_type_begin>", nullptr},
    {sizeof(bool), vdt_bool, "bool", "Boolean"},
    {0, vdt_number_begin, "<number_begin>", nullptr},
    {0, vdt_integer_number_begin, "<integer_number_begin>", nullptr},
    {0, vdt_signed_integer_number_begin, "<signed_integer_number_begin>", nullptr},
    {sizeof(char), vdt_char, "char", "Char"},
    {sizeof(short), vdt_short, "short", "Int16"},
    {sizeof(int), vdt_int, "int", "Int32"},
    {sizeof(long), vdt_long, "long", "Long"},
    {sizeof(long long), vdt_longlong, "long long", "LLong"},
    {0, vdt_signed_integer_number_end, "<signed_integer_number_end>", nullptr},
    {0, vdt_unsigned_integer_number_begin, "<unsigned_integer_number_begin>", nullptr},
    {sizeof(wchar_t), vdt_wchar, "wchar_t", nullptr},
    {sizeof(unsigned char), vdt_uchar, "unsigned char", "UChar"},
    {sizeof(unsigned short), vdt_ushort, "unsigned short", "UInt16"},
    {sizeof(unsigned int), vdt_uint, "unsigned int", "UInt32"},
    {sizeof(unsigned long), vdt_ulong, "unsigned long", "ULong"},
    {sizeof(unsigned long long), vdt_ulonglong, "unsigned long long", "ULLong"},
    {0, vdt_unsigned_integer_number_end, "<unsigned_integer_number_end>", nullptr},
    {0, vdt_integer_number_end, "<integer_number_end>", nullptr},
    {0, vdt_float_number_begin, "<float_number_begin>", nullptr},
    {sizeof(float), vdt_float, "float", "Single"},
    {sizeof(double), vdt_double, "double", "Double"},
    {0, vdt_float_number_end, "<float_number_end>", nullptr},
    {0, vdt_number_end, "<number_end>", nullptr},
    {0, vdt_base_type_end, "<base_type_end>", nullptr},
    {0, vdt_string, "std::string", "string"},
    {0, vdt_wstring, "std::wstring", "wstring"},
    {0, vdt_enum, "enum", nullptr},
    {0, vdt_custom, "custom", nullptr},
    {sizeof(void*), vdt_pointer, "pointer", nullptr},
    {0, vdt_reflexable_end, "<reflexable_end>", nullptr},
};

} // namespace _internal

using _internal::GValueDataTypeSizeNameTable;

namespace {

// Size of the custom value's text buffer, as the handlers' text slots expect.
const unsigned kCustomTextSize = 1024;

// Allocates with malloc because clear() releases the text with free. The length leaves out the
// terminator, which is added here. A failed allocation gives null, which the readers of _string
// treat as empty text.
char* copyText(const char* text, size_t length) {
    char* copy = static_cast<char*>(std::malloc(length + 1));
    if (copy) {
        std::memcpy(copy, text, length);
        copy[length] = 0;
    }
    return copy;
}

// The length counts characters, not bytes: with a 4-byte wchar_t, two characters and the
// terminator take 12 bytes.
wchar_t* copyWideText(const wchar_t* text, size_t length) {
    wchar_t* copy = static_cast<wchar_t*>(std::malloc((length + 1) * sizeof(wchar_t)));
    if (copy) {
        std::wmemcpy(copy, text, length);
        copy[length] = 0;
    }
    return copy;
}

// Each custom value owns a private copy of its handler table, so the caller's table need not
// outlive the value. clear() frees the copy.
CustomDataHandler* copyHandler(const CustomDataHandler* handler) {
    CustomDataHandler* copy = static_cast<CustomDataHandler*>(std::malloc(sizeof(CustomDataHandler)));
    if (copy)
        *copy = *handler;
    return copy;
}

// True when nothing but blanks is left in the stream.
bool onlyBlanksLeft(std::istream& in) {
    // get() does not skip blanks, so each one is checked here. If the number ran to the end of the
    // text, the stream is already at its end, the first get() fails and the answer is true.
    char c;
    while (in.get(c))
        if (!_isSpace(c))
            return false;
    return true;
}

// For char, one character after leading blanks, whose code is the number.
template <class T>
bool readNumber(const std::string& text, T* out) {
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    T value;
    // The whole text must be one number: "12 " passes, while "12x", an empty text or an
    // out-of-range number fails and leaves *out untouched. For an int, "1.5" fails too, because
    // ".5" is left over. As a char, "7" gives 55.
    if (!(in >> value) || !onlyBlanksLeft(in))
        return false;
    *out = value;
    return true;
}

// A text that starts with a digit must be the number 0 or 1, so "2" and "1x" fail. Other text
// always succeeds and is true only for the word "true"; an empty text therefore reads as false.
bool readBool(const std::string& text, bool* out) {
    if (!text.empty() && text[0] >= '0' && text[0] <= '9') {
        long number;
        if (!readNumber(text, &number) || (number != 0 && number != 1))
            return false;
        *out = number == 1;
        return true;
    }
    std::string word;
    // Blanks are dropped and case is folded, so " TRUE " matches. The cast to unsigned char is
    // needed because tolower() is undefined for negative values other than EOF.
    for (char c : text)
        if (!_isSpace(c))
            word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    *out = word == "true";
    return true;
}

// Uses only the less-than operator and gives -1, 0 or 1. A NaN on either side also gives 0, so
// floating types must go through compareFloating().
template <class T>
int compareNative(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

enum CompareOp { cmp_eq, cmp_ne, cmp_lt, cmp_gt, cmp_le, cmp_ge };

// The relation applied to a three-way result; unordered (NaN) pairs make
// every relation but != false, as the native float operators do.
bool applyRelation(CompareOp op, int order, bool unordered) {
    if (unordered)
        return op == cmp_ne;
    switch (op) {
    case cmp_eq: return order == 0;
    case cmp_ne: return order != 0;
    case cmp_lt: return order < 0;
    case cmp_gt: return order > 0;
    case cmp_le: return order <= 0;
    case cmp_ge: return order >= 0;
    }
    return false;
}

template <class T>
bool compareFloating(CompareOp op, T a, T b) {
    // Only NaN differs from itself. Without this flag the 0 from compareNative() would make NaN
    // equal to everything.
    bool unordered = a != a || b != b;
    return applyRelation(op, compareNative(a, b), unordered);
}

// Custom values compare only when their handlers carry the same name and both objects exist.
// Otherwise the result is false for each relation, != included.
bool compareCustom(CompareOp op, const ValueData& a, const ValueData& b) {
    assert(a._customHandler && b._customHandler && "_customHandler && other._customHandler");
    if (!a._customHandler || !b._customHandler)
        return false;
    const char* nameA = a._customHandler->name();
    const char* nameB = b._customHandler->name();
    // Equal name pointers skip the text comparison; handlers with separate copies of the same name
    // still match.
    if (nameA != nameB && std::strcmp(nameA, nameB) != 0)
        return false;
    if (!a._custom || !b._custom)
        return false;
    typedef bool (*Slot)(const void*, const void*);
    // A pointer to member picks the relation once, so the same slot can be called in both tables.
    Slot CustomDataHandler::*slot = nullptr;
    switch (op) {
    case cmp_eq: slot = &CustomDataHandler::equal; break;
    case cmp_ne: slot = &CustomDataHandler::noteq; break;
    case cmp_lt: slot = &CustomDataHandler::less; break;
    case cmp_gt: slot = &CustomDataHandler::great; break;
    case cmp_le: slot = &CustomDataHandler::lesseq; break;
    case cmp_ge: slot = &CustomDataHandler::greateq; break;
    }
    // Each value has its own table, and both must agree. The objects keep their order in both
    // calls, and the second runs only if the first returned true.
    return (a._customHandler->*slot)(a._custom, b._custom) && (b._customHandler->*slot)(a._custom, b._custom);
}

// All six operators end here. Two values are comparable when they share a type or are both
// numbers; nil is comparable with nothing, not even another nil.
bool compareValues(CompareOp op, const ValueData& a, const ValueData& b) {
    bool compatible = a.type != vdt_nil && b.type != vdt_nil &&
                      (a.type == b.type || (isNumberType(a.type) && isNumberType(b.type)));
    // Enum types are matched by name, so two EnumInfo objects with the same name are compatible.
    if (compatible && a.type == vdt_enum)
        compatible = a._enumInfo && b._enumInfo && std::strcmp(a._enumInfo->getName(), b._enumInfo->getName()) == 0;
    if (!compatible) {
        std::fputs("ValueData compair type dismatch!", stdout);
        return false;
    }
    // An int 3 and a double 3.0 meet as doubles and compare equal. A failed cast returns nil,
    // which the type check catches before _double is read.
    if (a.type != b.type) {
        ValueData da = a.cast(vdt_double);
        ValueData db = b.cast(vdt_double);
        if (da.type != vdt_double || db.type != vdt_double)
            return false;
        return compareFloating(op, da._double, db._double);
    }
    switch (a.type) {
    case vdt_bool: return applyRelation(op, compareNative<int>(a._bool, b._bool), false);
    case vdt_char: return applyRelation(op, compareNative(a._char, b._char), false);
    case vdt_short: return applyRelation(op, compareNative(a._short, b._short), false);
    case vdt_int: return applyRelation(op, compareNative(a._int, b._int), false);
    case vdt_long: return applyRelation(op, compareNative(a._long, b._long), false);
    case vdt_longlong: return applyRelation(op, compareNative(a._longlong, b._longlong), false);
    // Compared as unsigned 32-bit codes, so the order does not depend on whether the platform's
    // wchar_t is signed.
    case vdt_wchar:
        return applyRelation(op, compareNative<uint32_t>(a._wchar, b._wchar), false);
    case vdt_uchar: return applyRelation(op, compareNative(a._uchar, b._uchar), false);
    case vdt_ushort: return applyRelation(op, compareNative(a._ushort, b._ushort), false);
    case vdt_uint: return applyRelation(op, compareNative(a._uint, b._uint), false);
    case vdt_ulong: return applyRelation(op, compareNative(a._ulong, b._ulong), false);
    case vdt_ulonglong: return applyRelation(op, compareNative(a._ulonglong, b._ulonglong), false);
    case vdt_float: return compareFloating(op, a._float, b._float);
    case vdt_double: return compareFloating(op, a._double, b._double);
    // A null buffer counts as empty text, since strcmp() must not receive null.
    case vdt_string:
        return applyRelation(op, std::strcmp(a._string ? a._string : "", b._string ? b._string : ""), false);
    case vdt_wstring:
        return applyRelation(op, std::wcscmp(a._wstring ? a._wstring : L"", b._wstring ? b._wstring : L""), false);
    case vdt_enum: return applyRelation(op, compareNative(a._enumValue, b._enumValue), false);
    // Relational operators on unrelated pointers have no specified result, so the addresses are
    // compared as integers.
    case vdt_pointer:
        return applyRelation(op,
                             compareNative(reinterpret_cast<uintptr_t>(a._pointer),
                                           reinterpret_cast<uintptr_t>(b._pointer)),
                             false);
    case vdt_custom: return compareCustom(op, a, b);
    default: return false;
    }
}

} // namespace

// A fixed set of four characters, independent of the locale.
bool _isSpace(char c) {
    return c == '\t' || c == ' ' || c == '\r' || c == '\n';
}

// Construction and assignment.

ValueData::ValueData() : _bytes{}, _enumInfo(nullptr), type(vdt_nil) {}

// Delegating to the default constructor matters: the assignment calls clear(), which must find a
// nil value and not uninitialised pointers.
ValueData::ValueData(const char* text) : ValueData() {
    *this = text;
}

ValueData::ValueData(const wchar_t* text) : ValueData() {
    *this = text;
}

ValueData::ValueData(const std::string& text) : ValueData() {
    *this = text;
}

ValueData::ValueData(const std::wstring& text) : ValueData() {
    *this = text;
}

ValueData::ValueData(const void* address) : ValueData() {
    *this = address;
}

// Tested here because assign() asserts on a null handler; a missing argument simply leaves the
// value nil.
ValueData::ValueData(const void* object, const CustomDataHandler* handler) : ValueData() {
    if (object && handler)
        assign(object, handler);
}

ValueData::ValueData(const ValueData& other) : ValueData() {
    copy(other);
}

// Swapping with a fresh nil value takes over the buffers without allocating and leaves the source
// nil.
ValueData::ValueData(ValueData&& other) noexcept : ValueData() {
    swap(other);
}

ValueData::~ValueData() {
    clear();
}

// The self check keeps clear() from destroying the content about to be moved. Afterwards the
// source is nil.
ValueData& ValueData::operator=(ValueData&& other) noexcept {
    if (this != &other) {
        clear();
        swap(other);
    }
    return *this;
}

// Null text makes the value nil, while "" makes it an empty string. The text must not point into
// this value's own buffer, which clear() frees before the copy.
ValueData& ValueData::operator=(const char* text) {
    clear();
    if (text) {
        _string = copyText(text, std::strlen(text));
        type = vdt_string;
    }
    return *this;
}

ValueData& ValueData::operator=(const wchar_t* text) {
    clear();
    if (text) {
        _wstring = copyWideText(text, std::wcslen(text));
        type = vdt_wstring;
    }
    return *this;
}

// Unlike the pointer overload, this one cannot end up nil: an empty std::string still gives
// vdt_string.
ValueData& ValueData::operator=(const std::string& text) {
    clear();
    _string = copyText(text.data(), text.size());
    type = vdt_string;
    return *this;
}

ValueData& ValueData::operator=(const std::wstring& text) {
    clear();
    _wstring = copyWideText(text.data(), text.size());
    type = vdt_wstring;
    return *this;
}

// Only the address is kept; clear() does not free what it points to. A null address still gives
// vdt_pointer, not nil.
ValueData& ValueData::operator=(const void* address) {
    clear();
    _pointer = address;
    type = vdt_pointer;
    return *this;
}

// Stores a clone, so the caller keeps ownership of object. Neither object nor handler may belong
// to this value, because clear() releases both before they are used.
ValueData& ValueData::assign(const void* object, const CustomDataHandler* handler) {
    clear();
    assert(handler && "handler");
    if (!object || !handler)
        return *this;
    // The table is copied before the object is cloned, so a failed allocation leaves a nil value
    // with nothing to release.
    CustomDataHandler* table = copyHandler(handler);
    assert(table && "_customHandler");
    if (!table)
        return *this;
    _custom = handler->clone(object);
    _customHandler = table;
    type = vdt_custom;
    return *this;
}

// With no info the current value stays as it is. The info pointer is borrowed, so it must outlive
// this value and its copies.
ValueData& ValueData::assign(long value, const EnumInfo* info) {
    if (!info)
        return *this;
    clear();
    // A number outside the enum falls back to the first item, or to 0 when there are no items:
    // with items 1 and 2, a value of 7 is stored as 1.
    if (!info->findItemByValue(value)) {
        const EnumValue* first = info->getItemByIndex(0);
        value = first ? first->value : 0;
    }
    _enumValue = value;
    _enumInfo = info;
    type = vdt_enum;
    return *this;
}

// Owned content is duplicated, so the two values can be cleared independently. Copying onto itself
// must stop early, or clear() would destroy the source.
ValueData& ValueData::copy(const ValueData& other) {
    if (this == &other)
        return *this;
    clear();
    switch (other.type) {
    case vdt_string:
        if (other._string)
            _string = copyText(other._string, std::strlen(other._string));
        break;
    case vdt_wstring:
        if (other._wstring)
            _wstring = copyWideText(other._wstring, std::wcslen(other._wstring));
        break;
    case vdt_enum:
        _enumValue = other._enumValue;
        _enumInfo = other._enumInfo;
        break;
    case vdt_custom:
        assert(other._customHandler && "other._customHandler");
        if (!other._customHandler)
            return *this;
        _customHandler = copyHandler(other._customHandler);
        assert(_customHandler && "_customHandler");
        if (!_customHandler)
            return *this;
        _custom = other._custom ? other._customHandler->clone(other._custom) : nullptr;
        break;
    // Plain types are copied by their table size. Nil and the range markers have size 0 and copy
    // nothing; the bound check protects the table index.
    default:
        if (other.type < vdt_count)
            std::memcpy(_bytes, other._bytes, GValueDataTypeSizeNameTable[other.type].size);
        break;
    }
    // Set last, so the early returns above leave a nil value and clear() releases nothing.
    type = other.type;
    return *this;
}

void ValueData::clear() {
    switch (type) {
    case vdt_string: std::free(_string); break;
    case vdt_wstring: std::free(_wstring); break;
    case vdt_custom:
        // The table is freed last, because destroy is called through it. destroy also runs when
        // _custom is null, a state copy() can carry over.
        if (_customHandler) {
            _customHandler->destroy(_custom);
            std::free(_customHandler);
        }
        break;
    default: break;
    }
    // Zeroed bytes and a nil tag make a second clear() harmless.
    std::memset(_bytes, 0, sizeof(_bytes));
    _enumInfo = nullptr;
    type = vdt_nil;
}

// Exchanges the raw bytes, so owned buffers change hands without being copied or freed. _enumInfo
// lies outside those bytes and has to be swapped separately.
void ValueData::swap(ValueData& other) {
    if (this == &other)
        return;
    unsigned char bytes[sizeof(_bytes)];
    std::memcpy(bytes, _bytes, sizeof(bytes));
    std::memcpy(_bytes, other._bytes, sizeof(bytes));
    std::memcpy(other._bytes, bytes, sizeof(bytes));
    std::swap(_enumInfo, other._enumInfo);
    std::swap(type, other.type);
}

// Text forms.

bool ValueData::toString(std::string& out, const CustomDataHandler* handler) const {
    out.clear();
    switch (type) {
    case vdt_bool: out = _bool ? "true" : "false"; return true;
    case vdt_string:
        if (_string)
            out = _string;
        return true;
    // Only the low byte of each character is kept: 0x141 becomes 0x41, "A". Codes below 256
    // survive the way back through fromString().
    case vdt_wstring:
        for (const wchar_t* c = _wstring; c && *c; ++c)
            out += static_cast<char>(static_cast<uint32_t>(*c) & 0xFF);
        return true;
    // Without a handler argument the value's own table is used. The handler gets the buffer and
    // its size, and the forced terminator limits the text to 1023 characters.
    case vdt_custom: {
        if (!handler)
            handler = _customHandler;
        assert(handler && "None custom data handler!");
        if (!handler)
            return false;
        char buffer[kCustomTextSize];
        buffer[0] = 0;
        unsigned size = kCustomTextSize;
        if (handler->toString(_custom, buffer, &size) != ec_ok)
            return false;
        buffer[kCustomTextSize - 1] = 0;
        out = buffer;
        return true;
    }
    default: break;
    }
    std::ostringstream formatted;
    // The classic locale keeps the decimal point a "." and adds no digit grouping, so the text can
    // be parsed back under any global locale.
    formatted.imbue(std::locale::classic());
    switch (type) {
    // Character types are written as codes, so "A" becomes "65". Without the casts the stream
    // would write the character itself.
    case vdt_char: formatted << static_cast<int>(_char); break;
    case vdt_short: formatted << _short; break;
    case vdt_int: formatted << _int; break;
    case vdt_long: formatted << _long; break;
    case vdt_longlong: formatted << _longlong; break;
    case vdt_wchar: formatted << static_cast<uint32_t>(_wchar); break;
    case vdt_uchar: formatted << static_cast<unsigned>(_uchar); break;
    case vdt_ushort: formatted << _ushort; break;
    case vdt_uint: formatted << _uint; break;
    case vdt_ulong: formatted << _ulong; break;
    case vdt_ulonglong: formatted << _ulonglong; break;
    // Floating values use the stream's default of six significant digits: 1234567.0 becomes
    // "1.23457e+06".
    case vdt_float: formatted << _float; break;
    case vdt_double: formatted << _double; break;
    // An enum is written as its type name, "::" and the item name; a value without an item leaves
    // the part after "::" empty.
    case vdt_enum: {
        assert(_enumInfo && "_enumInfo");
        if (!_enumInfo)
            return false;
        const EnumValue* item = _enumInfo->findItemByValue(_enumValue);
        formatted << _enumInfo->getName() << "::" << (item ? item->name : "");
        break;
    }
    // Only a null pointer has a text form. Another address writes nothing, so the token read below
    // fails and the result is false.
    case vdt_pointer:
        if (!_pointer)
            formatted << "nil";
        break;
    default: return false;
    }
    if (!formatted)
        return false;

    // The text is read back as one blank-delimited token.
    std::istringstream in(formatted.str());
    in.imbue(std::locale::classic());
    // A text with a blank inside, such as an enum item named with two words, fails here and leaves
    // only its first word in out.
    if (!(in >> out))
        return false;
    return onlyBlanksLeft(in);
}

// Each branch parses before it touches this value, so a false result leaves the old content in
// place.
bool ValueData::fromString(ValueDataType newType, const std::string& text, const CustomDataHandler* handler,
                           _Context* context) {
    switch (newType) {
    case vdt_custom: {
        if (!handler)
            handler = _customHandler;
        assert(handler && "None custom data handler!");
        if (!handler || !handler->create || !handler->destroy)
            return false;
        // A local copy: handler may be this value's own table, which the new
        // content replaces.
        const CustomDataHandler table = *handler;
        // The object is parsed into a scratch instance that assign() clones. The same table
        // creates and destroys it, whether or not parsing succeeded.
        void* scratch = table.create();
        if (!scratch)
            return false;
        unsigned size = static_cast<unsigned>(text.size());
        bool parsed = table.fromString(scratch, text.c_str(), &size) == ec_ok;
        if (parsed)
            assign(scratch, &table);
        table.destroy(scratch);
        return parsed;
    }
    // The text is not looked at: any text gives a null pointer.
    case vdt_pointer: *this = static_cast<const void*>(nullptr); return true;
    case vdt_enum: {
        long item = 0;
        const EnumInfo* info = findEnumInfoByItemName(text.c_str(), &item, context);
        if (!info)
            return false;
        assign(item, info);
        return true;
    }
    case vdt_string: *this = text; return true;
    case vdt_wstring: {
        std::wstring wide;
        // Going through unsigned char avoids sign extension: byte 0xE9 becomes 0xE9, not a
        // negative code.
        for (char c : text)
            wide += static_cast<wchar_t>(static_cast<unsigned char>(c));
        *this = wide;
        return true;
    }
    default: break;
    }

    // Numbers are read into a separate value, and this one changes only after success.
    ValueData parsed;
    bool ok = false;
    switch (newType) {
    case vdt_bool: {
        bool value;
        if ((ok = readBool(text, &value)))
            parsed.assignBase(value);
        break;
    }
    case vdt_char:
    case vdt_uchar: {
        char value;
        if ((ok = readNumber(text, &value))) {
            if (newType == vdt_char)
                parsed.assignBase(value);
            else
                parsed.assignBase(static_cast<unsigned char>(value));
        }
        break;
    }
#define RFLX_READ_CASE(code, Type)                  \
    case code: {                                    \
        Type value;                                 \
        if ((ok = readNumber(text, &value)))        \
            parsed.assignBase(value);               \
        break;                                      \
    }
        RFLX_READ_CASE(vdt_short, short)
        RFLX_READ_CASE(vdt_int, int)
        RFLX_READ_CASE(vdt_long, long)
        RFLX_READ_CASE(vdt_longlong, long long)
        RFLX_READ_CASE(vdt_ushort, unsigned short)
        RFLX_READ_CASE(vdt_uint, unsigned int)
        RFLX_READ_CASE(vdt_ulong, unsigned long)
        RFLX_READ_CASE(vdt_ulonglong, unsigned long long)
        RFLX_READ_CASE(vdt_float, float)
        RFLX_READ_CASE(vdt_double, double)
#undef RFLX_READ_CASE
    case vdt_wchar: {
        // Read as a number because toString() writes the code; reading into a wchar_t would not
        // parse digits as one.
        uint32_t value;
        if ((ok = readNumber(text, &value)))
            parsed.assignBase(static_cast<wchar_t>(value));
        break;
    }
    default: return false;
    }
    // The old content moves into parsed and is released when that goes out of scope.
    if (ok)
        swap(parsed);
    return ok;
}

// A value of the same type is copied directly, which keeps full precision and non-null pointers.
// Otherwise the text decides, and failure gives nil: int 65 becomes double 65 through "65", but
// double 2.5 does not become an int because ".5" is left over.
ValueData ValueData::cast(ValueDataType newType) const {
    ValueData result;
    if (newType == type) {
        result.copy(*this);
        return result;
    }
    std::string text;
    if (toString(text, nullptr))
        result.fromString(newType, text, nullptr, nullptr);
    return result;
}

// Comparisons.

bool ValueData::operator==(const ValueData& other) const {
    // A value equals itself without a look at its content, so this holds even for nil and NaN,
    // which compare unequal to others of their kind.
    return this == &other || compareValues(cmp_eq, *this, other);
}

bool ValueData::operator!=(const ValueData& other) const {
    // Not the negation of ==: for incompatible types both operators return false.
    return compareValues(cmp_ne, *this, other);
}

bool ValueData::operator<(const ValueData& other) const {
    return compareValues(cmp_lt, *this, other);
}

bool ValueData::operator>(const ValueData& other) const {
    return compareValues(cmp_gt, *this, other);
}

bool ValueData::operator<=(const ValueData& other) const {
    return compareValues(cmp_le, *this, other);
}

bool ValueData::operator>=(const ValueData& other) const {
    return compareValues(cmp_ge, *this, other);
}

// The value stack.

DVStack DValueStack::GValueStack;

DVStack* DValueStack::create(unsigned maxSize) {
    DVStack* stack = new DVStack;
    stack->maxSize = maxSize;
    return stack;
}

// The global stack is a static object and must not be deleted, so it is recognised by address and
// left alone.
void DValueStack::destroy(DVStack* stack) {
    if (stack && stack != &GValueStack)
        delete stack;
}

// A full stack drops the value and only traces it; the caller gets no result to check.
void DValueStack::push(DVStack& stack, const ValueData& value) {
    if (stack.stack.size() >= stack.maxSize) {
        TRACE_ALWAYS("DVStack is overflow! (%u values)", stack.maxSize);
        return;
    }
    stack.stack.push_back(value);
}

void DValueStack::pop(DVStack& stack) {
    if (!stack.stack.empty())
        stack.stack.pop_back();
}

// Swapping moves the top out without a deep copy, and pop_back() then removes an empty slot. An
// empty stack gives nil.
ValueData DValueStack::popData(DVStack& stack) {
    ValueData top;
    if (!stack.stack.empty()) {
        top.swap(stack.stack.back());
        stack.stack.pop_back();
    }
    return top;
}

namespace {

// Position of index in a stack of size values, or -1.
long stackPosition(size_t size, int index) {
    // Positive indexes count from the bottom starting at 1, negative ones from the top, and 0
    // means the bottom. With three values, 1 and 0 give position 0, -1 gives 2, and 4 or -4 gives
    // -1.
    long count = static_cast<long>(size);
    if (index > 0)
        return index <= count ? index - 1 : -1;
    if (index == 0)
        return count > 0 ? 0 : -1;
    return -static_cast<long>(index) <= count ? count + index : -1;
}

// One static value serves every failed lookup. It is cleared each time, so a write through an
// earlier reference does not show up later.
ValueData& missingStackValue() {
    static ValueData nil;
    nil.clear();
    return nil;
}

} // namespace

// The reference points into the stack, so use it before the next push or pop. A bad index yields a
// nil placeholder, and writes to that do not reach the stack.
ValueData& DValueStack::getAt(DVStack& stack, int index) {
    long position = stackPosition(stack.stack.size(), index);
    if (position < 0) {
        TRACE_ALWAYS("DVStack: no value at %d (%u values)", index, size(stack));
        return missingStackValue();
    }
    return stack.stack[position];
}

const ValueData& DValueStack::getAt(const DVStack& stack, int index) {
    return getAt(const_cast<DVStack&>(stack), index);
}

DVStack* DValueStack::getGlobal() {
    return &GValueStack;
}

} // namespace rflx
