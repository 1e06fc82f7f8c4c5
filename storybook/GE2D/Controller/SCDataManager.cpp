/*
 * Turns numbered XML scripts into containers of command groups and keeps them for lookup by number
 * or handle. A request for a script already held takes another reference; otherwise its file is
 * parsed, each command name is looked up in the two tables, and the entry found decides how the
 * parameter text is written into the command's byte stream. A bad command is skipped or left
 * without parameters instead of failing the file. The common script is loaded at construction and
 * again by a reset.
 */
#include "GE2D/Controller/SCDataManager.h"

#include "GEBase/XmlFile.h"
#include "GEBase/trace.h"
#include "GEBase/tUtils.h"

#include <tinyxml.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

// add takes the number by reference, so the constant needs this definition outside the class.
const unsigned short SCDataManager::Common;
const char* const SCDataManager::sFolderFormat = "Data/XActionScript/%s";

// Searched by name, not indexed by id: the ids skip 8, so ChangeLayer with id 9 sits at position
// 8. The first entry doubles as the result for unknown names.
const CommandStringMapItem XSMCommandStringMapItems[11] = {
    {eSCMC_UnDefine, "UnDefine", eCCPT_None},    {eSCMC_Idle, "Idle", eCCPT_Float},
    {eSCMC_Walk, "Walk", eCCPT_Float},           {eSCMC_Run, "Run", eCCPT_Float},
    {eSCMC_Sprint, "Sprint", eCCPT_Float},       {eSCMC_WalkTo, "WalkTo", eCCPT_Float3},
    {eSCMC_RunTo, "RunTo", eCCPT_Float3},        {eSCMC_SprintTo, "SprintTo", eCCPT_Float3},
    {eSCMC_ChangeLayer, "ChangeLayer", eCCPT_Direction}, {eSCMC_ChangeLayerTo, "ChangeLayerTo", eCCPT_Int},
    {eSCMC_ChangeLayerToZ, "ChangeLayerToZ", eCCPT_Float},
};

const CommandStringMapItem XSACommandStringMapItems[10] = {
    {eSCAC_NoAction, "NoAction", eCCPT_None}, {eSCAC_Jump, "Jump", eCCPT_Float2},
    {eSCAC_Stop, "Stop", eCCPT_None},         {eSCAC_ChangeDir, "ChangeDir", eCCPT_Direction},
    {eSCAC_Wait, "Wait", eCCPT_None},         {eSCAC_Resume, "Resume", eCCPT_None},
    {eSCAC_Teaching, "Teaching", eCCPT_String}, {eSCAC_Blink, "Blink", eCCPT_Float3},
    {eSCAC_UseTool, "UseTool", eCCPT_Int},    {eSCAC_Pick, "Pick", eCCPT_None},
};

namespace {

// The direction word of "ChangeDir", "ChangeLayer" and, as settled for this
// system, of "Walk", "Run" and "Sprint"; 0 for any other word.
int32_t directionWord(const char* text)
{
    static const struct {
        const char* word;
        int32_t bit;
    } words[] = {{"left", 1}, {"up", 2}, {"right", 4}, {"down", 8}};
    for (const auto& w : words)
        if (strcmp(text, w.word) == 0)
            return w.bit;
    return 0;
}

// Unlimited for a negative time in a file.
float scriptTime(const TiXmlElement& element, const char* name)
{
    // A missing or non-numeric attribute gives 0. For Period or OverTime that ends the command on
    // the first step it is translated, so a command meant to last needs both.
    double value = 0;
    element.Attribute(name, &value);
    return value < 0 ? std::numeric_limits<float>::max() : static_cast<float>(value);
}

// The table gives these a float parameter, but a direction word is accepted too: "Walk" with Param
// "left" stores the integer 1 instead of a float.
bool isMoveWithDirectionWord(int id)
{
    return id == eSCMC_Walk || id == eSCMC_Run || id == eSCMC_Sprint;
}

} // namespace

SCDataManager::SCDataManager() { add(Common); }

SCDataManager::~SCDataManager() = default;

// Script 7 is read from "XAS007.xml"; the largest number, 65535, gives 12 characters and still
// fits the buffer. Handle 0 is kept for failure, which is why a zero from addRef leads on to
// loading.
int SCDataManager::add(const unsigned short& scriptNumber)
{
    if (const int handle = addRef(scriptNumber))
        return handle;
    char name[16];
    snprintf(name, sizeof name, "XAS%03u.xml", unsigned(scriptNumber));
    ScriptCtrDataContainer* container = load(name);
    if (!container)
        return 0;
    return insertItem(scriptNumber, container);
}

ScriptCtrDataContainer* SCDataManager::getContainer(unsigned short scriptNumber) const
{
    auto it = mKeyMap.find(scriptNumber);
    return it == mKeyMap.end() ? nullptr : getContainerByHandle(it->second);
}

ScriptCtrDataContainer* SCDataManager::getContainerByHandle(int handle) const
{
    return static_cast<ScriptCtrDataContainer*>(getItem(handle));
}

// Deletes the containers without looking at references, so container pointers obtained earlier
// must not be used afterwards. Numbering starts over too, and an old handle may then name a
// different script.
void SCDataManager::reset()
{
    for (auto& entry : mItemMap)
        delete entry.second;
    mItemMap.clear();
    mKeyMap.clear();
    mLastId = 0;
    add(Common);
}

