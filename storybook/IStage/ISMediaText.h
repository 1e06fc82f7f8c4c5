// "ISMediaText": the story text of a page. It shows one story text as a row
// of word controls, breaks it into lines that fit its box, shows one page of
// lines at a time (only on its own page and reading level), and highlights
// the words one after the other as the narration reads them.
#pragma once
#include <sigc++/signal.h>

#include <cstdint>
#include <string>
#include <vector>

#include "GEBase/Math/tVector.h"
#include "GERender/FTFont.h"
#include "GERender/Render2D.h"
#include "xui/Core/XuiObjectImplBase.h"

class StoryText;
struct ShakeAndDrag_DragWord;
struct Word;
struct XUIVisualChanged;
struct XUIMessageHittest;
struct XUIMessageDiscardResources;
struct XUIElementPropVal;

namespace Xui {
struct XuiTextLook;
}

namespace IStage {

class ISActiveText;

// A drag word's answer frame, rebuilt by every layout.
struct DragTextInfo {
    ISActiveText* word;
    ISActiveText* occupant;
    float home[4];
    float frame[4];
    float current[4];
};

// What ISUI_CreateMediaText builds a story text from.
struct ISMediaTextInfo {
    float width;
    float height;
    int32_t reserved;
    const char* text;
    const char* visual;
    _XUIOBJ* parent;
    float position[3];
};

// The data of XM_IS_MEDIA_TEXT_STATE_CHANGED.
struct ISMediaTextStateChanged {
    _XUIOBJ* sender;
    // 0 started, 1 finished, 2 stopped.
    int32_t state;
};

class ISMediaText : public XuiObjectImplBase<ISMediaText> {
public:
    static constexpr const char* kClassName = "ISMediaText";
    static constexpr const char* kBaseClassName = "XuiLabel";

    // Timer 101 ticks the narration once per frame; 102 belongs to the
    // drag words.
    static constexpr uint32_t kHighlightTimer = 101;
    static constexpr uint32_t kDragTimer = 102;

    enum NarrationState {
        NARRATION_STARTED = 0,
        NARRATION_FINISHED = 1,
        NARRATION_STOPPED = 2,
    };

    // "CanBeDraged", "Level", "PageID", "Play", "XSpace", "YSpace".
    static const XUIElementPropDef* _GetPropDef(uint32_t* count);

    // Rebuilds the words from a story text, or from a plain sentence, and lays
    // them out from the first line.
    void ReflushContent(const StoryText& story);
    void ReflushContent(const std::string& text);
    // Replaces the narration times (milliseconds), or reads them from a text
    // of seconds separated by spaces, commas or quotes.
    void ReflushHighlight(const std::vector<int>& times);
    void ReflushHighlight(const std::string& text);
    // Lays the words out and shows the page of lines starting at start; the
    // visible flag, 0 without a font.
    int ReflushPosition(int start);
    // Shows the words of the page starting at line start; the visible flag.
    int ReflushVisibility(int start);

    // 1 when the highlight started, 0 when the time list is unusable.
    int PlayStoryText();
    // 1 when it was playing.
    int StopStoryText();
    // One narration step at elapsed milliseconds since the start (or at the
    // sync position): the words reached since the last step take their looks.
    void UpdateHighlight(int elapsed);
    // Every word back to its normal look.
    void ResetText();
    // Highlights (on) or clears the word with that id, or every word for a
    // negative id; 1 when a word was found.
    int HighlightWord(int id, int on, _XUIOBJ** word);

