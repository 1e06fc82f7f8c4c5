/*
 * Builds a word as a row of letter controls inside a dynamic container, then sizes the container
 * to fit and reports its bounds.
 */
#include "IStage/ISWordContainer.h"

#include <algorithm>

#include "IStage/ISCastTo.h"
#include "xui/Class/XuiElementClass.h"

using namespace Xui;

namespace IStage {

// ISWordLetters

XUIRESULT ISWordLetters::SetLetters(_XUIOBJ* hObj, const std::string& text, const std::string& visualPrefix)
{
    // Empties m_Text before text is read, so text must not refer to m_Text itself.
    ClearLetters(hObj);
    m_Text = text;
    for (char c : text) {
        _XUIOBJ* letter = nullptr;
        ISAddControlWithVisual(hObj, visualPrefix + c, &letter);
        // A letter whose control was not made is skipped, so the list can be shorter than the
        // text.
        if (letter)
            m_LetterControls.push_back(letter);
    }
    LayOutRow(hObj);
    return XUI_S_OK;
}

XUIRESULT ISWordLetters::ClearLetters(_XUIOBJ* hObj)
{
    if (ISDynamicContainer* container = ISCastTo<ISDynamicContainer>(hObj)) {
        for (_XUIOBJ* letter : m_LetterControls)
            container->Remove(letter, 0);
    }
    m_LetterControls.clear();
    m_Text.clear();
    return XUI_S_OK;
}

// Unlike ClearLetters, this removes every child of the container and keeps m_Text.
void ISWordLetters::DropLetterControls(_XUIOBJ* hObj)
{
    if (ISDynamicContainer* container = ISCastTo<ISDynamicContainer>(hObj))
        container->RemoveAll();
    m_LetterControls.clear();
}

void ISWordLetters::LayOutRow(_XUIOBJ* hObj)
{
    float width = 0.0f;
    float height = 0.0f;
    XuiElement_ForEach(
        XuiGetOuter(hObj),
        [&](_XUIOBJ* child) {
            XuiElement* e = XuiElementFromHandle(child);
            if (!e)
                return;
            const XUIVector position = {width, 0.0f, 0.0f};
            XuiElementSetPosition(child, &position);
            e->SetTransfromInfoChangeBits(XUI_XFORM_POSITION);
            // Widths of 10 and 20 put the children at 0 and 10 and make the row 30 wide; without
            // children it shrinks to 0 by 0.
            width += e->m_Width;
            height = std::max(height, e->m_Height);
        },
        false);
    XuiElementSetBounds(XuiGetOuter(hObj), width, height);
}

tMath::tVector<float, 4> ISWordLetters::RowBounds(_XUIOBJ* hObj)
{
    tMath::tVector<float, 4> bounds = ISChildExtent(XuiGetOuter(hObj));
    XUIVector position = {0.0f, 0.0f, 0.0f};
    XuiElementGetPosition(XuiGetOuter(hObj), &position);
    // Moves all four edges by the element's position: (0, 0, 30, 12) at (5, 7) becomes (5, 7, 35,
    // 19).
    bounds.x += position.x;
    bounds.y += position.y;
    bounds.z += position.x;
    bounds.w += position.y;
    return bounds;
}

}  // namespace IStage
