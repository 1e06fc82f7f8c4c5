// The enumerations and small records that the book engine shares with its
// page states, the stage, the activities, the HUD and the progress archives.
#pragma once

namespace Tomora {

// The kind of a page hint: 0 "MNR", 1 "DNR", 2 "BNR", 3 "FND", -1 none.
typedef int IndicatorType;

// The page states of the engine's machine.
enum ESpreadState {
    ESS_Dummy = 1,
    ESS_Intro = 2,
    ESS_ReadStory = 3,
    ESS_Interacting = 4,
    ESS_Outro = 5,
    ESS_Loading = 6,
    ESS_Activity = 7,
    ESS_MiniGame = 8,
};

enum EReadMode : int {
    ERM_ReadToMe = 0,
    ERM_ReadWithMe = 1,
    ERM_ReadOnMyOwn = 2,
};

// Levels 1 to 3 are the book's reading levels; 0 stands for all of them
// where a caller filters by level.
enum ELevelId {
    ELI_Invalid = -1,
    ELI_AllLevel = 0,
    ELI_Level1 = 1,
    ELI_Level2 = 2,
    ELI_Level3 = 3,
};

enum EHUDCommand : int {
    EHCMD_PrevPage = 1,
    EHCMD_NextPage = 2,
    EHCMD_PlayStory = 3,
    EHCMD_Activity = 4,
    EHCMD_StopActivity = 5,
    EHCMD_ReplayActivity = 6,
    EHCMD_SkipActivity = 7,
};

// Value 10 (binary choice) has no registered name and comes only from code.
enum EActivityType {
    EACTS_INVALID = 0,
    EACTS_GENARAL = 1,
    EACTS_NORMALACTIVITY = 2,
    EACTS_SHAKEANDDRAG = 3,
    EACTS_ENDOFBOOK = 4,
    EACTS_MARKSMAN = 5,
    EACTS_CUTTHEROPE = 6,
    EACTS_DRAGANDDROP = 7,
    EACTS_WORDBUILD = 8,
    EACTS_LETTERTRACING = 9,
    EACTS_BINARYCHOICE = 10,
};

// Ids come from data (pages, HUD buttons): every int is a value of the type.
enum EMiniGameID : int {
    MGID_INVALID = -1,
    MGID_ONE = 0,
    MGID_TWO = 1,
    MGID_THREE = 2,
    MGID_MAX = 3,
};

enum EAnswerState {
    EAS_None = 0,
    EAS_Correct = 1,
    EAS_Wrong = 3,
};

// One first answer of an activity run.
struct AnswerPool {
    EAnswerState mState = EAS_None;
    int mId = -1;
};

// The sub-states of the interacting page state.
enum EInteractingSubState {
    EISS_General = 1,
    EISS_Sisi = 2,
    EISS_SlidingSisi = 3,
    EISS_VisualDictionary = 4,
};

// Bits: while one is set, the page's script takes that page turn over.
enum EScriptTagNotify {
    ESTN_Delegate_Next_Page = 1,
    ESTN_Delegate_Prev_Page = 2,
};

// The index of one of a page's four sequence graphs.
enum ESequencePackageType {
    ESPT_Intro = 0,
    ESPT_Story = 1,
    ESPT_TNR = 2,
    ESPT_Outro = 3,
    ESPT_Count = 4,
};

// The player's school grade as the platform profile reports it; 0, 254 and
// 255 choose the starting level specially.
typedef int EUserGrade;

// The enter value of the loading and mini-game page states.
struct LoadingStateParam {
    int spreadIndex = -1;
    int pageIndex = -1;
};

// The choices offered where the reading path branches, handed to the branch
// pop-up; the texts point into reading-path node information the engine
// keeps.
struct BranchParams {
    enum { kMaxBranches = 5 };
    struct Destination {
        int spreadIndex = -1;
        int pageIndex = -1;
    };
    const char* thumbnails[kMaxBranches] = {nullptr, nullptr, nullptr, nullptr, nullptr};
    const char* texts[kMaxBranches] = {nullptr, nullptr, nullptr, nullptr, nullptr};
    // Played when the choice is offered.
    const char* introSequence = nullptr;
    const char* tipSequences[kMaxBranches] = {nullptr, nullptr, nullptr, nullptr, nullptr};
    Destination destinations[kMaxBranches];
    int branchCount = 0;
};

// Told about the stages of the engine's full-screen fade.
class FadeEffectCallback {
public:
    enum EFadeStage {
        EFS_Begin = 0,
        EFS_Full = 1,
        EFS_Finished = 2,
    };
    virtual ~FadeEffectCallback() = default;
    virtual void notify(EFadeStage stage) = 0;
};

} // namespace Tomora
