// Typed reads of the configuration file for the book side of the title, and
// the dotted keys of per-book settings: Book.<book>.<key> and
// Book.<book>.Engine.<key>.
#pragma once
#include "ConfigSystem/ConfigFile.h"

#include <string>

namespace tMath {
template <typename T, int N>
struct tVector;
}

namespace ZuziDorConfig {

// True and the value when the node is a property of the type's own kind;
// false with out unchanged for a null node or another kind. The int reader
// also takes a bool property (1 or 0) but still answers false.
template <class T>
bool GetValue(ConfigDefine::ConfigDataNode* node, T& out);

template <>
bool GetValue<bool>(ConfigDefine::ConfigDataNode* node, bool& out);
template <>
bool GetValue<int>(ConfigDefine::ConfigDataNode* node, int& out);
// Points at the node's own text, valid while the configuration is loaded.
template <>
bool GetValue<const char*>(ConfigDefine::ConfigDataNode* node, const char*& out);
template <>
bool GetValue<std::string>(ConfigDefine::ConfigDataNode* node, std::string& out);
template <>
bool GetValue<tMath::tVector<float, 2>>(ConfigDefine::ConfigDataNode* node, tMath::tVector<float, 2>& out);

void BuildBookConfigPath(std::string& out, const std::string& key, const std::string& book);
void BuildBookEngineConfigPath(std::string& out, const std::string& key, const std::string& book);

// The value of a full key; false with out unchanged when it is missing.
template <class T>
bool GetParam(T& out, const std::string& fullKey)
{
    return GetValue<T>(gConfigFile.findPropertyNodeFrom(fullKey.c_str(), nullptr), out);
}

// The value of Book.<book>.<key>; false with out unchanged when it is missing.
template <class T>
bool GetBookParam(T& out, const std::string& key, const std::string& book)
{
    std::string fullKey;
    BuildBookConfigPath(fullKey, key, book);
    return GetParam<T>(out, fullKey);
}

} // namespace ZuziDorConfig
