// "ISActiveText": one word (or one run of punctuation) of a story text, laid
// out by its story-text control. The narration highlights it with its
// "Focus" and "KillFocus" looks; a touch reports a press, opens the word's
// glossary entry or colours the letters under the finger.
#pragma once
#include <sigc++/signal.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "DataBase/StoryTextBase.h"
#include "GERender/FTFontMeasure.h"
#include "GEBase/Math/tVector.h"
#include "xui/Core/XuiObjectImplBase.h"

struct _FTFont;
struct FTTextMesh;
class SlidingWord;
struct XUIMessageHittest;
struct XUIMessagePlayVisual;
struct XUIVisualChanged;
struct XUIMessageDiscardResources;
namespace Xui {
class XuiControl;
}

namespace IStage {

// The object's answer to the bounds query (width, height); 0 x 0 when the
// query fails.
void ISQueryBounds(_XUIOBJ* hObj, float* width, float* height);

class ISActiveText : public XuiObjectImplBase<ISActiveText> {
public:
    static constexpr const char* kClassName = "ISActiveText";
    static constexpr const char* kBaseClassName = "XuiLabel";

    enum SHOW_MODE {
        SHOW_NORMAL = 0,
        SHOW_GLOBAL_HIGHLIGHT = 1,
        SHOW_SLIDING_HIGHLIGHT = 2,
    };

    // The timer that notices a finger which left the word.
    static constexpr uint32_t kLeaveTimer = 102;
    static constexpr int kLeaveTimerPeriodMs = 300;

    // One character's box in the word's own space.
    struct Region {
        float left, top, right, bottom;
    };

    // Plays the word's focus look; 1 and a new instance id (into instance when
    // given), 0 when the look cannot play.
    int Highlight(int* instance);
    // Ends the highlight of that instance (-1: whichever); 1 when ended.
    int DeHighlight(int instance);
    // Draws the characters at the positions in the second colour.
    void BeginGlobalHighlight(const std::vector<int>& positions);
    void EndGlobalHighlight();
    void BeginSlidingHighlight();
    // clear also forgets the coloured letters and the letter under the finger.
    void EndSlidingHighlight(int clear);
    // Every character (and the position after the last) in the second colour.
    void HighlightFullWord();
    void AddHighlight(const std::vector<int>& positions, int clear);
    void AddHighlight(int position, int clear);
    void SwitchToState(SHOW_MODE mode) { m_nShowMode = mode; }
    // Plays name..end on the word's visual; 1 when it plays.
    int PlayVisual(const char* name, const char* end);

    // Shows the text and, for a narrated word, measures its characters and
    // finds its sliding data.
    void SetText(const char* text);
    // Sizes the word (and its text element) and measures it again.
    void SetBounder(float width, float height);
    // Font, draw flags and colour from the text element of the visual.
    void FindFontInfo();
    void CalculateRegion();
    // The character under the screen point, -1 when none.
    int CalculateSildingIndex(int x, int y);
    // Colours the letter group under the finger and counts the letters slid
    // over in reading order.
    void CalculateSlidingHL(int x, int y);
    // Reports a press of the word to the page and to the press signals.
    void BubbleMessage(SHOW_MODE mode);
    // The drop of a dragged word; the drag activity takes it over.
    void DealDragActiveText(tMath::tVector<float, 2> point);

    // The object's control part (holding the visual), found on the first
    // call: an object's parts live as long as the object.
    Xui::XuiControl* ControlPart() { return m_pControlPart ? m_pControlPart : FindControlPart(); }

    // The highlight colour that reads on text of that packed colour.
    static uint32_t HighlightColorFor(uint32_t color);

    XUIRESULT OnCreate();
    XUIRESULT OnRender(XUIMessageRender* render, int32_t& handled);
    XUIRESULT OnWantFocus(int32_t* want, int32_t& handled);
    XUIRESULT OnTimelineEnd(_XUIOBJ* hObj, int32_t& handled);
    XUIRESULT OnTimelineStart(_XUIOBJ* hObj, int32_t& handled);
    XUIRESULT OnTimer(XUIMessageTimer* timer, int32_t& handled);
    XUIRESULT OnDestroy();
    XUIRESULT OnDiscardResources(XUIMessageDiscardResources* discard, int32_t& handled);
    XUIRESULT OnInitResources(XUIMessage* message, int32_t& handled);
    XUIRESULT OnMouseDown(XUIMessageMouse* mouse, int32_t& handled);
    XUIRESULT OnMouseUp(XUIMessageMouse* mouse, int32_t& handled);
    XUIRESULT OnMouseMove(XUIMessageMouse* mouse, int32_t& handled);
    XUIRESULT OnVisualChanged(XUIVisualChanged* changed, int32_t& handled);
    XUIRESULT OnPlayVisual(XUIMessagePlayVisual* play, int32_t& handled);

    // Set by no story text: the key of FindWord(int).
    int m_nWordId = -1;
    sigc::signal<void, ISActiveText*> m_SigTouched;
    sigc::signal<void, ISActiveText*> m_SigGlobalPress;
    sigc::signal<void, ISActiveText*> m_SigSlidingPress;
    // Written by the narration: the word shows Focus, and it has been passed.
    int m_bHighlightOn = 0;
    int m_bReached = 0;
    Word m_Word;
    const SlidingWord* m_pSlidingWord = nullptr;
    int m_nLine = 0;
    std::vector<Region> m_Regions;
    // What m_Regions were measured from.
    FTMeasureKey m_Measured;
    std::vector<int> m_HighlightPositions;
    int m_nSlidingIndex = -1;
    int m_nSlidingRunCount = 0;
    int m_bLeaveWatch = 0;
    // Set when the finger moved on to new letters; the reading state clears it.
    int m_bNewLetter = 0;
    int m_bDragging = 0;
    _FTFont* m_pFont = nullptr;
    uint32_t m_nDrawFlags = 0x120;
    int m_nShowMode = SHOW_NORMAL;
    // Red in the lowest byte up to alpha in the highest.
    uint32_t m_nColor = 0xFFAAAAAAu;
    tMath::tVector<float, 3> m_DragPosition;
    tMath::tVector<float, 2> m_LastPosition;
    std::string m_CurrentVisual;
    _XUIOBJ* m_hTextElement = nullptr;
    // The instance id of the running highlight, -1 when none.
    int m_nHighlightInst = -1;
    float m_fBoundWidth = 0.0f;
    float m_fBoundHeight = 0.0f;
    // The highlighted word's glyph quads, made again only when they change.
    std::shared_ptr<FTTextMesh> m_pTextMesh;

    // Highlight colours on light and on dark text, and the colour of the
    // words a child can read; the stage sets them from the configuration.
    static uint32_t m_nSISIColorWhite;
    static uint32_t m_nSISIColorBlack;
    static uint32_t m_nICRWordColor;

private:
    Xui::XuiControl* FindControlPart();
    Xui::XuiControl* m_pControlPart = nullptr;
    bool IsWord() const { return !(m_Word.flags & Word::kNotNarrated); }
    void StartLeaveWatch();
};

}  // namespace IStage
