#include "IStage/ISActiveText.h"

namespace IStage {

uint32_t ISActiveText::m_nSISIColorWhite = 0xFF228B22u;
uint32_t ISActiveText::m_nSISIColorBlack = 0xFF228B22u;
uint32_t ISActiveText::m_nICRWordColor = 0;

int ISActiveText::Highlight(int*)
{
    return 0;
}

int ISActiveText::DeHighlight(int)
{
    return 0;
}

void ISActiveText::BeginGlobalHighlight(const std::vector<int>&) {}

void ISActiveText::EndGlobalHighlight() {}

}  // namespace IStage
