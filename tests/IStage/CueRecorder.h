// Listens to the sequencer's slots and writes down the name of every cue
// that starts playing, once per play.
#pragma once
#include <set>
#include <string>
#include <vector>

#include "IStage/ISSequencer.h"

namespace stagetest {

class CueRecorder {
public:
    // Looks at the slots; call it after anything that may start a cue.
    void Listen()
    {
        for (IStage::ISSequencer* slot : IStage::GSequencer) {
            if (!slot || slot->GetState() == IStage::ISSequencer::eSS_Stopped || !slot->GetCueName())
                continue;
            if (mSeen.insert(slot->GetInstanceId()).second)
                mHeard.push_back(slot->GetCueName());
        }
    }
    int Count(const std::string& cue) const
    {
        int n = 0;
        for (const std::string& heard : mHeard)
            n += heard == cue;
        return n;
    }
    const std::vector<std::string>& Heard() const { return mHeard; }

private:
    std::set<unsigned> mSeen;
    std::vector<std::string> mHeard;
};

}  // namespace stagetest
