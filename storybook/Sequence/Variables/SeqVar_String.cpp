/*
 * Keeps a text and reads truth values and numbers out of it on demand. Each setter first turns its
 * input into text and ends in SetString_Impl, so the original kind is lost and a getter has only
 * the characters to go by.
 */
#include "Sequence/Variables/SeqVar_String.h"

#include "Sequence/Variables/VariableData.h"

#include "GEBase/trace.h"

#include <cstdlib>
#include <strings.h>

namespace {

bool equalsIgnoringCase(const std::string& text, const char* word)
{
    // strcasecmp stops at the first zero byte; the length test rejects a text that goes on after
    // one.
    return strcasecmp(text.c_str(), word) == 0 && text.size() == std::char_traits<char>::length(word);
}

} // namespace

SEQ_PROP_TABLE(SeqVar_String, RFLX_PROP(SeqVar_String, Data, 0, "Data", nullptr))

void SeqVar_String::Reset() { mValue = Data; }

// "true" and "false" in any case, else the text's leading number.
bool SeqVar_String::GetBool_Impl(bool* out) const
{
    if (equalsIgnoringCase(mValue, "true"))
        return putValue(out, true);
    if (equalsIgnoringCase(mValue, "false"))
        return putValue(out, false);
    // Only leading whole digits count: "2" gives true, but "0.5" and "yes" give false.
    return putValue(out, tStrToIntClamped(mValue.c_str()) != 0);
}

// Only the exact words count as truth values: "TRUE" reads 0.
bool SeqVar_String::GetInt_Impl(int* out) const
{
    if (mValue == "true")
        return putValue(out, 1);
    if (mValue == "false")
        return putValue(out, 0);
    return putValue(out, tStrToIntClamped(mValue.c_str()));
}

// Knows the same exact words as GetInt_Impl but reads other texts with atof, so "1e3" gives 1000
// here and 1 there.
bool SeqVar_String::GetFloat_Impl(double* out) const
{
    if (mValue == "true")
        return putValue(out, 1.0);
    if (mValue == "false")
        return putValue(out, 0.0);
    return putValue(out, std::atof(mValue.c_str()));
}

bool SeqVar_String::GetString_Impl(std::string* out) const { return putValue(out, mValue); }

// Lower case matters: GetInt_Impl and GetFloat_Impl recognise only these spellings.
bool SeqVar_String::SetBool_Impl(bool value) { return SetString_Impl(value ? "true" : "false"); }

bool SeqVar_String::SetInt_Impl(int value) { return SetString_Impl(std::to_string(value)); }

// "%f": 2.5 gives 2.500000.
bool SeqVar_String::SetFloat_Impl(double value) { return SetString_Impl(std::to_string(value)); }

bool SeqVar_String::SetString_Impl(const std::string& value)
{
    mValue = value;
    return true;
}

bool SeqVar_String::GetValue_Impl(VariableData& out) const
{
    out.SetString(mValue);
    return true;
}

// Through the value's text: true gives "1", 2.5 gives "2.5".
bool SeqVar_String::SetValue_Impl(const VariableData& value)
{
    // An empty value is refused and the old text stays.
    if (value.GetType() == VariableData::EDT_None)
        return false;
    return SetString_Impl(value.CastTo(VariableData::EDT_String).GetString());
}

int SeqVar_String::GetType_Impl() const { return EVT_String; }

RFLX_AUTO_REGISTER(SeqVar_String, SeqVar_String, SequenceVariable, "SeqVar_String", "SequenceVariable")
