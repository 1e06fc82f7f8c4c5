// "ISEOBAnswer": one answer button of the end-of-book quiz, a word container
// that keeps its own letters and text, takes focus, is hit only where its
// visual is hit, and on a press while enabled reports its handle through the
// pressed signal, presses its control part and plays "Press" on its letters.
#pragma once
#include <sigc++/signal.h>

#include <string>

#include "IStage/ISWordContainer.h"

struct XUIMessageHittest;

namespace IStage {

class ISEOBAnswer : public ISWordText<ISEOBAnswer> {
public:
    static constexpr const char* kClassName = "ISEOBAnswer";
    static constexpr const char* kBaseClassName = "ISWordContainer";
    static constexpr bool kTakesFocus = true;

    XUIRESULT OnHittest(XUIMessageHittest* hit, int32_t& handled);
    XUIRESULT OnMouseDown(XUIMessageMouse* mouse, int32_t& handled);

    // Emitted with this part's handle when an enabled answer is pressed; a
    // listener that needs the text reads it from the record (m_Text).
    sigc::signal<void, _XUIOBJ*> m_SigPressed;
};

}  // namespace IStage
