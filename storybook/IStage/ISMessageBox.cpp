#include "IStage/ISMessageBox.h"

namespace IStage {

int ISShowRewardPage(const char*, _XUIOBJ*, int, ISMBReward*)
{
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
