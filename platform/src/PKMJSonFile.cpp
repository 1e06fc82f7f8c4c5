// The JSON parameter block of the stand-in device.
#include "PKM/JSonFile.h"
#include "Selk/RegularFile.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace PKM {

namespace {

// Writes text as a JSON string with its quotes. The bytes are walked as unsigned char: where char
// is signed, the UTF-8 bytes above 0x7F would be negative and taken for control characters, while
// here they pass through unchanged.
std::string Quoted(const std::string& text)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            char escape[8];
            snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

} // namespace

Value::Value(bool value) : mType(kBool), mBool(value) {}
Value::Value(int value) : mType(kInt), mInt(value) {}
Value::Value(const std::string& value) : mType(kString), mString(value) {}
// Needed beside the std::string constructor: a string literal would otherwise convert to bool in
// preference to std::string and be stored as true. A null pointer becomes an empty string.
Value::Value(const char* value) : mType(kString), mString(value ? value : "") {}

Value Value::Object()
{
    Value v;
    v.mType = kObject;
    return v;
}

// Gives the member of that name, added as null when absent. A value of another type first loses
// what it held and becomes an empty object, so v["a"]["b"] turns both v and its member a into
// objects. Members are searched in turn and stay in the order they were added.
Value& Value::operator[](const std::string& name)
{
    if (mType != kObject) {
        *this = Value();
        mType = kObject;
    }
    for (auto& member : mMembers) {
        if (member.first == name)
            return member.second;
    }
    mMembers.emplace_back(name, Value());
    return mMembers.back().second;
}

// Unlike operator[], this adds nothing and converts nothing: an absent name gives a null pointer.
const Value* Value::Find(const std::string& name) const
{
    for (const auto& member : mMembers) {
        if (member.first == name)
            return &member.second;
    }
    return nullptr;
}

// Nested objects are written by recursion, without spaces and in the order their members were
// added, as in {"a":1,"b":{}}.
std::string Value::ToString() const
{
    switch (mType) {
    case kBool:
        return mBool ? "true" : "false";
    case kInt:
        return std::to_string(mInt);
    case kString:
        return Quoted(mString);
    case kObject: {
        std::string out = "{";
        for (size_t i = 0; i < mMembers.size(); ++i) {
            if (i)
                out += ",";
            out += Quoted(mMembers[i].first) + ":" + mMembers[i].second.ToString();
        }
        return out + "}";
    }
    case kNull:
    default:
        return "null";
    }
}

namespace {

// A recursive-descent reader of the subset the blocks use. Depth is bounded
// so that a file of nested objects cannot exhaust the stack.
class Reader {
public:
    explicit Reader(const std::string& text) : mText(text) {}

    // The root has to be an object, and after it nothing but white space may follow: {"a":1} x is
    // refused although its object reads well.
    bool document(Value& root)
    {
        skipSpace();
        if (!object(root, 0))
            return false;
        skipSpace();
        return mAt == mText.size();
    }

private:
    static const int kMaxDepth = 64;

    void skipSpace()
    {
        while (mAt < mText.size() && (mText[mAt] == ' ' || mText[mAt] == '\t' || mText[mAt] == '\n' || mText[mAt] == '\r'))
            ++mAt;
    }

    bool take(char c)
    {
        skipSpace();
        if (mAt < mText.size() && mText[mAt] == c) {
            ++mAt;
            return true;
        }
        return false;
    }

    // Moves mAt past the word only when all of it matches, so value() can try one word after
    // another from the same place. Near the end of the text compare() sees a shorter piece, which
    // simply differs.
    bool literal(const char* word)
    {
        const std::string w(word);
        if (mText.compare(mAt, w.size(), w) != 0)
            return false;
        mAt += w.size();
        return true;
    }

    // Sets out only once the closing brace is read, so a failure leaves it as it was. The root is
    // at depth 0, so 64 levels of objects are read and a 65th is refused.
    bool object(Value& out, int depth)
    {
        if (depth >= kMaxDepth || !take('{'))
            return false;
        Value result = Value::Object();
        if (take('}')) {
            out = result;
            return true;
        }
        do {
            std::string name;
            // string() expects the quote at mAt and skips no space itself, unlike take().
            skipSpace();
            if (!string(name) || !take(':'))
                return false;
            Value member;
            if (!value(member, depth))
                return false;
            // A name given twice keeps its first place and takes its later value: {"a":1,"a":2}
            // leaves a as 2. After a comma the loop demands another name, so {"a":1,} is refused.
            result[name] = member;
        } while (take(','));
        if (!take('}'))
            return false;
        out = result;
        return true;
    }

