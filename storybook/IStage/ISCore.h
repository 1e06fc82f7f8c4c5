// The stage's C-style core functions.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "BaseFramework/Logging.h"
#include "xui/Core/XuiTypes.h"

struct XUIMessage;
struct ISSceneInitData;
namespace Tomora {
struct AnswerPool;
}
namespace IStage {
class IStageModule;
}

// What the core functions that return an int give on failure.
constexpr int kISCoreFail = static_cast<int>(XUI_E_FAIL);

// Where the activity menu shows: chosen from the story text's place, at the
// bottom, or (any other value) at the top.
enum ActivityMenu { AM_Auto = -1, AM_Top = 0, AM_Bottom = 1 };

// Creates the one usage logger (once) and presets the exit reason to 1; a
// second call keeps the logger and the reason.
void ISCore_CreateLogging();
void ISCore_DestroyLogging();
// Title records through the logger; nothing without one.
void ISCore_LogTitleStart();
// Writes the title exit with the stored reason.
void ISCore_LogTitleExit();
void ISCore_LogSetTitleExitReason(int reason);
int ISCore_LogGetTitleExitReason();
// The other records, each through the logger's operation of the same name;
// every call does nothing without a logger.
void ISCore_LogGameStart(const char* name);
void ISCore_LogGameExit();
void ISCore_LogGameAreaStart(const char* name);
void ISCore_LogGameAreaExit();
void ISCore_LogActivityStart(const char* activity, const char* mode, const char* level);
// Writes the stored score and reason, then resets them to 0 and
// AER_Normal for the next activity.
void ISCore_LogActivityExit();
void ISCore_LogCyoStart(const char* id, const char* sublevel);
void ISCore_LogCyoExit(const char* id, const char* sublevel);
void ISCore_LogLevelUp(const char* level);
void ISCore_LogLevelDown(const char* level);
void ISCore_LogTutorialStart(const char* name);
void ISCore_LogTutorialExit();
// A badge (flag true) goes to the player's profile, otherwise the record to
// the usage log.
void ISCore_LogAchievementEarned(unsigned short id, bool badge);
void ISCore_LogHintRequest(int questionId, const char* params);
// A semi-correct answer is logged as wrong; its timed form passes as it is.
void ISCore_LogQuestion(AnswerType type, int questionId, const char* params, const char* answer, int time);
void ISCore_LogSetActivityExitReason(ActivityExitReason reason);
void ISCore_LogSetActivityExitScore(int score);

// 1 when the book engine's read-to-me flag is set or its read mode is read to
// me, else 0.
int ISCore_IsReadToMeEnable();

// The stage module of the context, null without a stage.
IStage::IStageModule* ISCore_GetModule();

// Frame, module and layers: forwarders to the stage module. Without a stage
// the queries answer 0 or null and the actions 0x80004005.
int ISCore_GetFrameDeltaTime();
int ISCore_GetFrameTotalTime();
int ISCore_Resize(int width, int height);
_XUIOBJ* ISCore_GetCanvas();
// 1 in the portrait book mode.
int ISCore_GetBookMode();
// The current scene of a navigation layer, null without one or without a
// stage.
_XUIOBJ* ISCore_CurrentScene(unsigned layer);
// The current scenes of the book layer and of the popup layer.
_XUIOBJ* ISCore_GetSpread();
_XUIOBJ* ISCore_GetPopupPage();
// Non-zero while the layer's navigation transition runs.
int ISCore_InTransition(unsigned layer);
int ISCore_NavigateNewPage(unsigned layer, ISSceneInitData* init);
int ISCore_NavigateForward(unsigned layer, ISSceneInitData* init);
int ISCore_NavigateBack(unsigned layer);
int ISCore_NavigateOneByOne(unsigned layer, ISSceneInitData* init);
int ISCore_LoadFirstScene(unsigned layer, ISSceneInitData* init);
int ISCore_LoadLoadingPage(unsigned layer, ISSceneInitData* scene, ISSceneInitData* loading);
// The stage module's UI, then the engine's own drawing. 0.
int ISCore_Render();
// Fills message as the scene-init message whose data is slot; slot receives
// the record.
void XuiMessageInit(XUIMessage* message, void** slot, ISSceneInitData* init);

