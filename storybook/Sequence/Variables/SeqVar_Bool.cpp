#include "Sequence/Variables/SeqVar_Bool.h"

#include "Sequence/Variables/VariableData.h"

#include <strings.h>

SEQ_PROP_TABLE(SeqVar_Bool, RFLX_PROP(SeqVar_Bool, Data, 0, "Data", nullptr))

void SeqVar_Bool::Reset() { mValue = Data; }

bool SeqVar_Bool::GetBool_Impl(bool* out) const { return putValue(out, mValue); }

bool SeqVar_Bool::GetInt_Impl(int* out) const { return putValue(out, mValue ? 1 : 0); }

bool SeqVar_Bool::GetFloat_Impl(double* out) const { return putValue(out, mValue ? 1.0 : 0.0); }

bool SeqVar_Bool::GetString_Impl(std::string* out) const
{
    return putValue(out, std::string(mValue ? "true" : "false"));
}

bool SeqVar_Bool::SetBool_Impl(bool value)
{
    mValue = value;
    return true;
}

bool SeqVar_Bool::SetInt_Impl(int value) { return SetBool_Impl(value != 0); }

// A NaN is not 0, so it sets true.
bool SeqVar_Bool::SetFloat_Impl(double value) { return SetBool_Impl(value != 0.0); }

// Only the whole text "true", in any case; "1" or " true" set false.
bool SeqVar_Bool::SetString_Impl(const std::string& value)
{
    return SetBool_Impl(value.size() == 4 && strncasecmp(value.data(), "true", 4) == 0);
}

bool SeqVar_Bool::GetValue_Impl(VariableData& out) const
{
    out.SetBool(mValue);
    return true;
}

// Texts convert by their number here ("2" sets true, "true" sets false).
bool SeqVar_Bool::SetValue_Impl(const VariableData& value)
{
    if (value.GetType() == VariableData::EDT_None)
        return false;
    return SetBool_Impl(value.CastTo(VariableData::EDT_Bool).GetBool());
}

int SeqVar_Bool::GetType_Impl() const { return EVT_Bool; }

RFLX_AUTO_REGISTER(SeqVar_Bool, SeqVar_Bool, SequenceVariable, "SeqVar_Bool", "SequenceVariable")