    // The first character chooses the reader. Whatever is no object, string, true or false goes to
    // integer(), which refuses arrays and null because it finds no digit there.
    bool value(Value& out, int depth)
    {
        skipSpace();
        if (mAt >= mText.size())
            return false;
        const char c = mText[mAt];
        if (c == '{')
            return object(out, depth + 1);
        if (c == '"') {
            std::string text;
            if (!string(text))
                return false;
            out = Value(text);
            return true;
        }
        if (literal("true")) {
            out = Value(true);
            return true;
        }
        if (literal("false")) {
            out = Value(false);
            return true;
        }
        return integer(out);
    }

    bool integer(Value& out)
    {
        const size_t start = mAt;
        if (mAt < mText.size() && mText[mAt] == '-')
            ++mAt;
        const size_t digits = mAt;
        while (mAt < mText.size() && mText[mAt] >= '0' && mText[mAt] <= '9')
            ++mAt;
        // Ten digits at most keep strtoll far from overflow, so the range check below can decide:
        // 2147483648 passes here and is refused there.
        if (mAt == digits || mAt - digits > 10)
            return false;
        if (mAt < mText.size() && (mText[mAt] == '.' || mText[mAt] == 'e' || mText[mAt] == 'E'))
            return false;
        const long long v = strtoll(mText.substr(start, mAt - start).c_str(), nullptr, 10);
        if (v < -2147483648LL || v > 2147483647LL)
            return false;
        out = Value(int(v));
        return true;
    }

    // Appends code as one to four UTF-8 bytes: 0x20AC falls in the third range and gives E2 82 AC.
    static void utf8(std::string& out, unsigned code)
    {
        if (code < 0x80) {
            out += char(code);
        } else if (code < 0x800) {
            out += char(0xC0 | (code >> 6));
            out += char(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += char(0xE0 | (code >> 12));
            out += char(0x80 | ((code >> 6) & 0x3F));
            out += char(0x80 | (code & 0x3F));
        } else {
            out += char(0xF0 | (code >> 18));
            out += char(0x80 | ((code >> 12) & 0x3F));
            out += char(0x80 | ((code >> 6) & 0x3F));
            out += char(0x80 | (code & 0x3F));
        }
    }

    bool hex4(unsigned& code)
    {
        if (mAt + 4 > mText.size())
            return false;
        code = 0;
        for (int i = 0; i < 4; ++i) {
            const char h = mText[mAt++];
            code <<= 4;
            if (h >= '0' && h <= '9')
                code |= unsigned(h - '0');
            else if (h >= 'a' && h <= 'f')
                code |= unsigned(h - 'a' + 10);
            else if (h >= 'A' && h <= 'F')
                code |= unsigned(h - 'A' + 10);
            else
                return false;
        }
        return true;
    }

    // Appends to out as it reads, so the caller passes an empty string and ignores it on failure.
    // Raw control characters, unknown escapes and a missing closing quote are refused.
    bool string(std::string& out)
    {
        if (mAt >= mText.size() || mText[mAt] != '"')
            return false;
        ++mAt;
        while (mAt < mText.size()) {
            const unsigned char c = static_cast<unsigned char>(mText[mAt++]);
            if (c == '"')
                return true;
            if (c < 0x20)
                return false;
            if (c != '\\') {
                out += char(c);
                continue;
            }
            if (mAt >= mText.size())
                return false;
            const char e = mText[mAt++];
            switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                unsigned code = 0;
                if (!hex4(code))
                    return false;
                if (code >= 0xD800 && code < 0xDC00) {
                    unsigned low = 0;
                    if (!literal("\\u") || !hex4(low) || low < 0xDC00 || low >= 0xE000)
                        return false;
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                } else if (code >= 0xDC00 && code < 0xE000) {
                    return false;
                }
                utf8(out, code);
                break;
            }
            default:
                return false;
            }
        }
        return false;
    }

    const std::string& mText;
    size_t mAt = 0;
};

} // namespace

CJSonFile::CJSonFile(const std::string& path, int) : mPath(path) {}

// Reads into a local root first, so mRoot is either the whole document or null, never part of one
// or what an earlier call left.
bool CJSonFile::Parse(const std::string& text)
{
    Value root;
    if (!Reader(text).document(root)) {
        mRoot = Value();
        return false;
    }
    mRoot = root;
    return true;
}

bool CJSonFile::Read()
{
    std::string text;
    const char* why = nullptr;
    if (!ReadRegularFile(mPath.c_str(), &text, kMaxSettingsFileBytes, &why)) {
        // A file that does not exist leaves why null and fails without a message; other failures
        // are reported.
        if (why)
            fprintf(stderr, "CJSonFile: %s: %s\n", mPath.c_str(), why);
        mRoot = Value();
        return false;
    }
    return Parse(text);
}

} // namespace PKM
