// "ISWordContainer": a word shown as a row of letter pictures, one small
// control per character showing the visual named by a prefix and the
// character. The activity popups write their answer words on it; the
// end-of-book answer keeps the same letters on its own record.
#pragma once

#include <string>
#include <vector>

#include "GEBase/Math/tVector.h"
#include "IStage/ISDynamicContainer.h"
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
    // Destroys every run-time child of the object, the letter controls with
    // them, whose handles are dropped too (a later object may reuse an
    // address); the text stays.
    void DropLetterControls(_XUIOBJ* hObj);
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

// The word operations of a class T whose record holds the letters: T is a
// word container or a class registered on one (the end-of-book answer).
template <class T>
class ISWordText : public ISWordLetters {
public:
    // One letter control per character of text, showing visualPrefix
    // followed by the character; 0.
    XUIRESULT SetText(std::string text, std::string visualPrefix) { return SetLetters(Handle(), text, visualPrefix); }
    XUIRESULT ClearText() { return ClearLetters(Handle()); }
    XUIRESULT AddControlWithVisual(std::string visual, _XUIOBJ** child)
    {
        return ISAddControlWithVisual(Handle(), visual, child);
    }
    void RefreshChildPositionSize() { LayOutRow(Handle()); }
    tMath::tVector<float, 4> GetBounds() { return RowBounds(Handle()); }

private:
    _XUIOBJ* Handle() { return static_cast<T*>(this)->m_hObj; }
};

class ISWordContainer : public XuiObjectImplBase<ISWordContainer>, public ISWordText<ISWordContainer> {
public:
    static constexpr const char* kClassName = "ISWordContainer";
    static constexpr const char* kBaseClassName = "ISDynamicContainer";

    static XUIRESULT CreateInstance(_XUIOBJ* hObj, void** instance);

    XUIRESULT OnWantFocus(int32_t* want, int32_t& handled);
    XUIRESULT OnInitResources(XUIMessage* message, int32_t& handled);
};

}  // namespace IStage
