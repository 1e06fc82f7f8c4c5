// "ISGlossaryManager": the page scene of a glossary page. It lists the book's
// visual-dictionary words as text buttons, three to a line and a page of
// lines at a time, turns those pages for the HUD's previous and next
// commands, and opens a pressed word's visual-dictionary popup through the
// book engine's signal.
#pragma once
#include <string>
#include <vector>

#include "GEBase/Math/tVector.h"
#include "IStage/ISMessageBox.h"
#include "xui/Core/XuiObjectImplBase.h"

struct _FTFont;

namespace IStage {

class ISButton;

class ISGlossaryManager : public XuiObjectImplBase<ISGlossaryManager> {
public:
    static constexpr const char* kClassName = "ISGlossaryManager";
    static constexpr const char* kBaseClassName = "ISScene";

    static XUIRESULT CreateInstance(_XUIOBJ* hObj, void** instance)
    {
        return CreateTaggedInstance(hObj, instance, "IStage/ISGlossaryManager");
    }

    XUIRESULT OnCreate();
    XUIRESULT OnRender(XUIMessageRender* render, int32_t& handled);
    XUIRESULT OnNotifyPress(_XUIOBJ* source, int32_t& handled);
    XUIRESULT OnTimelineEnd(_XUIOBJ* hObj, int32_t& handled);
    XUIRESULT OnInitResources(XUIMessage* message, int32_t& handled);

    // Shows that page of words; out of range it traces and changes nothing.
    void TurnToPage(int page);
    // True when a page was turned (backward: not on the first page; forward:
    // not on the last).
    bool TurnBack();
    bool TurnForward();
    // One hidden "GlossaryButton_<i>" child per word, in the words' order.
    void InitGlossaryButton(const std::vector<std::string>& words);
    // The font of the first text element of the scene's visual.
    void FindFontInfo();
    // The cells used on each line: one (a, b, c) per "<a,b,c>" group.
    static void MakeWordOrder(std::vector<tMath::tVector<float, 3>>& order, const std::string& text);

    std::vector<ISButton*> mButtons;
    _FTFont* mFont = nullptr;
    int mCurrentPage = 0;
    int mPageCount = 0;
    ISMBVisualDictionary mRecord;
    std::string mWord;
    std::string mSequence;

private:
    // The buttons found again by their ids, so that one destroyed meanwhile
    // is skipped rather than used.
    void RefreshButtons();
};

}  // namespace IStage