    // The n-th word (from 0) with that text, the last when there are fewer,
    // null when none; flag non-zero compares case-sensitively.
    ISActiveText* FindWord(const char* text, int n, int flag);
    // Every word with that text in a list kept by the class until the next
    // call; the count into count, null when none.
    ISActiveText** FindWordList(const char* text, int* count, int flag);
    // The first word with that word id; null for -1 or none.
    ISActiveText* FindWord(int id);
    // One text page backward or forward; 1 when the first line shown changed.
    int TurnBack();
    int TurnForward();
    // Lays out from the line of the word with that word id.
    void TurnToByID(int id);
    int GetActiveTextTotallength();
    // The widest drag word; 0 without drag words, -1 without a font.
    int GetMaxDragWordLength();
    int IsVisiable();
    void SetRenderMode(FTF_RENDER_MODE mode) { m_nRenderMode = mode; }
    int IsInVDDictionary(int) { return 0; }
    void FindFontInfo();
    // The child under the point, null when none.
    _XUIOBJ* PickChild(const tMath::tVector<float, 2>& point);
    XUIRESULT SendMouseMessage(XUIMessageMouse* mouse, uint32_t id);
    void InitActiveText(ISActiveText** out, const Word& word);
    void ResetActiveVector();
    // The drag-word mode of the shake-and-drag activity.
    // Marks the occurrence of each word given (lower case) as an answer and
    // puts a blank before it; the next layout makes the answer frames.
    void SetDragIndex(const std::vector<ShakeAndDrag_DragWord>& words);
    // The shake: the answers leave their frames for rows below the box, in
    // a shuffled order.
    void DropText();
    // Judges the words in the frames: right ones lock, wrong ones go home.
    void CheckAnswer();
    // Starts the animation that takes every draggable answer home.
    void JumpBegin();
    // A word's look ended: the next step of the drag words.
    void DealWithActiveTextTimelineEnd(ISActiveText* word);
    // The frame whose answer is word; null when none.
    DragTextInfo* FindDragTextInfo(ISActiveText* word);
    // 1 when every frame holds a word (also without frames).
    int IsAllRectangleFull();
    void SwapFrameInfo(DragTextInfo& a, DragTextInfo& b);
    // Edit mode, for placing story texts while the book runs: the box moves
    // with the finger and resizes by eight handles. The handles in order:
    enum ScaleType {
        ScaleNone = -1,
        ScaleTopLeft = 0,
        ScaleTopMiddle = 1,
        ScaleTopRight = 2,
        ScaleRightMiddle = 3,
        ScaleBottomRight = 4,
        ScaleBottomMiddle = 5,
        ScaleBottomLeft = 6,
        ScaleLeftMiddle = 7,
    };
    // Sets the switch of every story text; the switch.
    static int EnableEdit(int on);
    void SwitchCursor(ScaleType) {}
    // The eight handles: 10 x 10 squares on the corners and edge middles.
    void ComputeRectFrame();
    // The box outline and its handles, in edit mode only.
    void DrawBounder();
    // The first handle holding the point (screen space), -1 when none.
    int PickRectFrame(tMath::tVector<float, 2> point);
    // Moves the edges of that handle by delta and lays the text out again.
    void ScaleControl(ScaleType type, tMath::tVector<float, 2> point, tMath::tVector<float, 3> delta);

    XUIRESULT OnCreate();
    XUIRESULT OnRender(XUIMessageRender* render, int32_t& handled);
    XUIRESULT OnHittest(XUIMessageHittest* hit, int32_t& handled);
    XUIRESULT OnDestroy();
    XUIRESULT OnWantFocus(int32_t* want, int32_t& handled);
    XUIRESULT OnGetShowState(int32_t* show, int32_t& handled);
    XUIRESULT OnTimer(XUIMessageTimer* timer, int32_t& handled);
    XUIRESULT OnTimelineStart(_XUIOBJ* hObj, int32_t& handled);
    XUIRESULT OnDiscardResources(XUIMessageDiscardResources* discard, int32_t& handled);
    XUIRESULT OnInitResources(XUIMessage* message, int32_t& handled);
    XUIRESULT OnMouseDown(XUIMessageMouse* mouse, int32_t& handled);
    XUIRESULT OnMouseUp(XUIMessageMouse* mouse, int32_t& handled);
    XUIRESULT OnMouseMove(XUIMessageMouse* mouse, int32_t& handled);
    XUIRESULT OnVisualChanged(XUIVisualChanged* changed, int32_t& handled);
    // The stage's level and page changes, and the highlight message.
    XUIRESULT OnOtherMessage(XUIMessage* message);

