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
    if (!record)
        return;
    mRecord = record;
    IStage::ISShowVisualDictionary("VisualDictionary", ISCore_CurrentScene(4), record);
    QzEngine& engine = QzEngine::instance();
    engine.playVdSequence(engine.getVDSequence(record->mWord ? record->mWord : ""));
}

void VisualDictionaryState::onExit() { QzEngine::instance().stopVdSequence(); }

void VisualDictionaryState::onUpdate(const int&) {}

bool VisualDictionaryState::onInit() { return true; }

void VisualDictionaryState::onDestroy() {}

} // namespace Tomora
