// The value operator nodes pass to and from graph variables whatever their
// kind: empty, a truth value, a number or an owned text, with the
// conversions and comparisons every node applies alike.
#pragma once
#include <cstdint>
#include <string>

class VariableData {
public:
    enum EDataType : int32_t {
        EDT_None = 0,
        EDT_Bool = 1,
        EDT_Number = 2,
        EDT_String = 3,
    };

    VariableData() = default;
    explicit VariableData(bool value);
    explicit VariableData(double value);
    // A null text gives the empty text.
    explicit VariableData(const char* value);
    explicit VariableData(const std::string& value);
    VariableData(const VariableData& other);
    VariableData& operator=(const VariableData& other);
    ~VariableData();

    // Releases a text; the value becomes empty.
    void Clear();
    void SetBool(bool value);
    void SetNumber(double value);
    void SetString(const char* value);
    void SetString(const std::string& value);

    EDataType GetType() const { return mType; }
    // The payload of the value's own kind; false, 0 or the empty text for
    // another kind.
    bool GetBool() const;
    double GetNumber() const;
    std::string GetString() const;

    // A new value of the asked kind; this one is unchanged.
    VariableData CastTo(EDataType type) const;
    // Replaces the value by CastTo(type) when the kind differs; always true.
    bool ConvertTo(EDataType type);

    // Texts compare byte by byte; one text against another kind compares
    // with the other's text; otherwise both compare as numbers.
    bool operator==(const VariableData& other) const;
    bool operator!=(const VariableData& other) const;
    bool operator<(const VariableData& other) const;
    bool operator<=(const VariableData& other) const;
    bool operator>(const VariableData& other) const;
    bool operator>=(const VariableData& other) const;

private:
    union {
        bool mBool;
        double mNumber = 0.0;
        char* mString;   // owned copy
    };
    EDataType mType = EDT_None;
};

// Writes value to a text stream and reads one word back as To; true only when
// both succeed and nothing but white space follows. out is left as it was on
// failure. Provided for To = std::string with From = bool or double.
template <class To, class From>
bool tLexicalCast(From value, To& out);
