// "ISDragAndDropContainer": a sentence (or a word) shown letter by letter,
// each letter a small control on a box, with "#" marking the blank into which
// the drag-and-drop activity lets the child drop an answer. The row is laid
// out so that the first blank sits at the container's origin, and an anchor
// tells the activity where the blank lies. Boxes take one of six looks.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "GEBase/Math/tVector.h"
#include "xui/Core/XuiObjectImplBase.h"

namespace IStage {

class ISDragAndDropContainer;

enum DADTextBgColor { DADTextBgColor_White = 0, DADTextBgColor_Red = 1 };
enum DADTextBgStyle { DADTextBgStyle_0 = 0, DADTextBgStyle_1 = 1, DADTextBgStyle_2 = 2 };
// Where a restyle reaches: 1 and 3 give the last letter the style asked for.
enum DADSubTextPos { DADSubTextPos_0 = 0, DADSubTextPos_1 = 1, DADSubTextPos_2 = 2, DADSubTextPos_3 = 3 };

// The blank of a sentence.
constexpr char kDADBlank = '#';

// One letter of the sentence: its letter control and, unless it is the blank,
// its box control, both children of the container.
class DragAndDropChar {
public:
    // Box look names, index style + 3 x colour.
    static const char* const sStyleAnimNames[6];

    DragAndDropChar(char c, std::string prefix, std::string box, ISDragAndDropContainer* owner);
    DragAndDropChar(const DragAndDropChar&) = delete;
    DragAndDropChar& operator=(const DragAndDropChar&) = delete;

    void SetColor(DADTextBgColor color) { m_Color = color; }
    void SetStyle(DADTextBgStyle style) { m_Style = style; }
    // The box control's size, or the letter control's without a box; 0
    // without either.
    float GetWidth() const;
    float GetHeight() const;
    // Moves both controls there.
    void SetPosition(tMath::tVector<float, 3> position);
    void PlayCharAnimation(std::string name, int recursive);
    void PlayBGAnimation(std::string name, int recursive);
    // Plays the box look of the current style and colour on the box.
    void PlayAppearenceChangeAnimation();
    // Takes the two controls out of the container and destroys them.
    void RemoveControls();

    char m_Char;
    std::string m_VisualPrefix;
    std::string m_BoxVisual;
    // Plain numbers: callers pass any value, checked where it is used.
    int m_Color = DADTextBgColor_White;
    int m_Style = DADTextBgStyle_0;
    _XUIOBJ* m_hChar = nullptr;
    _XUIOBJ* m_hBox = nullptr;  // none for the blank
    ISDragAndDropContainer* m_pOwner;
};

class ISDragAndDropContainer : public XuiObjectImplBase<ISDragAndDropContainer> {
public:
    static constexpr const char* kClassName = "ISDragAndDropContainer";
    static constexpr const char* kBaseClassName = "ISDynamicContainer";

    XUIRESULT OnWantFocus(int32_t* want, int32_t& handled);
    XUIRESULT OnInitResources(XUIMessage* message, int32_t& handled);

    // Replaces the background child by one showing the visual.
    void SetBackGround(std::string visual);
    // Rebuilds the letters: prefix + character for each letter, box for each
    // box; then lays them out.
    void SetText(std::string prefix, std::string sentence, std::string box);
    // Removes every letter's controls and forgets the letters.
    void ClearText();
    void SetTextAppearance(DADSubTextPos position, DADTextBgColor color, DADTextBgStyle style);
    void PlayCharAnimation(const char* name, int recursive);
    // Draws the letters before the first blank again, on top; the last
    // render result.
    XUIRESULT RenderCharsBeforeBlank(XUIMessageRender* render);
    // {left, top, right, bottom} in the parent's space, at least the
    // container's own size.
    tMath::tVector<float, 4> GetBounds();
    // Lays the row out (the first blank at x 0 with a background) and writes
    // the anchor; returns its x.
    float RefreshChildPositionSize();
    XUIRESULT AddControlWithVisual(std::string visual, _XUIOBJ** child);
    XUIRESULT RenderChildElement(XUIMessageRender* render, _XUIOBJ* child);

    std::string m_strSentence;
    _XUIOBJ* m_hBackGround = nullptr;
    std::vector<std::unique_ptr<DragAndDropChar>> m_Chars;
    // Where the blank's centre lies in the container's space (the activity
    // animates toward it); written by every layout.
    tMath::tVector<float, 3> m_Anchor = {0.0f, 0.0f, 0.0f};
};

}  // namespace IStage
