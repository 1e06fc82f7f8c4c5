// "ISMediaText": the story text of a page; it lays its words out in pages of
// lines and highlights them word by word with the narration.
#pragma once
#include "xui/Core/XuiObjectImplBase.h"

namespace IStage {

class ISActiveText;

class ISMediaText : public XuiObjectImplBase<ISMediaText> {
public:
    static constexpr const char* kClassName = "ISMediaText";
    static constexpr const char* kBaseClassName = "XuiLabel";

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
    int m_nLevel = 0;
    int m_nPage = 0;
};

}  // namespace IStage
