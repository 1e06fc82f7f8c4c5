/*
 * Binds each playable activity type to the state class that runs it and the stage class that shows
 * it, in one constant table. The two classes are template arguments, and a row takes its factory,
 * popup class name and class-row function from them. The lookups walk the table from the top and
 * return pointers into it, which stay valid for the whole run and are not the caller's to free.
 */
#include "Tomora/ActivityState/ActivityKinds.h"

#include "IStage/ISBinaryChoice.h"
#include "IStage/ISCutTheRope.h"
#include "IStage/ISDragAndDrop.h"
#include "IStage/ISEOBAnswer.h"
#include "IStage/ISMarksman.h"
#include "IStage/ISShakeAndDrag.h"
#include "IStage/ISStageClassRow.h"
#include "IStage/ISTracing.h"
#include "IStage/ISWordBuildItem.h"
#include "Tomora/ActivityState/BinaryChoiceState.h"
#include "Tomora/ActivityState/CutTheRopeState.h"
#include "Tomora/ActivityState/DragAndDropState.h"
#include "Tomora/ActivityState/EOBState.h"
#include "Tomora/ActivityState/MarksmanState.h"
#include "Tomora/ActivityState/ShakeAndDragState.h"
#include "Tomora/ActivityState/TracingState.h"
#include "Tomora/ActivityState/WordBuildState.h"

#include <cstring>

namespace Tomora {

namespace {

// Gives each state class a plain function of one signature, so that the table can hold its
// address. The object comes from new.
template <class State>
ActivitySubState* NewState()
{
    return new State();
}

// The arguments are literals and addresses, so the table is built at compile time and can be read
// even while other files' statics are being initialized.
template <class State, class Popup>
constexpr ActivityKind Kind(EActivityType type, const char* typeName, const char* logId, const char* curriculumClass,
                  const char* popupVisual)
{
    // Filled by position: the order must follow the fields of ActivityKind.
    return ActivityKind{type,        typeName,          logId, curriculumClass, Popup::kClassName,
                        popupVisual, &NewState<State>, &IStage::StageClassRowOf<Popup>};
}

constexpr ActivityKind kKinds[] = {
    Kind<EOBState, IStage::ISEOBAnswer>(EACTS_ENDOFBOOK, "eAT_EOB", "EOB", "Curricular_EOB", nullptr),
    Kind<ShakeAndDragState, IStage::ISShakeAndDrag>(EACTS_SHAKEANDDRAG, "eAT_ShakeAndDrag", "S&D",
                                                    "Curricular_ShakeAndDrag", "ShakeAndDrag"),
    Kind<MarksmanState, IStage::ISMarksman>(EACTS_MARKSMAN, "eAT_Marksman", "MS", "Curricular_Marksman", "Marksman"),
    Kind<CutTheRopeState, IStage::ISCutTheRope>(EACTS_CUTTHEROPE, "eAT_CutTheRope", "CTR", "Curricular_CutTheRope",
                                                "CutTheRope"),
    Kind<WordBuildState, IStage::ISWordBuildItem>(EACTS_WORDBUILD, "eAT_WordBuild", "WB", "Curricular_WordBuilder",
                                                  nullptr),
    Kind<DragAndDropState, IStage::ISDragAndDrop>(EACTS_DRAGANDDROP, "eAT_DragAndDrop", "DD",
                                                  "Curricular_DragAndDrop", "DragAndDrop"),
    Kind<TracingState, IStage::ISTracing>(EACTS_LETTERTRACING, "eAT_LetterTracing", "", "Curricular_LetterTracing",
                                          LETTER_TRACING),
    Kind<BinaryChoiceState, IStage::ISBinaryChoice>(EACTS_BINARYCHOICE, "eAT_BinaryChoice", "BC",
                                                    "Curricular_BinaryChoice", "BinaryChoice"),
};

} // namespace

const ActivityKind* ActivityKinds(size_t* count)
{
    // The count is optional; null skips it.
    if (count)
        *count = sizeof(kKinds) / sizeof(kKinds[0]);
    return kKinds;
}

// A type without a row, such as EACTS_GENARAL, gives null.
const ActivityKind* FindActivityKind(EActivityType type)
{
    for (const ActivityKind& kind : kKinds)
        if (kind.type == type)
            return &kind;
    return nullptr;
}

const ActivityKind* FindActivityKind(const char* typeName)
{
    if (!typeName)
        return nullptr;
    // Exact, case-sensitive names.
    for (const ActivityKind& kind : kKinds)
        if (std::strcmp(kind.typeName, typeName) == 0)
            return &kind;
    return nullptr;
}

// The result is never null: a type without a row and a row with a null visual, such as
// EACTS_WORDBUILD, both give the empty string.
const char* ActivityPopupVisual(EActivityType type)
{
    const ActivityKind* kind = FindActivityKind(type);
    return kind && kind->popupVisual ? kind->popupVisual : "";
}

} // namespace Tomora
