/*
 * Reads typed values out of configuration nodes and builds the dotted keys of a book's settings.
 * Each reader lets isKind compare the node's kind before it touches the payload, because the
 * payload member to read depends on that kind.
 */
#include "ZuziDor/ZuziDorConfig.h"

#include "GEBase/Math/tVector.h"

using ConfigDefine::ConfigDataNode;

namespace ZuziDorConfig {

namespace {
bool isKind(const ConfigDataNode* node, ConfigDefine::ConfigDataType type)
{
    return node && node->type == static_cast<uint32_t>(type);
}
} // namespace

template <>
bool GetValue<bool>(ConfigDataNode* node, bool& out)
{
    if (!isKind(node, ConfigDefine::CDT_Bool))
        return false;
    out = node->payload.b;
    return true;
}

template <>
bool GetValue<int>(ConfigDataNode* node, int& out)
{
    // A caller that ignores the result still gets the setting: a node holding true turns a default
    // of 5 into 1.
    if (isKind(node, ConfigDefine::CDT_Bool)) {
        out = node->payload.b ? 1 : 0;
        return false;
    }
    if (!isKind(node, ConfigDefine::CDT_Int))
        return false;
    out = node->payload.i;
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
    // A std::string must not be assigned a null pointer, so a null text reads as empty.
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
    // Key "Logo1" of book "Moon" gives "Book.Moon.Logo1".
    out = "Book." + book + "." + key;
}

void BuildBookEngineConfigPath(std::string& out, const std::string& key, const std::string& book)
{
    out = "Book." + book + ".Engine." + key;
}

} // namespace ZuziDorConfig
