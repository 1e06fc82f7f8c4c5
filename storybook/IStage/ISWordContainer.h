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

// The class part of T, whose record holds the letters: T is a word container
// or a class registered on one (the end-of-book answer). T says whether it
// takes focus (kTakesFocus).
template <class T>
class ISWordText : public XuiObjectImplBase<T>, public ISWordLetters {
public:
    XUIRESULT OnWantFocus(int32_t* want, int32_t& handled)
    {
        handled = 1;
        if (want)
            *want = T::kTakesFocus ? 1 : 0;
        return XUI_S_OK;
    }
    // Not handled: a word-container part beneath (the end-of-book answer's)
    // drops its own letters next.
    XUIRESULT OnInitResources(XUIMessage*, int32_t&)
    {
        DropLetterControls(this->m_hObj);
        return XUI_S_OK;
    }

    // One letter control per character of text, showing visualPrefix
    // followed by the character; 0.
    XUIRESULT SetText(std::string text, std::string visualPrefix)
    {
        return SetLetters(this->m_hObj, text, visualPrefix);
    }
    XUIRESULT ClearText() { return ClearLetters(this->m_hObj); }
    XUIRESULT AddControlWithVisual(std::string visual, _XUIOBJ** child)
    {
        return ISAddControlWithVisual(this->m_hObj, visual, child);
    }
    void RefreshChildPositionSize() { LayOutRow(this->m_hObj); }
    tMath::tVector<float, 4> GetBounds() { return RowBounds(this->m_hObj); }
};

class ISWordContainer : public ISWordText<ISWordContainer> {
public:
    static constexpr const char* kClassName = "ISWordContainer";
    static constexpr const char* kBaseClassName = "ISDynamicContainer";
    static constexpr bool kTakesFocus = false;
};

}  // namespace IStage
