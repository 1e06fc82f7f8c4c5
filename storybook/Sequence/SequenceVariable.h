// The variable node: a data node of a graph that operator nodes read and
// write through their variable connectors, in whatever kind they hold; each
// typed variable class fixes how the kinds convert.
#pragma once
#include "Sequence/SequenceObject.h"

#include <string>

class VariableData;

// Abstract: only its typed subclasses are created.
class SequenceVariable : public rflx::RttiBind<SequenceVariable, SequenceObject> {
public:
    RFLX_CLASS_HANDLE()

    // Type codes of GetType_Impl.
    enum EVariableType {
        EVT_Bool = 1,
        EVT_Int = 2,
        EVT_Float = 3,
        EVT_String = 4,
    };

    // The getters write nothing through a null pointer and still succeed.
    virtual bool GetBool_Impl(bool* out) const = 0;
    virtual bool GetInt_Impl(int* out) const = 0;
    virtual bool GetFloat_Impl(double* out) const = 0;
    virtual bool GetString_Impl(std::string* out) const = 0;
    virtual bool SetBool_Impl(bool value) = 0;
    virtual bool SetInt_Impl(int value) = 0;
    virtual bool SetFloat_Impl(double value) = 0;
    virtual bool SetString_Impl(const std::string& value) = 0;
    // The current value in the variable's own kind.
    virtual bool GetValue_Impl(VariableData& out) const = 0;
    // False, with nothing changed, for an empty value.
    virtual bool SetValue_Impl(const VariableData& value) = 0;
    virtual int GetType_Impl() const = 0;

protected:
    // A getter's answer: the value through out, when out is not null.
    template <class T>
    static bool putValue(T* out, const T& value)
    {
        if (out)
            *out = value;
        return true;
    }
};

// The operations each typed variable class implements, with Reset, which
// makes "Data" the current value again.
#define SEQ_VARIABLE_OPERATIONS()                                                \
    void Reset() override;                                                      \
    bool GetBool_Impl(bool* out) const override;                                \
    bool GetInt_Impl(int* out) const override;                                  \
    bool GetFloat_Impl(double* out) const override;                             \
    bool GetString_Impl(std::string* out) const override;                       \
    bool SetBool_Impl(bool value) override;                                     \
    bool SetInt_Impl(int value) override;                                       \
    bool SetFloat_Impl(double value) override;                                  \
    bool SetString_Impl(const std::string& value) override;                     \
    bool GetValue_Impl(VariableData& out) const override;                       \
    bool SetValue_Impl(const VariableData& value) override;                     \
    int GetType_Impl() const override;
