#include "IStage/ISAchievement.h"

#include <cstdio>
#include <set>
#include <vector>

#include "GEBase/trace.h"
#include "GERender/GLTextureManager.h"
#include "IStage/ISCore.h"
#include "IStage/ISMessageBox.h"
#include "IStage/ISStageContext.h"
#include "IStage/ISTextureQueue.h"
#include "IStage/IStageModule.h"
#include "Tomora/ArchiveResource.h"
#include "Tomora/QzEngine.h"
#include "UserProfile/PlayerProfile.h"
#include "xui/Class/XuiImageClass.h"
#include "xui/Core/XuiObject.h"
#include "xui/Core/XuiTexture.h"

namespace {

// Item texts are held in 63 characters; longer ones are cut.
const size_t kItemRoom = 64;
// Room of a page's resource id.
const size_t kResourceIdRoom = 256;

const char kRewardVisual[] = "RewardPage";
const char kLevelUpText[] = "Level Up!";
const char kNewBadgeText[] = "New Badge";

// The textures held for the page of the remembered resource id.
std::vector<Xui::XuiTexture*> gHeldTextures;
std::string gTrackedId;

ArchiveAchievement* Achievements() { return GetTitleArchiver()->data_of<ArchiveAchievement>(); }

// Queues the reward page on the top popup layer with the text as both of its
// texts; the page's look places them.
void ShowRewardPage(const char* text)
{
    IStage::ISMBReward reward;
    reward.mText1 = text;
    reward.mText2 = text;
    reward.mQuiet = 0;
    IStage::ISShowRewardPage(kRewardVisual, ISCore_CurrentScene(IStage::NavID_PopUpEx), 0, &reward);
}

// Traces, announces and logs an achievement just earned; true when its page
// was queued: only an achievement configured with a title and a description
// has one.
bool AnnounceAchievement(ArchiveAchievement& archive, int id, EAchievementType type)
{
    const AchievementConfig* config = archive.GetAchievementConfig(id);
    TRACE_ALWAYS("Achievement %d, %s\n", id, config ? config->title.c_str() : "");
    const bool announced = config && !config->title.empty() && !config->description.empty();
    if (announced)
        ShowRewardPage(type == EAT_LevelUp ? kLevelUpText : kNewBadgeText);
    ISCore_LogAchievementEarned(static_cast<unsigned short>(id), announced);
    return announced;
}

// Reports a type with an item formatted into the item room.
template <class... Args>
void Report(EAchievementType type, const char* format, Args... args)
{
    char item[kItemRoom];
    snprintf(item, sizeof item, format, args...);
    ISCore_CheckAchievement(type, item);
}

bool CurrentResourceId(std::string& id)
{
    char buffer[kResourceIdRoom];
    if (ISCore_GetCurrentResourceId(buffer, sizeof buffer) < 0) {
        TRACE_ALWAYS("the page's resource id does not fit in %u characters", unsigned(sizeof buffer - 1));
        return false;
    }
    id = buffer;
    return true;
}

void ReleaseTextures(std::vector<Xui::XuiTexture*>& textures)
{
    for (Xui::XuiTexture* texture : textures)
        Xui::XuiReleaseTexture(texture);
    textures.clear();
}

// Sizes the images whose pictures waited in the queue.
void ResizeWaitingImages()
{
    std::set<_XUIOBJ*> waiting;
    waiting.swap(Xui::XuiImage::m_NeedResize);
    for (_XUIOBJ* hObj : waiting) {
        if (_XUIOBJ* part = XuiDynamicCast(hObj, Xui::XuiImage::s_hClass))
            static_cast<Xui::XuiImage*>(part->pInstance)->ReCalcSize();
    }
}

// Loads the named textures at once into the held set.
void PreloadTextures(const std::string& id, const std::set<std::string>& names)
{
    TRACE_ALWAYS("vvvvvvvvv\n");
    printf("UseTraceResourceOn: %s\n", id.c_str());
    fflush(stdout);
    Xui::XuiCachingImageEnable(1);
    GLTextureManager* manager = gxGetTextureManager();
    const int loadingMode = manager->m_iLoadingMode;
    manager->m_iLoadingMode = 1;
    for (const std::string& name : names) {
        Xui::XuiTexture* texture = nullptr;
        if (Xui::XuiLoadTexture("", name.c_str(), &texture, 0) >= 0 && texture)
            gHeldTextures.push_back(texture);
    }
    IStage::ISWorkTextureQueue(*manager);
    manager->ClearAsynLoadingCache();
    ResizeWaitingImages();
    // Taking the GL name uploads a texture that is not resident.
    for (Xui::XuiTexture* texture : gHeldTextures)
        texture->GetId();
    TRACE_ALWAYS("^^^^^^^^^^\n");
    manager->m_iLoadingMode = loadingMode;
    Xui::XuiCachingImageEnable(0);
}

}  // namespace

