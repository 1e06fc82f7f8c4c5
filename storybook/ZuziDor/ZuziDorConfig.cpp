#include "ZuziDor/ZuziDorConfig.h"

#include "GEBase/Math/Fixed.h"
#include "GEBase/Math/tVector.h"

#include <cstdio>

using ConfigDefine::ConfigDataNode;

namespace ZuziDorConfig {

namespace {
bool isKind(const ConfigDataNode* node, ConfigDefine::ConfigDataType type)
{
    return node && node->type == static_cast<uint32_t>(type);
}

// A property of one kind read through its payload field.
template <class T, class F>
bool readAs(const ConfigDataNode* node, ConfigDefine::ConfigDataType type, T& out, F field)
{
    if (!isKind(node, type))
        return false;
    out = static_cast<T>(field(node->payload));
    return true;
}
} // namespace

template <>
bool GetValue<bool>(ConfigDataNode* node, bool& out)
{
    return readAs(node, ConfigDefine::CDT_Bool, out, [](const ConfigDataNode::Payload& p) { return p.b; });
}

template <>
bool GetValue<int>(ConfigDataNode* node, int& out)
{
    if (isKind(node, ConfigDefine::CDT_Bool)) {
        out = node->payload.b ? 1 : 0;
        return false;
    }
    return readAs(node, ConfigDefine::CDT_Int, out, [](const ConfigDataNode::Payload& p) { return p.i; });
}

template <>
bool GetValue<char>(ConfigDataNode* node, char& out)
{
    return readAs(node, ConfigDefine::CDT_Char, out, [](const ConfigDataNode::Payload& p) { return p.c; });
}

template <>
bool GetValue<unsigned char>(ConfigDataNode* node, unsigned char& out)
{
    return readAs(node, ConfigDefine::CDT_UChar, out, [](const ConfigDataNode::Payload& p) { return p.uc; });
}

template <>
bool GetValue<unsigned short>(ConfigDataNode* node, unsigned short& out)
{
    return readAs(node, ConfigDefine::CDT_UShort, out, [](const ConfigDataNode::Payload& p) { return p.us; });
}

template <>
bool GetValue<unsigned int>(ConfigDataNode* node, unsigned int& out)
{
    return readAs(node, ConfigDefine::CDT_UInt, out, [](const ConfigDataNode::Payload& p) { return p.ui; });
}

template <>
bool GetValue<long>(ConfigDataNode* node, long& out)
{
    return readAs(node, ConfigDefine::CDT_Long, out, [](const ConfigDataNode::Payload& p) { return p.i; });
}

template <>
bool GetValue<unsigned long>(ConfigDataNode* node, unsigned long& out)
{
    return readAs(node, ConfigDefine::CDT_ULong, out, [](const ConfigDataNode::Payload& p) { return p.ui; });
}

template <>
bool GetValue<float>(ConfigDataNode* node, float& out)
{
    return readAs(node, ConfigDefine::CDT_Float, out, [](const ConfigDataNode::Payload& p) { return p.f; });
}

template <>
bool GetValue<Fixed>(ConfigDataNode* node, Fixed& out)
{
    if (!isKind(node, ConfigDefine::CDT_Float))
        return false;
    out = Fixed(node->payload.f);
    return true;
}

template <>
bool GetValue<const char*>(ConfigDataNode* node, const char*& out)
{
    if (!isKind(node, ConfigDefine::CDT_String))
        return false;
    out = node->payload.text;
    return true;
}

template <>
bool GetValue<std::string>(ConfigDataNode* node, std::string& out)
{
    if (!isKind(node, ConfigDefine::CDT_String))
        return false;
    out = node->payload.text ? node->payload.text : "";
    return true;
}

template <>
bool GetValue<tMath::tVector<float, 2>>(ConfigDataNode* node, tMath::tVector<float, 2>& out)
{
    if (!isKind(node, ConfigDefine::CDT_Vector2) || !node->payload.floats)
        return false;
    out.x = node->payload.floats[0];
    out.y = node->payload.floats[1];
    return true;
}

void BuildBookConfigPath(std::string& out, const std::string& key, const std::string& book)
{
    out = "Book." + book + "." + key;
}

void BuildBookEngineConfigPath(std::string& out, const std::string& key, const std::string& book)
{
    out = "Book." + book + ".Engine." + key;
}

void BuildSpreadConfigPath(std::string& out, const std::string& key, const std::string& book, int storyBoard,
                           int screen)
{
    out = "Book." + book;
    if (storyBoard >= 0) {
        char number[16];
        snprintf(number, sizeof(number), "%02d", storyBoard + 1);
        out += ".StoryBoard";
        out += number;
        if (screen >= 0)
            out += ".Screens.Screen" + std::to_string(screen);
    }
    if (screen < 0)
        out += "." + key;
}

} // namespace ZuziDorConfig
