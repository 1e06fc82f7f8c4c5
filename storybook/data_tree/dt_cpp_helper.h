// Handles over the data tree for C++ callers: dt::Value shares one
// free-standing value and destroys it with its last holder; dt::Command owns
// one compiled query.
#pragma once
#include "data_tree/dt_core.h"
#include "data_tree/dt_query.h"

#include <string>

namespace dt {

// The parse-error reporter of the handles: prints the code, message, row,
// column and excerpt.
void _on_parse_error(dt_enum_compatible_t code, const char* message, const char* text, size_t row, size_t column);

class Value {
public:
    Value() {}
    // Takes the raw value over.
    Value(dt_datatree_d* tree, dt_value_d* value);
    // With a format: the formatted text (at most 511 characters) read as one
    // value. With a null format: a type code and its datum.
    Value(dt_datatree_d* tree, const char* format, ...);
    Value(const Value& other);
    Value& operator=(const Value& other);
    ~Value() { release(); }

    // Lets go of the held value (destroyed with its last holder) and empties
    // the handle; the tree stays.
    void release();
    // Destroys the value whatever other handles share it.
    void destroy();
    void setNull() { release(); }
    void cloneFrom(dt_datatree_d* tree, dt_value_d* value);
    void cloneFrom(const Value& other);
    void swap(Value& other);
    void unsafeMove(dt_value_d* value);
    void unsafeSwap(dt_value_d* value);

    // Identity of the held values, not their contents.
    bool operator==(const Value& o) const { return mValue == o.mValue; }
    bool operator!=(const Value& o) const { return mValue != o.mValue; }
    bool operator<(const Value& o) const { return mValue < o.mValue; }
    // The strict comparison; the flag is not consulted.
    int compare(const Value& other, dt_bool_t strict) const { return compare(other.mValue, strict); }
    int compare(dt_value_d* other, dt_bool_t strict) const;
    bool equals(const Value& other) const { return equals(other.mValue); }
    bool equals(dt_value_d* other) const;

    bool isNull() const { return mValue == nullptr; }
    dt_datatree_d* getDatatree() const { return mTree; }
    dt_value_d* getValue() const { return mValue; }
    operator dt_value_d*() const { return mValue; }
    void toString(std::string& out, dt_bool_t compact) const;
    std::string toString(dt_bool_t compact) const;

    int useCount() const { return mCount ? *mCount : 0; }

private:
    dt_datatree_d* mTree = nullptr;
    dt_value_d* mValue = nullptr;
    int* mCount = nullptr;
};

class Command {
public:
    Command();
    // Formats (at most 1023 characters) and compiles the text.
    explicit Command(const char* format, ...);
    ~Command();
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;

    int parse(const char* format, ...);
    // The raw result: a reference for status 1, a new value the caller owns
    // for status 2.
    dt_query_status_t query(dt_value_d* value, dt_value_d*& result);
    // The result as the handle's own copy, which outlives the queried tree.
    dt_query_status_t query(dt_value_d* value, Value& result);
    Value query(dt_value_d* value);

    dt_command_d* get() const { return mCommand; }

private:
    dt_command_d* mCommand = nullptr;
};

struct DatatreeParsingException {
    explicit DatatreeParsingException(const char* message) : message(message) {}
    const char* message;
};

} // namespace dt
