// Action scripts: numbered command groups that drive an entity the way a
// player would, read from "Data/XActionScript/XAS%03d.xml" files and shared
// by script number through the SCDataManager singleton.
#pragma once
#include "GEBase/DataStream.h"
#include "GEBase/Manager.h"
#include "GEBase/Singleton.h"

#include <cstdint>
#include <vector>

enum eScriptCtrMoveCmd {
    eSCMC_UnDefine = 0,
    eSCMC_Idle = 1,
    eSCMC_Walk = 2,
    eSCMC_Run = 3,
    eSCMC_Sprint = 4,
    eSCMC_WalkTo = 5,
    eSCMC_RunTo = 6,
    eSCMC_SprintTo = 7,
    eSCMC_ChangeLayer = 9,
    eSCMC_ChangeLayerTo = 10,
    eSCMC_ChangeLayerToZ = 11,
};

enum eScriptCtrActionCmd {
    eSCAC_NoAction = 0,
    eSCAC_Jump = 1,
    eSCAC_Stop = 2,
    eSCAC_ChangeDir = 3,
    eSCAC_Wait = 4,
    eSCAC_Resume = 5,
    eSCAC_Teaching = 6,
    eSCAC_Blink = 7,
    eSCAC_UseTool = 8,
    eSCAC_Pick = 9,
    eSCAC_Hide = 14,
};

enum CtrCmdParamType {
    eCCPT_None = 0,
    eCCPT_Float = 1,
    eCCPT_Int = 2,
    eCCPT_Direction = 3,
    eCCPT_Float2 = 4,
    eCCPT_Float3 = 5,
    eCCPT_Float4 = 6,
    eCCPT_String = 7,
    eCCPT_None2 = 8,
};

struct CommandStringMapItem {
    int id;
    const char* name;
    CtrCmdParamType paramType;
};

// Longest text a string parameter takes.
const int kScriptStringParamMax = 70;

// One command; its parameters are read from byte 0.
struct ScriptCtrData {
    FXDataStream<80> mParams;
    int32_t mCmdID = 0;
    float mStartTime = 0;
    float mPeriod = 0;
    float mOverTime = 0;
};

struct SCmdGroup {
    ScriptCtrData mMove;
    ScriptCtrData mAction;
};

class ScriptCtrDataContainer : public TManagedItem<unsigned short> {
public:
    ScriptCtrDataContainer() { mGroups.reserve(1); }
    std::vector<SCmdGroup> mGroups;
};

class SCDataManager : public Manager<int, unsigned short>, public Singleton<SCDataManager, Tag_Singleton_Auto> {
public:
    // The number of the common script, XAS001.xml.
    static const unsigned short Common = 1;

    SCDataManager();
    ~SCDataManager() override;

    // The handle of the numbered script with one more reference; 0 when its
    // file cannot be loaded.
    int add(const unsigned short& scriptNumber) override;
    // The loaded container of a script number, or null.
    ScriptCtrDataContainer* getContainer(unsigned short scriptNumber) const;
    ScriptCtrDataContainer* getContainerByHandle(int handle) const;
    // Releases every script and loads the common one again.
    void reset();

    // Null when the file cannot be read or holds no "CommandGroup".
    static ScriptCtrDataContainer* load(const char* fileName);
    static bool parseCommandParams(const char* text, CtrCmdParamType type, ScriptCtrData& data);
    // Kind 0 move, 1 action; -1 with the "UnDefine" entry for an unknown name.
    static const CommandStringMapItem* findCommandInfoByName(const char* name, int& kind);

    // The folder of the script files, relative to the data root.
    static const char* const sFolderFormat;
};

extern const CommandStringMapItem XSMCommandStringMapItems[11];
extern const CommandStringMapItem XSACommandStringMapItems[10];
