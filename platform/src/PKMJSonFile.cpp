// The JSON parameter block of the stand-in device.
#include "PKM/JSonFile.h"

#include <cstdio>

namespace PKM {

namespace {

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
Value::Value(const char* value) : mType(kString), mString(value ? value : "") {}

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

const Value* Value::Find(const std::string& name) const
{
    for (const auto& member : mMembers) {
        if (member.first == name)
            return &member.second;
    }
    return nullptr;
}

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

} // namespace PKM
