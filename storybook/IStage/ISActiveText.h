// "ISActiveText": one word of a story text, highlighted while the narration
// reads it.
#pragma once
#include <cstdint>
#include <vector>

#include "xui/Core/XuiObjectImplBase.h"

namespace IStage {

class ISActiveText : public XuiObjectImplBase<ISActiveText> {
public:
    static constexpr const char* kClassName = "ISActiveText";
    static constexpr const char* kBaseClassName = "XuiLabel";

    // Plays the word's focus look; 1 and a new instance id (into instance when
    // given), 0 when the look cannot play.
    int Highlight(int* instance);
    // Ends the highlight of that instance (-1: whichever); 1 when ended.
    int DeHighlight(int instance);
    void BeginGlobalHighlight(const std::vector<int>& positions);
    void EndGlobalHighlight();

    // The instance id of the running highlight, -1 when none.
    int m_nHighlightInst = -1;

    // Highlight colours on light and on dark text, and the colour of the
    // words a child can read; the stage sets them from the configuration.
    static uint32_t m_nSISIColorWhite;
    static uint32_t m_nSISIColorBlack;
    static uint32_t m_nICRWordColor;
};

}  // namespace IStage
