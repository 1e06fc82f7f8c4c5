// "ISTouchAnimation": a page object that plays animations of its visual, on
// its own while idle and when the child touches it.
#pragma once
#include <string>

#include "xui/Core/XuiObjectImplBase.h"

namespace IStage {

class ISTouchAnimation : public XuiObjectImplBase<ISTouchAnimation> {
public:
    static constexpr const char* kClassName = "ISTouchAnimation";
    static constexpr const char* kBaseClassName = "XuiButton";

    // Plays the visual's timeline from the named frame to endName (or its
    // end); "Normal" returns to idle and gives 0. 1 when it plays; the new
    // instance id goes to outInstId when given.
    int PlayAnimation(const char* name, const char* endName, int notifyEnd, int backToNormal, int* outInstId);
    // Back to the idle look.
    void Idle();

    int m_bPlaying = 0;
    // The instance id of the running play, -1 when none.
    int m_nAnimInst = -1;
    std::string m_LastAnimation;
};

}  // namespace IStage