// The caller owns the returned container; add passes it on to insertItem.
ScriptCtrDataContainer* SCDataManager::load(const char* fileName)
{
    if (!fileName)
        return nullptr;
    char path[512];
    // snprintf returns the length it needed, so a result of 512 or more means the path was cut.
    if (snprintf(path, sizeof path, sFolderFormat, fileName) >= int(sizeof path))
        return nullptr;
    TiXmlDocument doc;
    if (!LoadXmlFile(doc, path))
        return nullptr;
    const TiXmlElement* root = doc.RootElement();
    const TiXmlElement* first = root ? root->FirstChildElement("CommandGroup") : nullptr;
    if (!first)
        return nullptr;
    ScriptCtrDataContainer* container = new ScriptCtrDataContainer;
    // Only the first group is found by tag; each later sibling element is taken as a group
    // whatever its name.
    for (const TiXmlElement* g = first; g; g = g->NextSiblingElement()) {
        SCmdGroup group;
        const TiXmlElement* command = g->FirstChildElement("Command");
        // Looks at two elements at most, and a nameless or unknown one uses up a turn: a third
        // command is not read even if the first was skipped.
        for (int n = 0; command && n < 2; ++n, command = command->NextSiblingElement()) {
            const char* name = command->Attribute("Name");
            if (!name)
                continue;
            int kind = -1;
            const CommandStringMapItem* info = findCommandInfoByName(name, kind);
            if (kind < 0) {
                TRACE_ALWAYS("parsing action script error: unknown command name! [ %s ]\n", name);
                continue;
            }
            ScriptCtrData& data = kind == 0 ? group.mMove : group.mAction;
            // Starts afresh because two commands of the same kind share one slot; the second
            // replaces the first, and none of its parameters or times may linger.
            data = ScriptCtrData();
            data.mCmdID = info->id;
            data.mStartTime = scriptTime(*command, "StartTime");
            data.mPeriod = scriptTime(*command, "Period");
            data.mOverTime = scriptTime(*command, "OverTime");
            const char* param = command->Attribute("Param");
            if (!param || !*param)
                continue;
            if (info->paramType == eCCPT_String && strlen(param) > size_t(kScriptStringParamMax)) {
                TRACE_ALWAYS("parsing action script error: command string parameter is too long! must smaller than "
                             "%d! [ %s ]\n",
                             kScriptStringParamMax, name);
                continue;
            }
            CtrCmdParamType type = info->paramType;
            if (kind == 0 && isMoveWithDirectionWord(info->id) && directionWord(param))
                type = eCCPT_Direction;
            parseCommandParams(param, type, data);
        }
        // Parsing leaves the position behind the last value written; rewinding lets the stored
        // copies be read from the start.
        group.mMove.mParams.setCurPos(0);
        group.mAction.mParams.setCurPos(0);
        container->mGroups.push_back(group);
    }
    return container;
}

bool SCDataManager::parseCommandParams(const char* text, CtrCmdParamType type, ScriptCtrData& data)
{
    if (!text)
        return false;
    FXDataStream<80>& out = data.mParams;
    out.setCurPos(0);
    // sscanf leaves components it cannot read untouched, so "3,4" for a Float3 is stored as 3, 4,
    // 0.
    float f[4] = {0, 0, 0, 0};
    switch (type) {
    case eCCPT_None:
    case eCCPT_None2:
        return true;
    case eCCPT_Float:
        out << static_cast<float>(atof(text));
        return true;
    case eCCPT_Int:
        out << static_cast<int32_t>(atoi(text));
        return true;
    case eCCPT_Direction:
        // An unknown word writes nothing and still counts as success.
        if (const int32_t bit = directionWord(text))
            out << bit;
        return true;
    case eCCPT_Float2:
        sscanf(text, "%f,%f", &f[0], &f[1]);
        out << f[0] << f[1];
        return true;
    case eCCPT_Float3:
        sscanf(text, "%f,%f,%f", &f[0], &f[1], &f[2]);
        out << f[0] << f[1] << f[2];
        return true;
    case eCCPT_Float4:
        sscanf(text, "%f,%f,%f,%f", &f[0], &f[1], &f[2], &f[3]);
        out << f[0] << f[1] << f[2] << f[3];
        return true;
    case eCCPT_String: {
        const size_t length = strlen(text);
        if (length > size_t(kScriptStringParamMax))
            return false;
        out << std::string(text, length);
        out.setCurPos(0);
        return true;
    }
    }
    return false;
}

// The result is never null, so callers must test kind: the name "UnDefine" itself gives the same
// entry as an unknown name, but with kind 0 instead of -1.
const CommandStringMapItem* SCDataManager::findCommandInfoByName(const char* name, int& kind)
{
    kind = -1;
    if (!name)
        return &XSMCommandStringMapItems[0];
    for (const CommandStringMapItem& item : XSMCommandStringMapItems)
        if (strcmp(item.name, name) == 0) {
            kind = 0;
            return &item;
        }
    for (const CommandStringMapItem& item : XSACommandStringMapItems)
        if (strcmp(item.name, name) == 0) {
            kind = 1;
            return &item;
        }
    return &XSMCommandStringMapItems[0];
}