int ISCore_CheckAchievement(EAchievementType type, std::string item)
{
    ArchiveAchievement* archive = Achievements();
    bool levelUpShown = false;
    for (const auto& entry : archive->GetAchievementDataByType(type)) {
        // Mini-game scores may earn an achievement again at a better rank.
        if (entry.second->achieved && type != EAT_MiniGameScore)
            continue;
        if (!archive->checkAchievement(entry.first, item))
            continue;
        if (AnnounceAchievement(*archive, entry.first, type) && type == EAT_LevelUp)
            levelUpShown = true;
    }
    if (type == EAT_LevelUp && !levelUpShown)
        ShowRewardPage(kLevelUpText);
    return 0;
}

void ISCore_AchievementCheckROMO()
{
    if (Tomora::QzEngine::instance().getReadMode() != Tomora::ERM_ReadOnMyOwn)
        return;
    Report(EAT_ReadOnMyOwn, "%d-%d", ISCore_GetSpreadIndex(), ISCore_GetPageId());
}

void ISCore_AchievementCheckAccessStory() { Report(EAT_AccessStory, "%d", ISCore_GetSpreadIndex()); }

void ISCore_NotifyMiniGameScore(int game, float score)
{
    Report(EAT_MiniGameScore, "%d-%f", game, static_cast<double>(score));
}

bool ISCore_GetAchievementState(int id) { return Achievements()->getAchievementState(id); }

int ISCore_GetAchievementRank(int id) { return Achievements()->getAchievementRank(id); }

bool ISCore_IsAchievementNotified(int id) { return Achievements()->isAchievementNotified(id); }

void ISCore_SetAchievementNotified(int id, bool notified) { Achievements()->setAchievementNotified(id, notified); }

int ISCore_ClearAllAchievement()
{
    Achievements()->clearAll();
    return 0;
}

void ISCore_InitialTrackResource() { ArchiveResource::instance().Load(); }

void ISCore_LoadTextureCallBack(const std::string& texture)
{
    std::string id;
    if (!CurrentResourceId(id))
        return;
    if (ArchiveResource::instance().Set(id, texture))
        TRACE_ALWAYS("LoadTextureCallBack: %s\t%s\n", id.c_str(), texture.c_str());
}

void ISCore_UseTrackResource(int release)
{
    if (release) {
        ReleaseTextures(gHeldTextures);
        return;
    }
    std::string id;
    if (!CurrentResourceId(id) || id == gTrackedId)
        return;
    gTrackedId = id;
    std::vector<Xui::XuiTexture*> previous;
    previous.swap(gHeldTextures);
    std::set<std::string> names;
    ArchiveResource::instance().Get(id, names);
    if (!names.empty())
        PreloadTextures(id, names);
    // Textures the new page shares were taken again above and stay loaded.
    ReleaseTextures(previous);
}

void ISCore_SaveTrackResource() {}

void ISCore_EndTrackResource()
{
    ReleaseTextures(gHeldTextures);
    gTrackedId.clear();
}
