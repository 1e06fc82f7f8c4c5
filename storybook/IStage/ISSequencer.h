// The sound-cue sequencer: cues (named lists of sounds, waits and signals)
// grouped in six packages read from cue files or their caches, and ten
// playback slots that walk a cue's nodes frame by frame and report their
// progress to a target object and to delegates. The ISSnd_ functions over it
// are in ISSndSequencer.h.
#pragma once
#include "GEBase/FastDelegate.h"
#include "GEBase/SharedStr.h"
#include "GESound/GESoundSystem.h"
#include "IStage/ISUpdater.h"

#include <string>
#include <unordered_map>
#include <vector>

struct _XUIOBJ;
class TiXmlElement;
class FXMemoryPool_Simple;

// What a sequence reports to its target (as XM_IS_SEQUENCER_STATE_CHANGED)
// and to its state delegate.
struct ISSequencerStateChanged {
    unsigned userValue;
    int oldState;
    int newState;
    int value;   // 1 when a stop request made the change
};

// What a sequence reports to its target (as XM_IS_SEQUENCER_EVENT) and to its
// event delegate. Events: 0 a highlighted sound started; 1 a node sound ended
// or the sequence was stopped; 2 paused; 3 resumed; 8 a signal (value: its
// number) or a highlighted sound node was reached (value 0).
struct ISSequencerEvent {
    uint32_t event;
    int value;
    const char* highlight;
    const char* subId;
};

typedef fastdelegate::FastDelegate1<const ISSequencerStateChanged&> ISSeqStateDelegate;
typedef fastdelegate::FastDelegate1<const ISSequencerEvent&> ISSeqEventDelegate;
typedef fastdelegate::FastDelegate1<unsigned int, long> ISSeqStopDelegate;

struct ISSndSeqNotifyDelegates {
    ISSeqStateDelegate stateDelegate;
    ISSeqEventDelegate eventDelegate;
};

struct ISSndSeqPlayParam {
    const char* name;
    unsigned userValue;
    int type;
    int package;
    unsigned flags;
    _XUIOBJ* target;
    int notify;
};

namespace IStage {

class ISSequencer : public GESound::GESoundFXListener, public ISUpdateAble<ISSequencer, int> {
public:
    typedef shared_string<char, 254, 107> CueName;
    typedef shared_string<char, 255, 107> FileName;

    enum { kPackageCount = 6, kSlotCount = 10, kNodePoolSize = 160 };
    // The longest wait a cue file may ask for, in milliseconds.
    enum { kMaxWaitMs = 5000 };

    enum ESeqState : int { eSS_Stopped = 0, eSS_Playing = 1, eSS_Paused = 2 };
    // -1 (or any value outside 0 to 3) picks the type by file extension.
    enum eSeqType : int { eST_Auto = -1, eST_Normal = 0, eST_Music = 1, eST_Speech = 2, eST_Ambient = 3 };
    enum : unsigned long { kFlagExclusive = 0x1, kFlagLoop = 0x2, kFlagKeepManaged = 0x4 };
    enum ENodeType : uint32_t { eNT_Empty = 0, eNT_Sound = 1, eNT_Wait = 2, eNT_Highlight = 3, eNT_Signal = 4 };

    struct SeqNode {
        uint32_t type = eNT_Empty;
        int value = 0;   // volume %, wait ms or signal number
        FileName file;
        std::string highlight;
        std::string subId;
    };

    struct SoundCue {
        CueName name;
        CueName sequenceName;
        int id = 0;
        std::vector<SeqNode*> nodes;   // owned

        ~SoundCue();
    };

    // Cue names compared by content, so that a name is looked up without
    // interning it; the key is the cue's own interned text.
    struct NameHash {
        size_t operator()(const char* name) const { return CueName::hashText(name); }
    };
    struct NameEqual {
        bool operator()(const char* a, const char* b) const;
    };

    // One package: its cues by name and their names by id.
    struct MapNameToCue {
        MapNameToCue();
        ~MapNameToCue();
        MapNameToCue(const MapNameToCue&) = delete;
        MapNameToCue& operator=(const MapNameToCue&) = delete;

        // Reads the "cub" cache beside cuesPath; true when it was read whole.
        bool LoadFromBin(const std::string& cuesPath);
        // Deletes every cue and empties both maps.
        void ClearCues();
        // Inserts a cue read from a cue file and gives it the next id; a
        // second cue of the same name is traced and deleted.
        void AddCue(SoundCue* cue, int& nextId);

        const SoundCue* FindCue(const char* name) const;
        // The name of the cue with that id, or null.
        const char* FindName(int id) const;