    int m_nTextId = -1;
    sigc::signal<void, ISMediaText*> m_SigContentChanged;
    std::vector<ISActiveText*> m_Words;
    // The words' text widths of the last layout, index for index.
    std::vector<int> m_WordWidths;
    // The narration times in milliseconds: entry k ends word k's turn.
    std::vector<int> m_HighlightTimes;
    _FTFont* m_pFont = nullptr;
    uint32_t m_nDrawFlags = 0x120;
    uint32_t m_nStartTime = 0;
    int m_nLastIndex = -1;
    // One bit per word position: the word has had its Focus and KillFocus.
    std::vector<uint32_t> m_PlayedBits;
    int m_nFirstLine = -1;
    int m_nLineCount = -1;
    int m_nLinesPerPage = -1;
    int m_nRenderMode = FTF_RENDER_MODE_BATCHED;
    std::string m_DragStateName;
    int m_bHUDRefreshed = 0;
    int m_bVisible = 1;
    int m_nPickedFrame = -1;
    int m_bPlaying = 0;
    // Extra pixels between lines, set by the book engine before it fills.
    int m_nLeading = 0;
    std::vector<DragTextInfo> m_DragInfos;
    // True once DropText has sent the answers out of the sentence: only
    // then do they have a home and may be dragged.
    bool m_bWordsDropped = false;
    std::vector<int> m_DragIndices;
    int m_bPromptOnce = 1;
    // Milliseconds of the return animation (timer 102).
    int m_nDragAnimTime = 0;
    // Set by a check that found every frame right.
    int m_bAllRight = 0;
    struct Frame {
        float left, top, right, bottom;
    };
    std::vector<Frame> m_VDFrames;
    int32_t m_bCanBeDraged = 0;
    // "Level" and "PageID": the reading level (0: every level and page) and
    // the 1-based page within the spread the text belongs to.
    int32_t m_nLevel = 1;
    int32_t m_nPage = 1;
    int32_t m_bPlay = 0;
    int32_t m_nXSpace = 0;
    int32_t m_nYSpace = 0;
    int m_bDragWhole = 0;
    std::string m_ContentText;
    // Edit mode: the handles (left, top, right, bottom in the control's
    // space), the last pointer and the box's position while it is edited.
    std::vector<Frame> m_RectFrames;
    tMath::tVector<float, 2> m_LastPointer = tMath::tVector<float, 2>(0.0f, 0.0f);
    tMath::tVector<float, 3> m_EditPosition = tMath::tVector<float, 3>(0.0f, 0.0f, 0.0f);

    // True while story texts are being edited on the page.
    static bool m_bCanEdit;

    // The batched words' quads as last drawn (screen space, with their
    // colours) and what the words showed then: put into the batch again
    // while no word, look, highlight, colour or transform changed.
    Render2D::Recording m_WordQuads;
    // A reading of what the words draw from: its words are the first used
    // of words (the rest is room kept for the next reading).
    struct WordStateRecord {
        std::vector<uint32_t> words;
        size_t used = 0;
    };
    // The last reading, and the one a frame makes to compare with it.
    WordStateRecord m_WordState, m_WordStateNext;

private:
    // The found-word list of FindWordList, reused between calls.
    std::vector<ISActiveText*> m_FoundWords;
    void BubbleState(NarrationState state);
    // One tick of timer 102: the answers move on toward home.
    void StepReturn();
    void ResizePlayedBits();
    // What the words would draw now, read from their records (entry alpha,
    // transforms, looks, texts, highlights); it becomes m_WordState, and
    // changed tells whether it differs from the reading before. False when a
    // word holds a part whose drawing it cannot follow (m_WordState is then
    // left as it was).
    bool ReadWordState(bool& changed);
};

// The draggable setting: stores it and marks or unmarks every word held now.
XUIRESULT ISMediaText_SetCanBeDraged(uint32_t id, void* instance, const XUIElementPropVal* value);

// The look (font, style) of the first text or text presenter among the
// children of the control's visual; null without a visual or such a child.
Xui::XuiTextLook* FindVisualTextLook(_XUIOBJ* control);

// Cuts text at every character of filter into its non-empty pieces; an empty
// filter keeps a non-empty text whole.
void SplitStringByFilter(const std::string& text, std::vector<std::string>& pieces, const std::string& filter);

}  // namespace IStage

// Creates a story text under info's parent from the sentence, visual, place
// and size of info; 0.
int ISUI_CreateMediaText(IStage::ISMediaText** out, const IStage::ISMediaTextInfo* info);
