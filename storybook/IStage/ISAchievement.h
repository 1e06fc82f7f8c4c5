// The stage's achievement service, through which the book reports what the
// child has done, and the track-resource service, which remembers the
// textures each page loaded and loads them ahead on the next visit.
#pragma once
#include <string>

#include "UserProfile/ArchiveAchievement.h"

// Offers the report to every configured achievement of the type not yet
// earned (type 10 to all, for better ranks); each one newly earned is traced,
// announced on a reward page when it has a title and a description, and
// logged. A level-up report always shows one "Level Up!" page. 0.
int ISCore_CheckAchievement(EAchievementType type, std::string item);
// Type 1 with "<spread>-<page id>" while the book reads on my own.
void ISCore_AchievementCheckROMO();
// Type 3 with the spread index.
void ISCore_AchievementCheckAccessStory();
// Type 10 with "<game>-<score with six decimals>".
void ISCore_NotifyMiniGameScore(int game, float score);
// The player's state of an achievement; unknown numbers give false or 0.
bool ISCore_GetAchievementState(int id);
int ISCore_GetAchievementRank(int id);
bool ISCore_IsAchievementNotified(int id);
void ISCore_SetAchievementNotified(int id, bool notified);
// Every achievement back to not earned. 0.
int ISCore_ClearAllAchievement();

// Creates the resource archive when needed and adds its file's sets.
void ISCore_InitialTrackResource();
// Records the texture under the current page's resource id.
void ISCore_LoadTextureCallBack(const std::string& texture);
// release 0: on a page other than the last one, loads the textures recorded
// for it at once and releases those held for the previous page. Otherwise
// releases every held texture and keeps the page, so that page is not
// loaded again.
void ISCore_UseTrackResource(int release);
// Nothing to save: the archive is kept by the book engine.
void ISCore_SaveTrackResource();
// The stage's end: held textures released, no page remembered.
void ISCore_EndTrackResource();