// Read mode and level (the engine's).
int ISCore_SetReadMode(int mode, int keep);
int ISCore_GetReadMode();
int ISCore_SetReadLevel(int level);
int ISCore_GetReadLevel();
int ISCore_GetPlayerLevel();
int ISCore_GetPlayerOriginalLevel();
void ISCore_EnableReadToMe(int enable);
int ISCore_IsReadToMeAllowable();
void ISCore_SetUserRecordEnable(int enable);
int ISCore_IsUserRecordEnable();
int ISCore_AssessAnswers(const std::vector<Tomora::AnswerPool>& answers);
// Reading cannot be interrupted: 0, 0 and 0x80004005.
int ISCore_IsReadToMeInterruptable();
int ISCore_IsInterruptable();
int ISCore_Interrupt();
void ISCore_UnifyPlayerLevel();
void ISCore_LevelingAssessResult();

// Spread and page: spread ids are the engine's spread index, page ids count
// from 1.
int ISCore_GetSpreadIndex();
int ISCore_GetPageId();
int ISCore_SetPageId(int pageId);
int ISCore_GotoPage(int pageId);
int ISCore_GetTotalPageNum();
int ISCore_HasPrevSpread();
int ISCore_HasPrevPage();
int ISCore_IsPrevValid();
int ISCore_HasNexSpread();
int ISCore_HasNextPage();
int ISCore_IsNextValid();
int ISCore_IsOnTitlePage();
int ISCore_IsRewardSpread();
int ISCore_IsGlossarySpread();
int ISCore_GetRewardSpreadId();
int ISCore_GetGlossarySpreadId();
int ISCore_IsReadingSpread();
// Goes to a page of the book; 0x80004005 when the book has no such page.
int ISCore_OpenSpread(int spread, int pageId, int readMode, int fromHUD);
// Not offered: 0x80004005.
int ISCore_OpenCurrentSpread();
int ISCore_OpenNextSpread();
int ISCore_OpenPrevSpread();
int ISCore_OpenFirstSpread();
// Empties the book layer; 0x80004005 without a spread shown.
int ISCore_CloseSpread();
// Shows the spread's scene, through the loading scene when withLoading is
// non-zero; the navigation result.
int ISCore_LoadXuiResource(int spread, int page, int withLoading);
int ISCore_SetBookName(const char* name);
// "<spread>_<page>.wav" of the current spread index and page id (from 1).
std::string ISCore_GetAudioNameBySpread();
// A HUD command (Tomora::EHUDCommand): refused with the playing value while
// the spread animates or the book layer is in transition; page turns go to
// the story text or the glossary first, then to the engine.
int ISCore_HUDCommand(int command);

// Popups and menus.
// Calls visit with every child of the layer's current scene, last first; the
// visit may unlink or close the child it is given.
void ISCore_ForEachPopupPage(unsigned layer, const std::function<void(_XUIOBJ*)>& visit);
// Closes every child of the layer's current scene, last first; the number
// closed, count (when given) gets the number visited.
int ISCore_ClearPopupPages(unsigned layer, int* count);
// The same for the popup layers 4, 2 and 8.
int ISCore_ClearAllPopupPages(int* count);
// The topmost child of the layer's scene of that class (any when null).
_XUIOBJ* ISCore_GetCurrentPopupPageEx(unsigned layer, _XUICLASS* hClass);
_XUIOBJ* ISCore_GetCurrentPopupPage(_XUICLASS* hClass);
// The topmost popup of layers 4, 2 and 8, in that order; null when none.
_XUIOBJ* ISCore_IsPopupPageVisible();
int ISUI_ShowMenu(int show);
int ISUI_ReflushHUD();
int ISUI_ShowActivityMenu(int show, ActivityMenu menu);
int ISUI_IsActivityMenuShown();
// Shows or hides the activity menu's replay button; 0 when it is missing.
int ISUI_EnableActivityReplay(int enable);

// Loading flags.
void ISCore_SetAsyncLoadingEnable(int enable);
int ISCore_IsAsyncLoadingEnable();
// The new count; it may go below 0.
int ISCore_AsyncLoadingAddCount();
int ISCore_AsyncLoadingReleaseCount();
int ISCore_GetAsyncLoadingCount();
int ISCore_IsLoading();
void ISCore_SetLoadingScreenShown(int shown);
int ISCore_IsLoadingScreenShown();
// The image list is loaded at start-up: 0.
int ISCore_CreateBookImageList();

