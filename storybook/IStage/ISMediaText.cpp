#include "IStage/ISMediaText.h"

#include "IStage/ISActiveText.h"
#include "IStage/ISObjectCast.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiElementClass.h"

#include <cstring>
#include <strings.h>

namespace IStage {

bool ISMediaText::m_bCanEdit = false;

void ISMediaText::ReflushContent(const StoryText&) {}

void ISMediaText::ReflushContent(const std::string&) {}

void ISMediaText::ReflushHighlight(const std::vector<int>& times)
{
    m_HighlightTimes = times;
}

void ISMediaText::ReflushHighlight(const std::string&)
{
    m_HighlightTimes.clear();
}

int ISMediaText::PlayStoryText()
{
    return 0;
}

int ISMediaText::StopStoryText()
{
    return 0;
}

namespace {

// The word controls under the object, in order, depth first.
void CollectWords(_XUIOBJ* parent, std::vector<ISActiveText*>& out)
{
    _XUIOBJ* child = nullptr;
    XuiElementGetFirstChild(parent, &child);
    for (; child; XuiElementGetNext(child, &child)) {
        if (ISActiveText* word = ISObjectCast<ISActiveText>(child))
            out.push_back(word);
        CollectWords(child, out);
    }
}

}  // namespace

ISActiveText* ISMediaText::FindWord(const char* text, int n, int flag)
{
    if (!text)
        return nullptr;
    std::vector<ISActiveText*> words;
    CollectWords(m_hObj, words);
    ISActiveText* last = nullptr;
    int seen = 0;
    for (ISActiveText* word : words) {
        const Xui::XuiControl* control = Xui::XuiControlFromHandle(word->m_hObj);
        const char* shown = control ? control->m_Text.c_str() : "";
        if (flag ? std::strcmp(shown, text) != 0 : strcasecmp(shown, text) != 0)
            continue;
        if (seen++ == n)
            return word;
        last = word;
    }
    return last;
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
