#include "Tomora/InteractingState/VisualDictionaryState.h"

#include "IStage/ISCore.h"
#include "IStage/ISMessageBox.h"
#include "Tomora/QzEngine.h"

namespace Tomora {

void VisualDictionaryState::onEnter()
{
    const IStage::ISMBVisualDictionary* record = nullptr;
    if (Machine* machine = getMachine())
        machine->getEnterParam().read(record);
    QzEngine& engine = QzEngine::instance();
    if (!record) {
        // The open box's "Again" (or a press on the box outside its buttons)
        // comes without a record: the word it shows is said again.
        if (!mSequence.empty())
            engine.playVdSequence(mSequence.c_str());
        return;
    }
    mRecord = record;
    IStage::ISShowVisualDictionary("VisualDictionary", ISCore_CurrentScene(4), record);
    // A copy: the record's texts belong to the word or the glossary page.
    const char* sequence = engine.getVDSequence(record->mWord ? record->mWord : "");
    mSequence = sequence ? sequence : "";
    engine.playVdSequence(sequence);
}

void VisualDictionaryState::onExit()
{
    QzEngine::instance().stopVdSequence();
    // Left for good (the box closed, or another sub-state): a later press
    // without a record belongs to no word of this entry.
    Machine* machine = getMachine();
    if (!machine || machine->getPendingState() != this)
        mSequence.clear();
}

void VisualDictionaryState::onUpdate(const int&) {}

bool VisualDictionaryState::onInit() { return true; }

void VisualDictionaryState::onDestroy() {}

} // namespace Tomora
