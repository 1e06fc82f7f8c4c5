// Running action scripts: XCtrScriptManager steps a stack of command groups
// over one container and has the entity translate each active command into
// controller commands; ScriptController takes its commands from it.
#pragma once
#include "GE2D/Controller/SCDataManager.h"
#include "GE2D/Controller/XController.h"

#include <vector>

// The entity's side: true when the command is finished.
class IScriptCtrCmdTranslator {
public:
    virtual bool SCMoveCmd_translating(const ScriptCtrData& data, XCtrCmd& out) = 0;
    virtual bool SCActionCmd_translating(const ScriptCtrData& data, XCtrCmd& out) = 0;

protected:
    ~IScriptCtrCmdTranslator() = default;
};

struct SCmdGroupInstance {
    float mMoveTime = 0;
    float mActionTime = 0;
    float mGroupTime = 0;
    uint8_t mMoveDone = 0;
    uint8_t mActionDone = 0;
    uint16_t mGroupIndex = 0;
};

class XCtrScriptManager {
public:
    explicit XCtrScriptManager(IScriptCtrCmdTranslator* translator = nullptr) : mTranslator(translator) {}

    // Both refused while a step runs.
    bool setSCDataContainer(ScriptCtrDataContainer* container);
    bool clearSCmdStack();
    // Groups first to first + count - 1, group first on top.
    void reloadSCmdGroupStack(int first, int count);
    // True when a group was stepped.
    bool update(float dt);

    void setTranslator(IScriptCtrCmdTranslator* translator) { mTranslator = translator; }
    ScriptCtrDataContainer* getSCDataContainer() const { return mContainer; }
    size_t getStackSize() const { return mStack.size(); }
    const std::vector<SCmdGroupInstance>& getStack() const { return mStack; }

    bool mLocked = false;
    std::vector<SCmdGroupInstance> mStack;
    ScriptCtrDataContainer* mContainer = nullptr;
    IScriptCtrCmdTranslator* mTranslator = nullptr;
    XCtrCmd mMoveCmd;
    XCtrCmd mActionCmd;
    bool mExecuting = false;

private:
    // One part of the top group: translated once the group has run for its
    // start time, done when translated as finished or past its times.
    void stepPart(ScriptCtrData& data, XCtrCmd& out, float& time, uint8_t& done, float groupTime, float dt,
                  bool move);
};

class ScriptController : public XController {
public:
    explicit ScriptController(IScriptCtrCmdTranslator* translator = nullptr) : mScriptManager(translator) {}
    bool update(float dt) override;
    static void InitializeHook() {}

    XCtrScriptManager mScriptManager;
};
