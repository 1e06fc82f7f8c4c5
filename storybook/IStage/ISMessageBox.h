// "ISMessageBox": the stage's pop-up message box, and the functions that open
// the reward, game-pause, yes/no and glossary pop-ups.
#pragma once
#include "xui/Core/XuiObjectImplBase.h"

namespace IStage {

struct ISMBReward;
struct ISMBYesNo;
struct ISMBVisualDictionary;

class ISMessageBox : public XuiObjectImplBase<ISMessageBox> {
public:
    static constexpr const char* kClassName = "ISMessageBox";
    static constexpr const char* kBaseClassName = "XuiMessageBox";
};

// Queues a reward pop-up of the visual under parent; always 0.
int ISShowRewardPage(const char* visual, _XUIOBJ* parent, int value, ISMBReward* reward);
// Open a pop-up of the visual under parent; the result of its opening.
XUIRESULT ISShowMessageBoxGP(const char* visual, _XUIOBJ* parent, int unused);
XUIRESULT ISShowMessageBoxYesNo(const char* visual, _XUIOBJ* parent, int unused, ISMBYesNo* values);
XUIRESULT ISShowVisualDictionary(const char* visual, _XUIOBJ* parent, ISMBVisualDictionary* entry);

}  // namespace IStage
