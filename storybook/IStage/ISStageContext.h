// The stage context: the one process-wide object of the stage. It owns the
// stage module and comes into being in three steps (context and scripting,
// graphics resources, the engine's start-up without graphics); then it runs
// one stage frame per book frame, pauses and resumes the page, saves all
// progress and shuts down. The functions below are its C-style face.
#pragma once
#include <cstddef>
#include <string>

#include "xui/Core/XuiTypes.h"

namespace IStage {

class IStageModule;

class IStageContext {
public:
    // Creates the module (not yet initialised).
    IStageContext();
    // Deletes the module; the caller has shut it down.
    ~IStageContext();
    IStageContext(const IStageContext&) = delete;
    IStageContext& operator=(const IStageContext&) = delete;

    // The context lives in the UI runtime's tagged memory; null when the
    // memory is not there.
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block);

    // Skins, the first scene of every layer and the HUD; the code of the last
    // step it ran.
    XUIRESULT Init_ZuziDor_Resource(void* unused);

    IStageModule* m_pModule = nullptr;
    int m_nSpreadForMiniGameReturn = -1;
    int m_nPageForMiniGameReturn = 1;
    // A mini-game started from the HUD only when both are non-zero.
    int m_MiniGameFromHUD[2] = {0, 0};
    // 1 when "Root.BookMode" is "272x480".
    int m_bPortrait = 0;
    int m_nGlossarySpreadId = 0x7FFFFFFF;
    int m_nRewardSpreadId = 0x7FFFFFFF;
    // The page the HUD's indicator was last told about: each stage's HUD
    // hears of its first page.
    bool m_bIndicatorPageSeen = false;
    int m_nIndicatorSpread = -1;
    int m_nIndicatorPage = -1;
};

// The one context, null while there is none.
extern IStageContext* g_pIStageContext;

// The ambient animations' idle range in ms, both 0 until configured.
extern int GAmbientAnimIdleTimeRangeMin;
extern int GAmbientAnimIdleTimeRangeMax;

}  // namespace IStage

// Creates the context and its module, registers the stage's script functions
// and runs the start-up script; 0x80004005 when a context exists or the
// module does not start (then there is no context).
int ISCore_Init_Context(void* unused);
// Loads the tiled-image database and the book's graphics resources (needs the
// GL context). On failure the context is destroyed and 0x80004005 returned.
int ISCore_Init_ZuziDorWithGL();
// Starts the book engine and loads the book image list; touches no graphics.
// Always 0.
int ISCore_Init_ZuziDorWithoutGL(void* unused);
// One stage frame of ms milliseconds, capped at 300. Always 0; without a
// context nothing runs.
int ISCore_RunFrame(int ms);
void ISCore_PauseBook();
void ISCore_ResumeBook();
// Writes all progress to the player's progress file: 0, 3 without saving for
// player 3, 0x80004005 when the file could not be written.
int ISCore_SaveAll();
// Destroys the context and everything it owns. Always 0.
int ISCore_Uninit();

// "Root.StartBook", read until it is found; owned by the stage.
const char* ISCore_GetBookName();
// The book's stage settings ("AmbAnimIdleTimeRange"); 0x80004005 without a
// book name.
int ISCore_LoadGlobalConfigs();
// The player's folder for voice recordings.
std::string ISCore_GetAudioPathByPlatform();
// The full path of the player's "GlobalBook.dat".
std::string ISCore_GetGlobalBookArchivePathWithName();
// The platform's audio file of a phoneme by the last component of name, or
// an empty string.
std::string ISCore_GetSisiAudioPathByName(const std::string& name, const std::string& unused);
// Starts the platform's microphone widget to record the child's voice; false
// when the platform has none.
bool ISCore_LoadMicrophoneWidget();
// The script form of ISCore_IsFileExisted.
bool _ISCore_IsFileExisted(const char* path);
