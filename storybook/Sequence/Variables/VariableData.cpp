/*
 * Implements a tagged value whose mType says which union member is live. Changes go through Clear,
 * which frees an owned text before another member is written. Comparisons and ConvertTo are built
 * on CastTo, so a change to a conversion also changes how values of different kinds compare.
 */
#include "Sequence/Variables/VariableData.h"

#include "Sequence/SeqTrace.h"

#include <cstdlib>
#include <cstring>
#include <sstream>

namespace {

// The caller owns the result and must free it with delete[], as Clear does.
char* copyText(const char* text)
{
    if (!text)
        text = "";
    size_t size = std::strlen(text) + 1;
    char* copy = new char[size];
    std::memcpy(copy, text, size);
    return copy;
}

// -1, 0 or 1 for less, equal or greater; 2 when the numbers are unordered
// (a NaN), so that only != holds.
int compare(const VariableData& a, const VariableData& b)
{
    const bool aText = a.GetType() == VariableData::EDT_String;
    const bool bText = b.GetType() == VariableData::EDT_String;
    // One text is enough to compare both as texts: the number 10 is less than the text "9",
    // because '1' sorts before '9'.
    if (aText || bText) {
        const std::string left = a.CastTo(VariableData::EDT_String).GetString();
        const std::string right = b.CastTo(VariableData::EDT_String).GetString();
        const int order = std::strcmp(left.c_str(), right.c_str());
        return (order > 0) - (order < 0);
    }
    // An empty value stays empty in CastTo and GetNumber then reads 0, so it equals both false and
    // the number 0.
    const double x = a.CastTo(VariableData::EDT_Number).GetNumber();
    const double y = b.CastTo(VariableData::EDT_Number).GetNumber();
    if (x < y)
        return -1;
    if (x > y)
        return 1;
    return x == y ? 0 : 2;
}

} // namespace

template <class To, class From>
bool tLexicalCast(From value, To& out)
{
    // A new stream writes a double with six significant digits, so 1234567.0 becomes
    // "1.23457e+06", and a bool as 1 or 0.
    std::stringstream stream;
    if (!(stream << value))
        return false;
    To word;
    if (!(stream >> word))
        return false;
    stream >> std::ws;
    if (!stream.eof())
        return false;
    out = word;
    return true;
}

// The template's body is visible only in this source, so another pair of types used elsewhere
// needs its own line here.
template bool tLexicalCast<std::string, bool>(bool, std::string&);
template bool tLexicalCast<std::string, double>(double, std::string&);

VariableData::VariableData(bool value) : mType(EDT_Bool) { mBool = value; }

VariableData::VariableData(double value) : mNumber(value), mType(EDT_Number) {}

VariableData::VariableData(const char* value) : mType(EDT_String) { mString = copyText(value); }

VariableData::VariableData(const std::string& value) : VariableData(value.c_str()) {}

// Starts as empty because the assignment calls Clear, which must not find a text to free.
VariableData::VariableData(const VariableData& other) : mType(EDT_None) { *this = other; }

VariableData& VariableData::operator=(const VariableData& other)
{
    // Without this test, Clear would free the very text that is about to be copied.
    if (this == &other)
        return *this;
    Clear();
    if (other.mType == EDT_String)
        mString = copyText(other.mString);
    else if (other.mType == EDT_Bool)
        mBool = other.mBool;
    else
        mNumber = other.mNumber;
    // Set last, so if copying the text throws, the value is left empty and the destructor has
    // nothing to free.
    mType = other.mType;
    return *this;
}

VariableData::~VariableData() { Clear(); }

void VariableData::Clear()
{
    if (mType == EDT_String)
        delete[] mString;
    mNumber = 0.0;
    mType = EDT_None;
}

void VariableData::SetBool(bool value)
{
    Clear();
    mBool = value;
    mType = EDT_Bool;
}

void VariableData::SetNumber(double value)
{
    Clear();
    mNumber = value;
    mType = EDT_Number;
}

void VariableData::SetString(const char* value)
{
    // The new text may be the old one's.
    char* copy = copyText(value);
    Clear();
    mString = copy;
    mType = EDT_String;
}

// The text ends at its first zero byte, since only the character pointer is passed on.
void VariableData::SetString(const std::string& value) { SetString(value.c_str()); }

bool VariableData::GetBool() const { return mType == EDT_Bool && mBool; }

double VariableData::GetNumber() const { return mType == EDT_Number ? mNumber : 0.0; }

std::string VariableData::GetString() const { return mType == EDT_String ? mString : std::string(); }

VariableData VariableData::CastTo(EDataType type) const
{
    if (type == mType)
        return *this;
    switch (type) {
    case EDT_Bool:
        if (mType == EDT_Number)
            return VariableData(mNumber != 0.0);
        // Whole digits decide, so "0.5" and "true" both give false, although "0.5" cast to a
        // number is 0.5.
        if (mType == EDT_String)
            return VariableData(tStrToIntClamped(mString) != 0);
        // An empty value stays empty here and in the number case; only the cast to text changes
        // its kind.
        return *this;
    case EDT_Number:
        if (mType == EDT_Bool)
            return VariableData(mBool ? 1.0 : 0.0);
        if (mType == EDT_String)
            return VariableData(std::atof(mString));
        return *this;
    case EDT_String: {
        if (mType == EDT_Bool)
            return VariableData(mBool ? "1" : "0");
        std::string text;
        if (mType == EDT_Number && tLexicalCast(mNumber, text))
            return VariableData(text);
        // An empty value also comes here: it is traced and becomes the empty text.
        SEQ_TRACE("VariableData::CastTo( string ) Failed!\n");
        return VariableData("");
    }
    default:
        return *this;
    }
}

bool VariableData::ConvertTo(EDataType type)
{
    if (type != mType)
        *this = CastTo(type);
    return true;
}

bool VariableData::operator==(const VariableData& other) const { return compare(*this, other) == 0; }

bool VariableData::operator!=(const VariableData& other) const { return compare(*this, other) != 0; }

// Tests for exactly -1, and > for exactly 1, because the unordered result 2 must satisfy neither.
bool VariableData::operator<(const VariableData& other) const { return compare(*this, other) == -1; }

bool VariableData::operator<=(const VariableData& other) const
{
    const int order = compare(*this, other);
    return order == -1 || order == 0;
}

bool VariableData::operator>(const VariableData& other) const { return compare(*this, other) == 1; }

bool VariableData::operator>=(const VariableData& other) const
{
    const int order = compare(*this, other);
    return order == 1 || order == 0;
}
