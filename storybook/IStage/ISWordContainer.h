// "ISWordContainer": a word shown as a row of letter pictures, one small
// control per character showing the visual named by a prefix and the
// character. The activity popups write their answer words on it; the
// end-of-book answer keeps the same letters on its own record.
#pragma once

#include <string>
#include <vector>

#include "GEBase/Math/tVector.h"
#include "xui/Core/XuiObjectImplBase.h"

namespace IStage {

// The letters of a word and the operations on them, applied to the object
// whose handle is given: its letter controls are made, drawn and removed by
// its dynamic-container part.
class ISWordLetters {
public:
    // Clears the letters, then one letter control per character, each
    // showing the prefix followed by the character, laid out in one row.
    XUIRESULT SetLetters(_XUIOBJ* hObj, const std::string& text, const std::string& visualPrefix);
    // Removes the letter controls and forgets the text.
    XUIRESULT ClearLetters(_XUIOBJ* hObj);
    // The letter controls are gone with the object's run-time children: their
    // handles are dropped (a later object may reuse an address), the text stays.
    void ForgetLetterControls();
    // Children side by side from x 0, tops at y 0; the object takes their
    // summed width and largest height.
    static void LayOutRow(_XUIOBJ* hObj);
    // {left, top, right, bottom} of the children in the object's parent space.
    static tMath::tVector<float, 4> RowBounds(_XUIOBJ* hObj);

    // The letter controls of the text, in character order; not owned.
    std::vector<_XUIOBJ*> m_LetterControls;
    // The word now shown; empty after creation and after ClearText.
    std::string m_Text;
};

class ISWordContainer : public XuiObjectImplBase<ISWordContainer>, public ISWordLetters {
public:
    static constexpr const char* kClassName = "ISWordContainer";
    static constexpr const char* kBaseClassName = "ISDynamicContainer";

    static XUIRESULT CreateInstance(_XUIOBJ* hObj, void** instance);

    XUIRESULT SetText(std::string text, std::string visualPrefix);
    XUIRESULT ClearText();
    XUIRESULT AddControlWithVisual(std::string visual, _XUIOBJ** child);
    void RefreshChildPositionSize();
    tMath::tVector<float, 4> GetBounds();

    XUIRESULT OnWantFocus(int32_t* want, int32_t& handled);
    XUIRESULT OnInitResources(XUIMessage* message, int32_t& handled);
};

}  // namespace IStage
