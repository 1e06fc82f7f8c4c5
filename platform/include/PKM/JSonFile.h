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
    // An object without members.
    static Value Object();

    Type GetType() const { return mType; }
    bool AsBool() const { return mBool; }
    int AsInt() const { return mInt; }
    const std::string& AsString() const { return mString; }
    // The text of a string value; empty for any other.
    std::string asString() const { return mType == kString ? mString : std::string(); }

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

// A parameter block in memory, or one read from a JSON file: a made block
// starts null; Read fills the root from the file.
class CJSonFile {
public:
    CJSonFile() = default;
    // The file to read; flags are the device's open flags, unused here.
    CJSonFile(const std::string& path, int flags);
    virtual ~CJSonFile() = default;

    // Reads the file into the root: a JSON object whose members are
    // strings, whole numbers that fit an int, booleans and objects, nested
    // at most 64 deep. Anything else (a missing file, another top-level
    // value, arrays, fractions, null, text after the object) leaves the
    // root null and answers false.
    virtual bool Read();
    // The same from text in memory.
    bool Parse(const std::string& text);

    Value& GetRoot() { return mRoot; }
    const Value& GetRoot() const { return mRoot; }
    std::string ToString() const { return mRoot.ToString(); }

private:
    std::string mPath;
    Value mRoot;
};

} // namespace PKM
