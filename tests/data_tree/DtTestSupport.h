// Small helpers shared by the data-tree tests: an owned tree, owned values,
// text and binary output and a recorder for the parse-error callback.
#pragma once

#include "data_tree/dt_core.h"

#include <memory>
#include <string>
#include <vector>

namespace dttest {

struct ParseError {
    unsigned status;
    std::string message;
    std::string excerpt;
    size_t row;
    size_t column;
};

// The callback has no user pointer, so the errors go to one list.
inline std::vector<ParseError>& errors()
{
    static std::vector<ParseError> list;
    return list;
}

inline void record_error(dt_enum_compatible_t status, const char* message, const char* excerpt, size_t row,
                         size_t column)
{
    errors().push_back({status, message ? message : "", excerpt ? excerpt : "", row, column});
}

struct Tree {
    explicit Tree(dt_parse_error_fn on_error = record_error)
    {
        errors().clear();
        dt_create_datatree(&t, on_error);
    }
    ~Tree()
    {
        dt_unload_datatree(t);
        dt_destroy_datatree(t);
    }
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;
    operator dt_datatree_d*() const { return t; }
    dt_value_d* root() const { return dt_root_value(t); }
    dt_datatree_d* t = nullptr;
};

struct ValueDeleter {
    void operator()(dt_value_d* v) const { dt_destroy_value(DT_NO_TREE, v); }
};
using Value = std::unique_ptr<dt_value_d, ValueDeleter>;

// A value from a type code and its datum.
template <typename T>
inline Value typed(dt_type_t type, T datum)
{
    dt_value_d* v = nullptr;
    dt_create_value(DT_NO_TREE, &v, nullptr, nullptr, static_cast<int>(type), datum);
    return Value(v);
}

inline Value str(const char* s) { return typed(DT_STRING, s); }

// A value from its text form.
inline Value parse(const char* text)
{
    dt_value_d* v = nullptr;
    dt_create_value(DT_NO_TREE, &v, record_error, "%s", text);
    return Value(v);
}

inline std::string format(const dt_value_d* v, dt_datatree_d* tree = DT_NO_TREE, bool compact = true)
{
    char* text = nullptr;
    dt_format_value(tree, v, &text, compact ? DT_TRUE : DT_FALSE);
    std::string out = text;
    dt_free(reinterpret_cast<void**>(&text));
    return out;
}

// A loaded tree's compact text and binary form.
inline std::string saveText(dt_datatree_d* tree)
{
    char* text = nullptr;
    dt_save_datatree_string(tree, &text, DT_TRUE);
    std::string out = text;
    dt_free(reinterpret_cast<void**>(&text));
    return out;
}

inline std::vector<unsigned char> saveBinary(dt_datatree_d* tree)
{
    unsigned char* bytes = nullptr;
    size_t size = 0;
    dt_save_datatree_bin(tree, &bytes, &size);
    std::vector<unsigned char> out(bytes, bytes + size);
    dt_free(reinterpret_cast<void**>(&bytes));
    return out;
}

inline dt_object_d* obj(dt_value_d* v) { return static_cast<dt_object_d*>(dt_value_data(v)); }
inline dt_array_d* arr(dt_value_d* v) { return static_cast<dt_array_d*>(dt_value_data(v)); }

} // namespace dttest
