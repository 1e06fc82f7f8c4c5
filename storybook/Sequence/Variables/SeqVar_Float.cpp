/*
 * Keeps a double and converts it to and from the other kinds. The bool, integer, text and
 * VariableData setters all end in SetFloat_Impl, the one setter that writes mValue, and the
 * getters convert on the way out without changing it.
 */
#include "Sequence/Variables/SeqVar_Float.h"

#include "Sequence/Variables/VariableData.h"

#include <cstdlib>

SEQ_PROP_TABLE(SeqVar_Float, RFLX_PROP(SeqVar_Float, Data, 0, "Data", nullptr))

void SeqVar_Float::Reset() { mValue = Data; }

// A NaN differs from 0, so it reads as true.
bool SeqVar_Float::GetBool_Impl(bool* out) const { return putValue(out, mValue != 0.0); }

// Truncated toward zero; a NaN gives 0 and values past the 32-bit range its ends.
bool SeqVar_Float::GetInt_Impl(int* out) const { return putValue(out, rflx::_internal::_saturate<int>(mValue)); }

bool SeqVar_Float::GetFloat_Impl(double* out) const { return putValue(out, mValue); }

// "%f": six decimals, the whole text however long.
bool SeqVar_Float::GetString_Impl(std::string* out) const { return putValue(out, std::to_string(mValue)); }

bool SeqVar_Float::SetBool_Impl(bool value) { return SetFloat_Impl(value ? 1.0 : 0.0); }

bool SeqVar_Float::SetInt_Impl(int value) { return SetFloat_Impl(value); }

bool SeqVar_Float::SetFloat_Impl(double value)
{
    mValue = value;
    return true;
}

// Takes the leading number and can't fail: "2.5kg" sets 2.5, and "abc" sets 0.
bool SeqVar_Float::SetString_Impl(const std::string& value) { return SetFloat_Impl(std::atof(value.c_str())); }

bool SeqVar_Float::GetValue_Impl(VariableData& out) const
{
    out.SetNumber(mValue);
    return true;
}

// An empty value is refused and mValue stays. A text goes through its number, so "true" sets 0.
bool SeqVar_Float::SetValue_Impl(const VariableData& value)
{
    if (value.GetType() == VariableData::EDT_None)
        return false;
    return SetFloat_Impl(value.CastTo(VariableData::EDT_Number).GetNumber());
}

int SeqVar_Float::GetType_Impl() const { return EVT_Float; }

RFLX_AUTO_REGISTER(SeqVar_Float, SeqVar_Float, SequenceVariable, "SeqVar_Float", "SequenceVariable")
