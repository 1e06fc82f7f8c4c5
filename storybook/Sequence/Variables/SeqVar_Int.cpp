#include "Sequence/Variables/SeqVar_Int.h"

#include "Sequence/Variables/VariableData.h"

#include "GEBase/trace.h"

SEQ_PROP_TABLE(SeqVar_Int, RFLX_PROP(SeqVar_Int, Data, 0, "Data", nullptr))

void SeqVar_Int::Reset() { mValue = Data; }

bool SeqVar_Int::GetBool_Impl(bool* out) const { return putValue(out, mValue != 0); }

bool SeqVar_Int::GetInt_Impl(int* out) const { return putValue(out, mValue); }

bool SeqVar_Int::GetFloat_Impl(double* out) const { return putValue(out, static_cast<double>(mValue)); }

bool SeqVar_Int::GetString_Impl(std::string* out) const { return putValue(out, std::to_string(mValue)); }

bool SeqVar_Int::SetBool_Impl(bool value) { return SetInt_Impl(value ? 1 : 0); }

bool SeqVar_Int::SetInt_Impl(int value)
{
    mValue = value;
    return true;
}

// Truncated toward zero; a NaN gives 0 and values past the 32-bit range its
// ends, where a plain conversion would be undefined.
bool SeqVar_Int::SetFloat_Impl(double value) { return SetInt_Impl(rflx::_internal::_saturate<int>(value)); }

// Leading digits only, as C atoi reads them: "3.9" gives 3, "1e3" gives 1.
bool SeqVar_Int::SetString_Impl(const std::string& value) { return SetInt_Impl(tStrToIntClamped(value.c_str())); }

bool SeqVar_Int::GetValue_Impl(VariableData& out) const
{
    out.SetNumber(mValue);
    return true;
}

// Texts convert as numbers here: "1e3" sets 1000.
bool SeqVar_Int::SetValue_Impl(const VariableData& value)
{
    if (value.GetType() == VariableData::EDT_None)
        return false;
    return SetFloat_Impl(value.CastTo(VariableData::EDT_Number).GetNumber());
}

int SeqVar_Int::GetType_Impl() const { return EVT_Int; }

RFLX_AUTO_REGISTER(SeqVar_Int, SeqVar_Int, SequenceVariable, "SeqVar_Int", "SequenceVariable")
