/*
 * Runs a badge page: its setup, its panning and its taps. OnInitResources starts the pan timer and
 * hides the badge pictures that do not match the player's achievements; each tick then turns
 * pointer movement into camera movement. The timer and the press handlers share mMoved: a press
 * clears it, a drag sets it, and a release plays the badge only while it is clear. The tutorial
 * and the narrations share one sound instance id, so a tap stops whichever started last.
 * PlayFirstUnlockVFX loops over the count that CheckBadgeState reads and so has to come after it.
 */
#include "IStage/ISRewardScene.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "BaseFramework/AppGameManager.h"
#include "GEBase/Math/tVector.h"
#include "GEBase/trace.h"
#include "GeneralLibrary/InputSystem/InputManager.h"
#include "IStage/ISAchievement.h"
#include "IStage/ISAnim.h"
#include "IStage/ISCore.h"
#include "IStage/ISObjectCast.h"
#include "IStage/ISScene.h"
#include "IStage/ISSndSequencer.h"
#include "IStage/ISTouchAnimation.h"
#include "UserProfile/ArchiveTutorial.h"
#include "UserProfile/PlayerProfile.h"
#include "ZuziDor/ZuziDorConfig.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Core/XuiModule.h"
#include "xui/Core/XuiTimer.h"

using namespace Xui;

