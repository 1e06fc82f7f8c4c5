// Scene files for the scene-data tests: a scratch folder per test, files
// written from text, and a text dump of runtime scene data that two loads
// can be compared by.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "ScratchDir.h"
#include "xui/Core/XUIObjectData.h"
#include "xui/Core/XuiAlloc.h"
#include "xui/Core/XuiProperty.h"
#include "xui/Core/XuiTimeline.h"
#include "xui/Utils/XUIAllocatedArray.h"
#include "xui/Utils/XUIPropertyData.h"

namespace xuitest {

// A scratch folder for scene files, removed with its contents at the end.
class ScratchDir : public scratch::ScratchDir {
public:
    ScratchDir() : scratch::ScratchDir("xui_scene_") {}
    std::string Path(const std::string& name) const { return path(name); }
};

inline void WriteText(const std::string& path, const std::string& text)
{
    // Binary mode keeps line ends exactly as given. The stream closes on return, so the text has
    // been flushed when the caller loads the file.
    std::ofstream out(path, std::ios::binary);
    out << text;
}

inline std::string ReadBytes(const std::string& path)
{
    // A file that cannot be opened gives the same empty string as an empty file; Exists tells the
    // two apart.
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

inline bool Exists(const std::string& path)
{
    struct stat info;
    // True for folders as well as files, since only the success of stat counts.
    return stat(path.c_str(), &info) == 0;
}

// The files of a folder, sorted.
inline std::vector<std::string> Listing(const std::string& folder)
{
    std::vector<std::string> names;
    // The order comes from ls itself. With -A, names starting with a dot are listed too, but not
    // the entries for the folder and its parent.
    std::string command = "ls -A '" + folder + "'";
    FILE* pipe = popen(command.c_str(), "r");
    char line[512];
    while (pipe && fgets(line, sizeof(line), pipe)) {
        std::string name(line);
        // fgets keeps the line end, so it is cut off to leave the bare name.
        if (!name.empty() && name.back() == '\n')
            name.pop_back();
        names.push_back(name);
    }
    if (pipe)
        pclose(pipe);
    return names;
}

// A whole scene file around the canvas's content.
inline std::string Canvas(const std::string& content)
{
    // The content goes in unchanged, so it has to bring its own final newline if the closing tag
    // is to stand on its own line.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<XuiCanvas>\n" + content + "</XuiCanvas>\n";
}

// Gives the type number, a colon and the value's text, so two values with equal text but different
// types still differ. A failed conversion leaves just the number and colon, and a missing value
// reads "null".
inline std::string ValueText(const XUIElementPropVal* value)
{
    if (!value)
        return "null";
    char* text = nullptr;
    std::string out = std::to_string(value->type) + ":";
    if (XUI_SUCCEEDED(XUIElementPropVal_ToString(value, &text))) {
        out += text;
        // The text was allocated for the caller, who has to release it.
        XuiFree(text);
    }
    return out;
}

// Classes, ids, properties in array order, named frames and subtimelines with
// their key-frame values (resolved through the pool), one line each.
inline void DumpData(XUIObjectData* node, XUIObjectData* root, const std::string& indent, std::string* out)
{
    // Starts as an empty string so that the line below can be built even if no id is filled in.
    const char* id = "";
    XUIObjectData_GetId(node, &id);
    *out += indent + node->szClassName + " #" + id + "\n";
    if (node->pProperties) {
        for (int32_t i = 0; i < node->pProperties->nCount; ++i) {
            auto* record = static_cast<XUIPropertyData*>(node->pProperties->At(i));
            *out += indent + "  " + (record->pDef ? record->pDef->szPropName : "?") + "="
                    + ValueText(static_cast<XUIElementPropVal*>(record->pValue)) + "\n";
        }
    }
    for (int32_t i = 0; node->pNamedFrames && i < node->nNamedFrames; ++i) {
        const XUINamedFrame& f = node->pNamedFrames[i];
        *out += indent + "  frame " + f.szName + " " + std::to_string(f.nFrame) + " " + std::to_string(f.nCommand)
                + " " + std::to_string(f.nTargetFrame) + "\n";
    }
    for (int32_t s = 0; s < node->nSubtimelines; ++s) {
        const XUISubtimelineData& sub = node->pSubtimelines[s];
        *out += indent + "  sub " + sub.szTargetId + ":";
        // A track is labelled by the first definition in its pDefs.
        for (uint32_t t = 0; t < sub.nTracks; ++t)
            *out += std::string(" ") + sub.pTracks[t].pDefs[0].szPropName;
        *out += "\n";
        for (uint32_t k = 0; k < sub.nKeyFrames; ++k) {
            const XUIKeyFrame& key = sub.pKeyFrames[k];
            char ease[96];
            // Four fixed decimals keep the text comparable between loads; smaller differences in
            // the ease values do not show in the dump.
            snprintf(ease, sizeof(ease), " %.4f,%.4f,%.4f,%.4f", key.fEase1X, key.fEase1Y, key.fEase2X, key.fEase2Y);
            *out += indent + "    key " + std::to_string(key.nFrame) + " " + std::to_string(key.nInterpolation) + ease;
            for (uint32_t t = 0; t < sub.nTracks; ++t) {
                const XUIElementPropVal* value = nullptr;
                // The pool belongs to the root, which is why root is handed down unchanged through
                // the recursion. An index must be below nPoolValues: with 4 pool values, index 4
                // is not read and the key frame's own pValues is tried instead. With neither
                // source the value prints as "null".
                if (key.pPoolIndices && key.pPoolIndices[t] < static_cast<uint32_t>(root->nPoolValues))
                    value = &root->pPool[key.pPoolIndices[t]];
                else if (key.pValues)
                    value = &key.pValues[t];
                *out += " " + ValueText(value);
            }
            *out += "\n";
        }
    }
    // Children follow their parent's own lines, two spaces deeper, so the indentation carries the
    // tree shape into the comparison.
    for (int32_t i = 0; node->pChildren && i < node->pChildren->nCount; ++i)
        DumpData(static_cast<XUIObjectData*>(node->pChildren->At(i)), root, indent + "  ", out);
}

// A null root gives an empty string, which no loaded scene can match because each node writes at
// least its class line.
inline std::string DumpData(XUIObjectData* root)
{
    std::string out;
    if (root)
        DumpData(root, root, "", &out);
    return out;
}

inline void FreeData(XUIObjectData* root)
{
    // Destruct works on the node's memory, so it has to come before that memory is given back.
    XUIObjectData_Destruct(root);
    XuiFree(root);
}

}  // namespace xuitest
