// The activity kinds in one table: what each kind is made of in the
// curriculum reader, the book engine and the stage. The curriculum factory,
// the activity page state, the stage's class table and the popup opener all
// read it, so a new kind is its own files and one row here.
#pragma once
#include <cstddef>

#include "Tomora/TomoraTypes.h"

namespace IStage {
struct StageClassRow;
}

namespace Tomora {

class ActivitySubState;

struct ActivityKind {
    EActivityType type;
    // The activity type name of the spread file ("eAT_DragAndDrop").
    const char* typeName;
    // The activity's name in the usage log; empty for none.
    const char* logId;
    // The reflected class of the kind's curriculum.
    const char* curriculumClass;
    // The stage class that shows the activity.
    const char* popupClass;
    // The visual the kind's popup is built from; null for a kind that plays
    // on the page's own controls.
    const char* popupVisual;
    // A new sub-state of the activity page state, owned by the caller.
    ActivitySubState* (*createState)();
    // The stage's class table row of popupClass.
    IStage::StageClassRow (*popupClassRow)();
};

// Every kind, in the order the curriculum factory searches them.
const ActivityKind* ActivityKinds(size_t* count);
// The kind of that type or type name; null for none.
const ActivityKind* FindActivityKind(EActivityType type);
const ActivityKind* FindActivityKind(const char* typeName);
// The kind's popup visual; empty for none.
const char* ActivityPopupVisual(EActivityType type);

} // namespace Tomora