namespace IStage {

namespace {

const uint32_t kPanTimer = 255;
const char kCameraId[] = "ISCamera1";
const char kTutorial[] = "All_All_All_Tutorial_RewardPage";
// Names of badge pictures and narrations.
const size_t kNameRoom = 128;
const char kLockedPrefix[] = "F_Badges_";
const char kUnlockedPrefix[] = "T_Badges_";
// Bounds of the configured counts, so that a bad value cannot stall the page.
const int kMaxBadges = 1000;
const int kMaxRanks = 16;

// The configured count clipped to 0..limit, with a trace past the limit.
int Clipped(int value, int limit, const char* what)
{
    if (value > limit)
        TRACE_ALWAYS("ISRewardScene: %s %d is clipped to %d", what, value, limit);
    // A negative count becomes 0 without a trace: -3 gives 0 silently, while 1200 against a limit
    // of 1000 gives 1000 and a trace line.
    return std::clamp(value, 0, limit);
}

// With book "X" and last "3.rankNumber" the key is "Book.X.Achievements.3.rankNumber".
std::string BookKey(const std::string& book, const char* last)
{
    return "Book." + book + ".Achievements." + last;
}

// The picture suffix of a rank: only ranks 1 and 2 have one.
const char* RankSuffix(int rank) { return rank == 1 ? "a" : rank == 2 ? "b" : ""; }

// True for one integer conversion ("%d" or "%i" with flags and a width) in
// plain text: the only format the name is ever printed with.
bool IsBadgeFormat(const std::string& format)
{
    const size_t at = format.find('%');
    // A second percent sign is refused wherever it stands, so an escaped "%%" is not accepted
    // either.
    if (at == std::string::npos || format.find('%', at + 1) != std::string::npos)
        return false;
    size_t i = at + 1;
    while (i < format.size() && std::strchr("-+ 0#", format[i]))
        ++i;
    // At most two width digits pass, which bounds the padding to 99 characters. In "%03d" the flag
    // loop takes the 0, this loop the 3, and the d ends the check; "%100d" is refused at its third
    // digit.
    for (int digits = 0; i < format.size() && format[i] >= '0' && format[i] <= '9'; ++i) {
        if (++digits > 2)
            return false;
    }
    return i < format.size() && (format[i] == 'd' || format[i] == 'i');
}

// The badge number of an id "<letter>_Badges_<n>..." : 0 when the id does
// not hold one, clipped to the int range.
int BadgeNumber(const char* id)
{
    if (!id || !id[0] || std::strncmp(id + 1, "_Badges_", 8) != 0)
        return 0;
    // One letter and the eight characters of "_Badges_" come before the number, so "T_Badges_12b"
    // is read from "12b" and gives 12.
    const char* digits = id + 9;
    // strtol would also skip leading spaces and answer 0 for text without digits, so a digit, or a
    // sign followed by one, is required first.
    if (!(std::isdigit(static_cast<unsigned char>(digits[0])) ||
          ((digits[0] == '-' || digits[0] == '+') && std::isdigit(static_cast<unsigned char>(digits[1])))))
        return 0;
    const long n = std::strtol(digits, nullptr, 10);
    return int(std::clamp<long>(n, INT_MIN, INT_MAX));
}

}  // namespace

// The name is emptied before anything can be refused, so a caller with a real buffer gets a
// terminated string on every path. The format comes from the configuration and is checked before
// printing, because a conversion other than one integer would make snprintf read an argument that
// was not passed.
void ISRewardScene::FormatBadgeName(const std::string& format, int n, char* name, size_t size)
{
    if (!name || size == 0)
        return;
    name[0] = '\0';
    if (format.empty())
        return;
    if (!IsBadgeFormat(format)) {
        TRACE_ALWAYS("ISRewardScene: the narration format \"%s\" is not one integer conversion; no narration",
                     format.c_str());
        return;
    }
    const int length = std::snprintf(name, size, format.c_str(), n);
    // snprintf returns the length the whole text needs, not what it wrote. In a 128-byte buffer
    // 127 characters fit; a result of 128 or more means the text was cut, and a cut name is
    // dropped instead of being played as another one.
    if (length < 0 || size_t(length) >= size) {
        TRACE_ALWAYS("ISRewardScene: the narration name of badge %d does not fit in %u characters", n,
                     unsigned(size - 1));
        name[0] = '\0';
    }
}

XUIRESULT ISRewardScene::OnCreate()
{
    m_hObj->renderDelegate.Bind<ISRewardScene, &ISRewardScene::OnRender>(this);
    return XUI_S_OK;
}

XUIRESULT ISRewardScene::OnRender(XUIMessageRender*, int32_t&)
{
    return XUI_S_OK;
}

XUIRESULT ISRewardScene::OnDestroy()
{
    // The timer was set on the outer object, so it has to be killed there under the same id.
    XuiKillTimer(XuiGetOuter(m_hObj), kPanTimer);
    return XUI_S_OK;
}

XUIRESULT ISRewardScene::BubbleFromBase(uint32_t code, _XUIOBJ* source)
{
    uint8_t user = XuiGetMouseUser();
    return m_hObj->hBase ? XuiBubbleNotify(m_hObj->hBase, code, source, 1, &user) : XUI_S_OK;
}

XUIRESULT ISRewardScene::OnNotifyPress(_XUIOBJ* source, int32_t& handled)
{
    handled = 1;
    const XUIRESULT hr = BubbleFromBase(XN_PRESS, source);
    mMoved = 0;
    return hr;
}

XUIRESULT ISRewardScene::OnNotifyPressRelease(_XUIOBJ* source, int32_t& handled)
{
    handled = 1;
    const XUIRESULT hr = BubbleFromBase(XN_PRESS_RELEASE, source);
    // Only a touch animation released without a sideways drag since the press counts as a tap;
    // otherwise the bubbled result is all that happens.
    if (!source || !ISObjectCast<ISTouchAnimation>(source) || mMoved == 1)
        return hr;
    const int n = BadgeNumber(XuiObjectId(source));
    // An id without a badge number gives 0 and passes, so its "Touch" animation plays too; only
    // negative numbers stop here.
    if (n < 0)
        return hr;
    ISAnim_Play(source, "Touch", nullptr, 1, 0, nullptr);
    char name[kNameRoom] = {};
    FormatBadgeName(ISCore_GetAchievementState(n) ? UnlockedSeqFmt : LockedSeqFmt, n, name, sizeof name);
    // The running sound has to stop before the next call overwrites mSoundInstance, since its id
    // would then be lost.
    ISSnd_StopSequenceByInstId(mSoundInstance, 0);
    ISSnd_PlaySequence(name, 0, 0, 0, 0, nullptr, 0, nullptr, &mSoundInstance);
    ISSnd_SetSequenceManagedByInstId(mSoundInstance, 1);
    return hr;
}

XUIRESULT ISRewardScene::OnInit(XUIMessageInit*, int32_t&)
{
    mCamera = nullptr;
    return XUI_S_OK;
}

XUIRESULT ISRewardScene::OnTransitionEnd(XUIMessageTransition* transition, int32_t&)
{
    const uint32_t kind = transition ? transition->nKind : 0;
    if ((kind == 1 || kind == 3) && ISCore_GetPageId() == 1) {
        ArchiveTutorial* tutorials = GetTitleArchiver()->data_of<ArchiveTutorial>();
        if (tutorials->IsTutorialChecked(ETT_RewardPage))
            return XUI_S_OK;
        // Marked before the narration starts, so later transition ends find the flag set and
        // return early.
        tutorials->SetTutorialChecked(ETT_RewardPage);
        ISSnd_PlaySequence(kTutorial, 0, 0, 1, 0, nullptr, 0, nullptr, &mSoundInstance);
        ISSnd_SetSequenceManagedByInstId(mSoundInstance, 1);
    } else if (kind == 2) {
        ISSnd_StopAllSequencer();
    }
    return XUI_S_OK;
}

XuiElement* ISRewardScene::FindCamera()
{
    _XUIOBJ* camera = XuiFindChild(XuiGetOuter(m_hObj), kCameraId, nullptr);
    mCamera = camera ? XuiElementFromHandle(camera) : nullptr;
    return mCamera;
}

XUIRESULT ISRewardScene::OnTimer(XUIMessageTimer* timer, int32_t& handled)
{
    if (!timer || timer->nId != kPanTimer)
        return XUI_S_OK;
    // Set before the camera is looked up, so the pan tick is used up even on a page without a
    // camera.
    handled = 1;
    XuiElement* camera = FindCamera();
    if (!camera)
        return XUI_S_OK;
    const TouchScreen& touch = InputManager::instance().getTouchScreen();
    int32_t x = 0, y = 0;
    touch.getPointerPosition(x, y);
    if (!mDragging) {
        if (!touch.isPointerPressed())
            return XUI_S_OK;
        mDragging = 1;
        // The first tick of a touch only notes where the finger is. The camera moves from the
        // second tick on, by the difference, so it does not jump when the finger lands.
        mLastX = x;
        // A badge still showing its first unlock goes back to idle when
        // touched.
        const tMath::tVector<float, 2> point{float(x), float(y)};
        _XUIOBJ* badge =
            XuiPickObject_ISSceneWithCamera(point, XuiGetOuter(m_hObj), ISTouchAnimation::s_hClass, nullptr);
        const char* playing = badge ? ISAnim_GetCurrentPlayingAnimationName(badge) : nullptr;
        if (playing && std::strcmp(playing, "Normal0") == 0)
            ISAnim_Play(badge, "Normal", nullptr, 1, 0, nullptr);
        return XUI_S_OK;
    }
    if (!touch.isDragging()) {
        mDragging = 0;
        return XUI_S_OK;
    }
    // One pixel sideways is enough to turn the touch into a drag and silence the badge on release;
    // vertical movement does not count.
    if (x != mLastX)
        mMoved = 1;
    const float limit = 2.0f * float(GScreenWidth);
    // The camera moves against the finger, so the page follows it: with the camera at 100, a
    // finger going from 300 to 280 moves it to 120. The clamp keeps it between 0 and two screen
    // widths.
    camera->m_Position.x = std::clamp(camera->m_Position.x - float(x - mLastX), 0.0f, limit);
    // Updated even when the clamp held the camera, so a finger that turns back at the edge moves
    // the page at once.
    mLastX = x;
    camera->SetTransfromInfoChangeBits(XUI_XFORM_POSITION);
    return XUI_S_OK;
}

XUIRESULT ISRewardScene::OnInitResources(XUIMessage*, int32_t&)
{
    FindCamera();
    XuiSetTimer(XuiGetOuter(m_hObj), kPanTimer, 0);
    mSoundInstance = unsigned(-1);
    mDragging = 0;
    CheckBadgeState();
    return XUI_S_OK;
}

XUIRESULT ISRewardScene::HideChildControl(const char* id)
{
    _XUIOBJ* child = XuiFindChildAll(XuiGetOuter(m_hObj), id, nullptr);
    if (!child)
        return XUI_S_OK;
    int32_t show = 0;
    return XuiSendMessageData(child, XM_SET_SHOW_STATE, &show, sizeof(show));
}

void ISRewardScene::CheckBadgeState()
{
    std::string book;
    ZuziDorConfig::GetParam(book, "Root.StartBook");
    // The count and both formats are reset before reading, so that values from an earlier call
    // cannot stay when the configuration gives none.
    BadgesCount = 0;
    UnlockedSeqFmt.clear();
    LockedSeqFmt.clear();
    ZuziDorConfig::GetParam(BadgesCount, BookKey(book, "BadgesCount"));
    BadgesCount = Clipped(BadgesCount, kMaxBadges, "BadgesCount");
    ZuziDorConfig::GetParam(UnlockedSeqFmt, BookKey(book, "UnlockedSeqFmt"));
    ZuziDorConfig::GetParam(LockedSeqFmt, BookKey(book, "LockedSeqFmt"));
    char name[kNameRoom];
    for (int i = 1; i <= BadgesCount; ++i) {
        int ranks = 1;
        ZuziDorConfig::GetParam(ranks, BookKey(book, (std::to_string(i) + ".rankNumber").c_str()));
        ranks = Clipped(ranks, kMaxRanks, "rankNumber");
        const bool unlocked = ISCore_GetAchievementState(i);
        // A locked badge gets rank -1, which matches no r below, so all its unlocked pictures are
        // hidden and the locked one stays. For badge 3 with three ranks, unlocked at rank 1,
        // F_Badges_3, T_Badges_3 and T_Badges_3b are hidden and T_Badges_3a remains.
        const int rank = unlocked ? ISCore_GetAchievementRank(i) : -1;
        if (unlocked) {
            std::snprintf(name, sizeof name, "%s%d", kLockedPrefix, i);
            HideChildControl(name);
        }
        for (int r = 0; r < ranks; ++r) {
            if (r == rank)
                continue;
            std::snprintf(name, sizeof name, "%s%d%s", kUnlockedPrefix, i, RankSuffix(r));
            HideChildControl(name);
        }
    }
}

void ISRewardScene::PlayFirstUnlockVFX()
{
    char name[kNameRoom];
    for (int i = 1; i <= BadgesCount; ++i) {
        if (!ISCore_GetAchievementState(i) || ISCore_IsAchievementNotified(i))
            continue;
        std::snprintf(name, sizeof name, "%s%d", kUnlockedPrefix, i);
        if (_XUIOBJ* badge = XuiFindChildAll(XuiGetOuter(m_hObj), name, nullptr))
            ISAnim_Play(badge, "Normal0", nullptr, 1, 0, nullptr);
        // Set even when the page has no picture of that name, so the badge is not tried again on
        // the next call.
        ISCore_SetAchievementNotified(i, true);
    }
}

}  // namespace IStage
