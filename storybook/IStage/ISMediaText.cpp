#include "IStage/ISMediaText.h"

namespace IStage {

int ISMediaText::PlayStoryText()
{
    return 0;
}

int ISMediaText::StopStoryText()
{
    return 0;
}

ISActiveText* ISMediaText::FindWord(const char*, int, int)
{
    return nullptr;
}

ISActiveText* ISMediaText::FindWord(int)
{
    return nullptr;
}

int ISMediaText::TurnBack()
{
    return 0;
}

int ISMediaText::TurnForward()
{
    return 0;
}

}  // namespace IStage