        int version;
        int packageIndex;   // -1 while not loaded
        unsigned modifyTime;
        unsigned changeTime;
        std::string cuesFilePath;
        std::string audioFolder;   // ends in its own separator
        std::unordered_map<const char*, SoundCue*, NameHash, NameEqual> nameToCue;
        std::unordered_map<int, CueName> idToName;
    };

    struct SoundCueInstance;
    struct SeqNodeInstance {
        const SeqNode* node;
        int progress;   // ms waited, or 1 once a sound started
        SeqNodeInstance* next;
        SoundCueInstance* owner;
    };

    struct SoundCueInstance {
        const char* cueName = nullptr;
        const char* sequenceName = nullptr;
        SeqNodeInstance* first = nullptr;
        SeqNodeInstance* current = nullptr;   // null when the cue is done
        unsigned userValue = 0;
        ISSeqStopDelegate stopDelegate;

        // Gives the nodes back to the pool and clears the names; a cue that
        // held nodes then calls the stop delegate with the user value.
        void Reset();
    };

    ISSequencer();
    ~ISSequencer() override;
    ISSequencer(const ISSequencer&) = delete;
    ISSequencer& operator=(const ISSequencer&) = delete;

    // A slot in UI memory, or null.
    static ISSequencer* Create();
    static void Destroy(ISSequencer* slot);

    // The new instance id, or 0 when nothing plays.
    unsigned Play(const char* name, int notify, eSeqType type, int package, unsigned userValue, unsigned long flags,
                  _XUIOBJ* target, const ISSndSeqNotifyDelegates* delegates);
    // 1 when the state changed, else 0.
    int Stop(int notify);
    int Pause(int notify);
    int Resume(int notify);
    // 0 when the cue is done and the slot leaves the updater, else 1.
    int Update(const int& step);
    void Reset();
    void ChangeState(ESeqState state, int value);
    void SendSequenceEvent(_XUIOBJ* target, unsigned long event, unsigned long value, const char* highlight,
                           const char* subId);
    void TryToPlayNodeInDevice(SeqNodeInstance*& current);
    static int CheckSoundType(const char* fileName);
    int GetPlayType() const { return m_playType; }

    void Notify(const GESound::GESoundFXInstance* instance, GESound::eSFXCallbackMsgType message,
                GESound::GESoundFXNotifyInfo* info) override;

    ESeqState GetState() const { return m_state; }
    unsigned GetInstanceId() const { return m_instanceId; }
    GESound::SFXInstID GetSoundHandle() const { return m_handle; }
    unsigned GetUserValue() const { return m_cue.userValue; }
    // The name of the cue the slot plays; null once it is done.
    const char* GetCueName() const { return m_cue.cueName; }
    int GetPackage() const { return m_package; }
    bool IsManaged() const { return m_managed != 0; }
    void SetManaged(bool managed) { m_managed = managed ? 1 : 0; }
    void ClearCallbacks();
    void SetStopDelegate(const ISSeqStopDelegate& d) { m_cue.stopDelegate = d; }
    const ISSeqStopDelegate& GetStopDelegate() const { return m_cue.stopDelegate; }

    // Package loading (the cue files and their caches).
    static int Load(const std::string& audioFolder, const std::string& cuesPath, int index, MapNameToCue& package);
    static void Load1(TiXmlElement* root, const std::string& cuesPath, int index, MapNameToCue& package);
    static void Load2(TiXmlElement* root, const std::string& cuesPath, int index, MapNameToCue& package);
    static void LoadSisiData(TiXmlElement* root, const std::string& cuesPath, int index, MapNameToCue& package);
    static void Unload(MapNameToCue& package);

    // The package record of an index, or null (out of range or not created).
    static MapNameToCue* Package(int index);

    static MapNameToCue* s_NameToSoundCue[kPackageCount];
    static FXMemoryPool_Simple s_CuePool;
    static unsigned InstIdGen;

private:
    void advance();
    int setPaused(bool pause, int notify);

    ESeqState m_state;
    int m_elapsed;
    GESound::SFXInstID m_handle;
    _XUIOBJ* m_target;
    int m_notify;
    int m_requestedType;
    int m_playType;
    int m_package;
    unsigned long m_flags;
    unsigned m_instanceId;
    int m_managed;
    ISSeqStateDelegate m_stateDelegate;
    ISSeqEventDelegate m_eventDelegate;
    SoundCueInstance m_cue;
};

// The ten playback slots; null until created.
extern ISSequencer* GSequencer[ISSequencer::kSlotCount];

}  // namespace IStage
