// Interacting sub-state 4: the glossary pop-up of a visual-dictionary word
// and the word's sequence.
#pragma once
#include <string>

#include "Tomora/tSpreadState.h"

namespace IStage {
struct ISMBVisualDictionary;
}

namespace Tomora {

class VisualDictionaryState : public tInteractingSubState<EISS_VisualDictionary> {
public:
    // Shows the pop-up of the record handed as the enter value and plays
    // the word's sequence; entered again without a record (the box's
    // "Again"), plays the sequence of the word it shows once more.
    void onEnter() override;
    // Stops the word's sequence.
    void onExit() override;
    void onUpdate(const int& ms) override;
    bool onInit() override;
    void onDestroy() override;

    // The record of the last entry; not owned.
    const IStage::ISMBVisualDictionary* mRecord = nullptr;
    // The sequence of the word the open box shows; empty once the state was
    // left for another.
    std::string mSequence;
};

} // namespace Tomora
