/*
 * Gives C++ callers counted handles over raw data tree values and a wrapper for compiled queries,
 * and supplies the library's trace output. Handles that share a value also share one
 * heap-allocated count: copying raises it, and release and assignment lower it through
 * releaseShared, which destroys the value at zero. The count is a plain int, so handles sharing a
 * value must not be copied or released on several threads at once. Query results come back through
 * the same handles, either copied or taken over.
 */
#include "data_tree/dt_cpp_helper.h"

#include "data_tree/dt_detail.h"
#include "GEBase/trace.h"

#include <cassert>
#include <cstdarg>
#include <cstdio>
#include <utility>

namespace dt {

namespace {
// Both sizes include the terminating zero; longer formatted text is cut before it is parsed.
const size_t kValueTextSize = 512;
const size_t kCommandTextSize = 1024;

// Lets go of one holder of a shared value; the last one destroys it.
void releaseShared(dt_datatree_d* tree, dt_value_d* value, int* count)
{
    // An empty handle has no count, so there is nothing to let go of.
    if (count && --*count == 0) {
        dt_destroy_value(tree, value);
        delete count;
    }
}
} // namespace

void _on_parse_error(dt_enum_compatible_t code, const char* message, const char* text, size_t row, size_t column)
{
    printf("Parsing error.\nError code: %d, error message: %s\nRow: %d, col: %d\nText: %s...\n", int(code),
           message ? message : "", int(row), int(column), text ? text : "");
}

Value::Value(dt_datatree_d* tree, dt_value_d* value) : mTree(tree), mValue(value), mCount(new int(1)) {}

Value::Value(dt_datatree_d* tree, const char* format, ...) : mTree(tree), mCount(new int(1))
{
    va_list args;
    va_start(args, format);
    if (format) {
        char text[kValueTextSize];
        vsnprintf(text, sizeof text, format, args);
        // The text is read as it stands, without a second formatting.
        dt_create_value(tree, &mValue, _on_parse_error, "%s", text);
    } else {
        // The typed fill needs an existing value to write into, so a null one is created first.
        dt_create_value(tree, &mValue, nullptr, nullptr, DT_NULL);
        _dt_create_typed_value(mValue, args);
    }
    va_end(args);
}

Value::Value(const Value& other) : mTree(other.mTree), mValue(other.mValue), mCount(other.mCount)
{
    if (mCount)
        ++*mCount;
}

Value& Value::operator=(const Value& other)
{
    // Covers self-assignment and two empty handles.
    if (mValue == other.mValue)
        return *this;
    dt_datatree_d* oldTree = mTree;
    dt_value_d* oldValue = mValue;
    int* oldCount = mCount;
    mTree = other.mTree;
    mValue = other.mValue;
    mCount = other.mCount;
    if (mCount)
        ++*mCount;
    releaseShared(oldTree, oldValue, oldCount);
    return *this;
}

void Value::release()
{
    releaseShared(mTree, mValue, mCount);
    // An emptied handle cannot release the value a second time.
    mValue = nullptr;
    mCount = nullptr;
}

void Value::destroy()
{
    if (mCount) {
        dt_destroy_value(mTree, mValue);
        delete mCount;
    }
    mValue = nullptr;
    mCount = nullptr;
}

void Value::cloneFrom(dt_datatree_d* tree, dt_value_d* value)
{
    // Copy first and release after, so a source this handle holds stays valid
    // while it is copied.
    dt_value_d* copy = nullptr;
    // A null source leaves this null-typed value in place, so the handle ends up holding a value
    // and isNull() is false.
    dt_create_value(tree, &copy, nullptr, "null");
    if (value)
        dt_clone_value(tree, value, copy);
    release();
    mTree = tree;
    mValue = copy;
    mCount = new int(1);
}

void Value::cloneFrom(const Value& other)
{
    Value source(other); // keeps the source alive through the release
    cloneFrom(source.mTree, source.mValue);
}

void Value::swap(Value& other)
{
    std::swap(mTree, other.mTree);
    std::swap(mValue, other.mValue);
    std::swap(mCount, other.mCount);
}

void Value::unsafeMove(dt_value_d* value)
{
    // Works on the shared value itself, so every handle holding it sees the new content; pointer
    // and count stay as they are.
    if (mValue && value)
        dt_value_mem_move(mValue, value);
}

void Value::unsafeSwap(dt_value_d* value)
{
    if (mValue && value)
        dt_value_mem_swap(mValue, value);
}

int Value::compare(dt_value_d* other, dt_bool_t) const
{
    // A missing value sorts before a present one: empty against a value gives -1, the reverse 1,
    // two missing ones 0.
    if (!mValue || !other)
        return mValue == other ? 0 : mValue ? 1 : -1;
    return dt_value_compare(mValue, other, DT_TRUE);
}

bool Value::equals(dt_value_d* other) const { return compare(other, DT_TRUE) == 0; }

void Value::toString(std::string& out, dt_bool_t compact) const
{
    // An empty handle leaves out untouched, so the overload returning a string gives an empty one.
    if (!mValue)
        return;
    char* text = nullptr;
    dt_format_value(mTree, mValue, &text, compact);
    out = text ? text : "";
    dt_free(reinterpret_cast<void**>(&text));
}

std::string Value::toString(dt_bool_t compact) const
{
    std::string text;
    toString(text, compact);
    return text;
}

Command::Command() { dt_create_command(&mCommand); }

Command::Command(const char* format, ...)
{
    assert(format && "fmt");
    // Created before the null check, so the destructor has a command to destroy even when nothing
    // is parsed.
    dt_create_command(&mCommand);
    if (!format)
        return;
    char text[kCommandTextSize];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    dt_parse_command(mCommand, _on_parse_error, "%s", text);
}

Command::~Command() { dt_destroy_command(mCommand); }

int Command::parse(const char* format, ...)
{
    assert(format && "fmt");
    if (!format)
        return 0;
    char text[kCommandTextSize];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return dt_parse_command(mCommand, _on_parse_error, "%s", text);
}

dt_query_status_t Command::query(dt_value_d* value, dt_value_d*& result)
{
    return dt_query(value, mCommand, &result);
}

dt_query_status_t Command::query(dt_value_d* value, Value& result)
{
    dt_value_d* raw = nullptr;
    dt_query_status_t status = dt_query(value, mCommand, &raw);
    // A reference still belongs to the queried data and is therefore cloned, while a new value is
    // taken over without a copy: the temporary's count goes from 1 to 2 on assignment and back to
    // 1 when it dies. With any other status, result keeps its former content.
    if (status == DTQ_REFERENCE && raw)
        result.cloneFrom(DT_NO_TREE, raw);
    else if (status == DTQ_NEW_VALUE && raw)
        result = Value(DT_NO_TREE, raw);
    return status;
}

Value Command::query(dt_value_d* value)
{
    Value result;
    query(value, result);
    return result;
}

} // namespace dt

extern "C" void _dt_trace(const char* format, ...)
{
    char line[512];
    va_list ap;
    va_start(ap, format);
    vsnprintf(line, sizeof line, format, ap);
    va_end(ap);
    // Passed as an argument, so percent signs in the finished line are not read as a format again.
    TRACE_ALWAYS("%s", line);
}
