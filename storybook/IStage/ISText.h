// The stage's story-text functions.
#pragma once

struct _XUIOBJ;

namespace IStage {
class ISMediaText;
}

// The story text of the current page at the current reading level under
// scene (default: the topmost scene); textId -1 takes any. Null when none.
IStage::ISMediaText* ISText_GetCurrentStory(int textId, _XUIOBJ* scene);
