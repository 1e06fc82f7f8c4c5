// "ISMediaText": the story text of a page; it lays its words out in pages of
// lines and highlights them word by word with the narration.
#pragma once
#include "xui/Core/XuiObjectImplBase.h"

#include <string>
#include <vector>

class StoryText;

namespace IStage {

class ISActiveText;

class ISMediaText : public XuiObjectImplBase<ISMediaText> {
public:
    static constexpr const char* kClassName = "ISMediaText";
    static constexpr const char* kBaseClassName = "XuiLabel";

    // Rebuilds the words from a story text, or from a plain sentence, and lays
    // them out from the first line.
    void ReflushContent(const StoryText& story);
    void ReflushContent(const std::string& text);
    // Replaces the narration times (milliseconds), or reads them from a text
    // of seconds separated by spaces, commas or quotes.
    void ReflushHighlight(const std::vector<int>& times);
    void ReflushHighlight(const std::string& text);

    // 1 when the highlight started, 0 when the time list is unusable.
    int PlayStoryText();
    // 1 when it was playing.
    int StopStoryText();
    // The n-th word (from 0) with that text, the last when there are fewer,
    // null when none; flag non-zero compares case-sensitively.
    ISActiveText* FindWord(const char* text, int n, int flag);
    // The first word with that word id; null for -1 or none.
    ISActiveText* FindWord(int id);
    // One text page backward or forward; 1 when the first line shown changed.
    int TurnBack();
    int TurnForward();

    int m_bPlaying = 0;
    int m_nTextId = -1;
    // "Level" and "PageID": the reading level (0: every level and page) and
    // the 1-based page within the spread the text belongs to.
    int m_nLevel = 0;
    int m_nPage = 0;
    // Extra pixels between lines, set by the book engine before it fills.
    int m_nLeading = 0;
    // The narration times in milliseconds.
    std::vector<int> m_HighlightTimes;

    // True while story texts are being edited on the page.
    static bool m_bCanEdit;
};

}  // namespace IStage
