// A JSON parameter block: a root object whose members are booleans, integers
// and strings, and its text. Applications hand such blocks to the
// applications they start.
#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace PKM {

class Value {
public:
    enum Type { kNull, kBool, kInt, kString, kObject };

    Value() = default;
    explicit Value(bool value);
    explicit Value(int value);
    explicit Value(const std::string& value);
    explicit Value(const char* value);

    Type GetType() const { return mType; }
    bool AsBool() const { return mBool; }
    int AsInt() const { return mInt; }
    const std::string& AsString() const { return mString; }

    // The member of that name, added (null) when missing; a value that is not
    // an object becomes an empty object first.
    Value& operator[](const std::string& name);
    // The member, or null when missing.
    const Value* Find(const std::string& name) const;

    // Compact JSON text; members in the order they were added.
    std::string ToString() const;

private:
    Type mType = kNull;
    bool mBool = false;
    int mInt = 0;
    std::string mString;
    std::vector<std::pair<std::string, Value>> mMembers;
};

class CJSonFile {
public:
    Value& GetRoot() { return mRoot; }
    const Value& GetRoot() const { return mRoot; }
    std::string ToString() const { return mRoot.ToString(); }

private:
    Value mRoot;
};

} // namespace PKM
