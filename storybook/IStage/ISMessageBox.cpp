#include "IStage/ISMessageBox.h"

namespace IStage {

std::deque<_rdparams_> GRewardPageStack;

// The queue's pop-ups are shown by the popup root once reward pages exist;
// until then requests only wait here.
int ISShowRewardPage(const char* visual, _XUIOBJ* parent, int value, ISMBReward* reward)
{
    _rdparams_ request;
    request.mParent = parent;
    request.mValue = value;
    request.mVisual = visual ? visual : "";
    if (reward) {
        request.mQuiet = reward->mQuiet;
        request.mText1 = reward->mText1 ? reward->mText1 : "";
        request.mText2 = reward->mText2 ? reward->mText2 : "";
    }
    GRewardPageStack.push_back(request);
    return 0;
}

XUIRESULT ISShowMessageBoxGP(const char*, _XUIOBJ*, int)
{
    return XUI_E_FAIL;
}

XUIRESULT ISShowMessageBoxYesNo(const char*, _XUIOBJ*, int, ISMBYesNo*)
{
    return XUI_E_FAIL;
}

XUIRESULT ISShowVisualDictionary(const char*, _XUIOBJ*, ISMBVisualDictionary*)
{
    return XUI_E_FAIL;
}

}  // namespace IStage