// Mini-games.
int ISCore_MiniGamePause(int pause);
void ISCore_MiniGameReplay();
int ISCore_IsMiniGameRunning();
int ISCore_IsMiniGameFromHUD();
int ISCore_GetCurrentMiniGameCount();
int ISCore_GetSpreadIdForMiniGameReturn();
int ISCore_GetSpreadPageIdForMiniGameReturn();
void ISCore_CheckMiniGameAchievement();
int ISCore_UnloadMicrophoneWidget();
int ISCore_GetCurrentMiniGameId();
// The launch makes its game the current one, whose played mark the two
// functions below read and set; a game outside 0 to 2 leaves none current.
void ISCore_SetCurrentMiniGameId(int game);
int ISCore_HasCurrentMiniGamePlayed();
// 1 after marking the current mini-game played; 0 without one.
int ISCore_MarkCurrentMiniGameHasPlayed();

// Reading-path progress. Spreads and pages outside the progress records do
// nothing and answer 0.
int ISCore_IsSpreadVisited(int spread);
int ISCore_IsPageVisited(int spread, int page);
int ISCore_SetPageVisited(int spread, int page);
void ISCore_SetPageNumOnSpread(int spread, int count);
// The visited marks go; the page count stays.
void ISCore_ClearSpreadVisitData(int spread);
int ISCore_GetClueIndex();
int ISCore_DecideClueIndex();
void ISActivity_SetQuestionID(int activity, int questionId);
int ISActivity_GetQuestionID(int activity);

// Player and device.
// The platform's current player.
int ISCore_GetPlayerId();
int ISCore_GetPlayerProfileGrade();
int ISCore_IsCheatEnableInDevice();
int ISCore_IsFileExisted(const std::string& path);

// Start of the stage frame's input: clears the skip-one-frame flag. 0.
int ISInput_PreProcess(const void* message);
// Input goes to the stage module, except while the menu layer changes scene
// (then it is dropped and 0 returned).
int ISInput_Process(const void* message);
// Input is ignored until the next stage frame while the flag is set.
void ISInput_SkipOneFrame();
int ISInput_IsSkipOneFrame();
void ISInput_SweepEnable(int enable);
int ISInput_IsSweepEnabled();

// The ambient animations' idle range: 1 when configured, else 0 with
// 2000..5000. Null pointers are skipped.
int ISAnim_GetAmbientIdleTimeRange(int* min, int* max);
void ISAnim_GetDefaultAmbientIdleTimeRange(int* min, int* max);
// Plays the effect visual's "Play" to "EndPlay" on the object; the effect id.
int Comm_PlayAnimationOnControl(const char* name, _XUIOBJ* object);

// Objects and elements.
// A direct child of parent (default: the current book scene) with that id,
// or of that class when id is null; cast to cls when given.
_XUIOBJ* ISCore_FindObject(const char* id, _XUIOBJ* parent, _XUICLASS* cls);
// The same over all descendants, depth first.
_XUIOBJ* ISCore_FindFirstOfObject(const char* id, _XUIOBJ* parent, _XUICLASS* cls);
// The last child of the popup layer's scene, else the current book scene.
_XUIOBJ* ISCore_GetTopmostScene();
// Writes "<book>_<spread index>_<page id>" into buf (size bytes); its length,
// or -1 (buf emptied when there is room for that) when it does not fit.
int ISCore_GetCurrentResourceId(char* buf, size_t size);
// The element's position and size; a handle without an element is traced
// and gives 0.
XUIVector ISElement_GetPosition(_XUIOBJ* obj);
void ISElement_SetPosition(_XUIOBJ* obj, float x, float y, float z);
float ISElement_GetWidth(_XUIOBJ* obj);
float ISElement_GetHeight(_XUIOBJ* obj);
// Traces one line per drawn element of every layer, as the last frame laid
// them out: "layout <tag> <kind> <class> <left> <top> <right> <bottom> <path>" in
// canvas pixels. The kinds: "button" (a button, boxed with all it shows),
// then "touch" (the same button's own bounds, the part that takes a touch)
// and "part" (each element it holds, boxed with all that shows), "text" (a
// story text's box), "word" (one of its shown words) and "item" (any other
// element that draws and holds nothing shown). Hidden and fully transparent
// elements and what they hold are left out. The number of lines.
int ISCore_TraceLayout(const char* tag);
// "GoNext" or "GoBack" (any case) on a list group: that call's result; 0 for
// other commands and classes.
int ISElement_ExecuteCommand(_XUIOBJ* obj, const char* command);
// Makes the camera the camera of its nearest page scene above it; 1, or 0
// when there is none or the scene refuses it.
int ISUI_SetCamera(_XUIOBJ* camera);
