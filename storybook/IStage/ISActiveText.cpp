#include "IStage/ISActiveText.h"

#include "IStage/ISScene.h"

namespace IStage {

uint32_t ISActiveText::m_nSISIColorWhite = 0xFF228B22u;
uint32_t ISActiveText::m_nSISIColorBlack = 0xFF228B22u;
uint32_t ISActiveText::m_nICRWordColor = 0;

// The highlight ids; the focus looks are played by the word's own behaviour.
int ISActiveText::Highlight(int* instance)
{
    m_nHighlightInst = ISGenAnimInst();
    if (instance)
        *instance = m_nHighlightInst;
    return 1;
}

int ISActiveText::DeHighlight(int instance)
{
    if (instance != -1 && instance != m_nHighlightInst)
        return 0;
    m_nHighlightInst = -1;
    return 1;
}

void ISActiveText::BeginGlobalHighlight(const std::vector<int>&) {}

void ISActiveText::EndGlobalHighlight() {}

}  // namespace IStage
