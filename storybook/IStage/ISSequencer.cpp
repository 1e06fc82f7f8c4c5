#include "IStage/ISSequencer.h"

#include "GEBase/MemoryPool.h"
#include "GEBase/trace.h"
#include "GESound/GESoundAPI.h"
#include "IStage/ISMessageIds.h"
#include "xui/Core/XuiAlloc.h"
#include "xui/Core/XuiMessage.h"

#include <cctype>
#include <cstring>
#include <new>

namespace IStage {

ISSequencer* GSequencer[ISSequencer::kSlotCount] = {};

ISSequencer::MapNameToCue* ISSequencer::s_NameToSoundCue[ISSequencer::kPackageCount] = {};
// Node instances of every slot come from here, so that a play allocates nothing.
FXMemoryPool_Simple ISSequencer::s_CuePool(sizeof(ISSequencer::SeqNodeInstance), ISSequencer::kNodePoolSize);
unsigned ISSequencer::InstIdGen = 1;

namespace {

// The sound system's volume for a cue file's percentage; values outside 0 to
// 100 (the files are edited by hand) are brought inside, since the float to
// unsigned conversion of a negative or huge value is undefined.
unsigned NodeVolume(int percent)
{
    if (percent < 0)
        percent = 0;
    else if (percent > 100)
        percent = 100;
    return GESound::sndConvertToLocalVolumeRange(percent);
}

}  // namespace

void ISSequencer::SoundCueInstance::Reset()
{
    SeqNodeInstance* node = first;
    bool heldNodes = node != nullptr;
    cueName = nullptr;
    sequenceName = nullptr;
    first = nullptr;
    current = nullptr;
    while (node) {
        SeqNodeInstance* next = node->next;
        s_CuePool.Free(node);
        node = next;
    }
    // Last, so that a delegate that plays again finds the instance empty.
    if (heldNodes && !stopDelegate.empty())
        stopDelegate(userValue);
}

ISSequencer::ISSequencer()
    : m_state(eSS_Stopped), m_elapsed(0), m_handle(GESound::INVALID_SFXINST_ID), m_target(nullptr), m_notify(0),
      m_requestedType(eST_Auto), m_playType(-1), m_package(0), m_flags(0), m_instanceId(0), m_managed(1)
{
}

ISSequencer::~ISSequencer()
{
    // Without notification: nothing should reach a slot that is going away.
    if (m_handle != GESound::INVALID_SFXINST_ID)
        GESound::sndStopSound(m_handle, false);
    tISUpdater<ISSequencer>::Unregister(this);
    if (m_flags & kFlagExclusive)
        GESound::sndMute(false);
    m_cue.Reset();
}

ISSequencer* ISSequencer::Create()
{
    void* memory = XuiAllocTaggedFunc(sizeof(ISSequencer), __FILE__, __func__, __LINE__);
    return memory ? new (memory) ISSequencer() : nullptr;
}

void ISSequencer::Destroy(ISSequencer* slot)
{
    if (!slot)
        return;
    slot->~ISSequencer();
    XuiFree(slot);
}

ISSequencer::MapNameToCue* ISSequencer::Package(int index)
{
    if (index < 0 || index >= kPackageCount)
        return nullptr;
    return s_NameToSoundCue[index];
}

unsigned ISSequencer::Play(const char* name, int notify, eSeqType type, int package, unsigned userValue,
                           unsigned long flags, _XUIOBJ* target, const ISSndSeqNotifyDelegates* delegates)
{
    const MapNameToCue* cues = Package(package);
    const SoundCue* cue = cues && name ? cues->FindCue(name) : nullptr;
    if (!cue) {
        TRACE_ALWAYS("Can't find SoundCue %s.\n", name ? name : "(null)");
        return 0;
    }
    if (cue->nodes.empty()) {
        TRACE_ALWAYS("Empty SoundCue %s.\n", name);
        return 0;
    }

    m_cue.Reset();
    m_cue.cueName = cue->name.c_str();
    m_cue.sequenceName = cue->sequenceName.c_str();
    SeqNodeInstance* last = nullptr;
    for (const SeqNode* node : cue->nodes) {
        void* block = s_CuePool.Malloc();
        if (!block) {
            TRACE_ALWAYS("Not enough memory pool unit here.\n");
            break;
        }
        SeqNodeInstance* instance = new (block) SeqNodeInstance{node, 0, nullptr, &m_cue};
        if (last)
            last->next = instance;
        else
            m_cue.first = instance;
        last = instance;
    }
    m_cue.current = m_cue.first;
    m_cue.userValue = userValue;
    if (!m_cue.first) {
        m_cue.Reset();
        TRACE_ALWAYS("Empty SoundCueInstance here. Not enough memory pool unit?\n");
        return 0;
    }

    m_flags |= flags;
    m_requestedType = type;
    m_playType = type;
    m_package = package;
    m_notify = notify;
    m_target = target;
    if (delegates) {
        m_stateDelegate = delegates->stateDelegate;
        m_eventDelegate = delegates->eventDelegate;
    } else {
        ClearCallbacks();
    }

    ChangeState(eSS_Playing, 0);
    tISUpdater<ISSequencer>::Register(this);
    // Leading signals, zero waits and the first sound take effect now.
    Update(0);

    unsigned id = InstIdGen++;
    if (id == 0)
        id = InstIdGen++;   // 0 means "none"
    m_instanceId = id;
    return id;
}

int ISSequencer::Stop(int notify)
{
    m_notify = notify;
    if (m_state == eSS_Stopped)
        return 0;
    ChangeState(eSS_Stopped, 1);
    if (m_handle != GESound::INVALID_SFXINST_ID)
        GESound::sndStopSound(m_handle, true);
    SendSequenceEvent(m_target, 1, 0, nullptr, nullptr);
    Reset();
    return 1;
}

int ISSequencer::Pause(int notify) { return setPaused(true, notify); }

int ISSequencer::Resume(int notify) { return setPaused(false, notify); }

int ISSequencer::setPaused(bool pause, int notify)
{
    m_notify = notify;
    if (m_state != (pause ? eSS_Playing : eSS_Paused))
        return 0;
    ChangeState(pause ? eSS_Paused : eSS_Playing, 0);
    if (m_handle != GESound::INVALID_SFXINST_ID)
        GESound::sndPause(m_handle, pause, true);
    SendSequenceEvent(m_target, pause ? 2 : 3, 0, nullptr, nullptr);
    return 1;
}

void ISSequencer::advance()
{
    if (m_cue.current)
        m_cue.current = m_cue.current->next;
}

int ISSequencer::Update(const int& step)
{
    if (!m_cue.current) {
        Reset();
        ChangeState(eSS_Stopped, 0);
        return 0;
    }
    if (m_state == eSS_Paused)
        return 1;
    m_elapsed += step;

    // Events sent below may stop this slot from a delegate; the loop then
    // finds no current node.
    while (SeqNodeInstance* current = m_cue.current) {
        const SeqNode* node = current->node;
        switch (node->type) {
        case eNT_Sound:
            if (current->progress == 0)
                TryToPlayNodeInDevice(m_cue.current);
            return 1;
        case eNT_Wait:
            current->progress += step;
            if (current->progress < node->value)
                return 1;
            advance();
            break;
        case eNT_Highlight:
            if (current->progress == 0) {
                TryToPlayNodeInDevice(m_cue.current);
                if (m_state != eSS_Stopped)
                    SendSequenceEvent(m_target, 8, 0, node->highlight.c_str(), node->subId.c_str());
            }
            return 1;
        case eNT_Signal:
            advance();
            SendSequenceEvent(m_target, 8, static_cast<unsigned long>(node->value), nullptr, nullptr);
            break;
        default:
            // Empty nodes, and types only a damaged cache can hold.
            advance();
            break;
        }
    }
    return 1;
}

void ISSequencer::Reset()
{
    unsigned long flags = m_flags;
    m_handle = GESound::INVALID_SFXINST_ID;
    m_managed = 1;
    m_elapsed = 0;
    m_instanceId = 0;
    m_flags = 0;
    if (flags & kFlagExclusive)
        GESound::sndMute(false);
    // Last: the stop delegate may start another cue.
    m_cue.Reset();
}

void ISSequencer::ChangeState(ESeqState state, int value)
{
    if (state == m_state)
        return;
    ESeqState old = m_state;
    m_state = state;
    if (!m_notify)
        return;
    ISSequencerStateChanged change = {m_cue.userValue, old, state, value};
    if (m_target)
        XuiSendMessageData(m_target, XM_IS_SEQUENCER_STATE_CHANGED, &change, sizeof change);
    if (!m_stateDelegate.empty())
        m_stateDelegate(change);
}

void ISSequencer::SendSequenceEvent(_XUIOBJ* target, unsigned long event, unsigned long value, const char* highlight,
                                    const char* subId)
{
    if (!m_notify)
        return;
    ISSequencerEvent record = {static_cast<uint32_t>(event), static_cast<int>(value), highlight, subId};
    if (target)
        XuiSendMessageData(target, XM_IS_SEQUENCER_EVENT, &record, sizeof record);
    if (!m_eventDelegate.empty())
        m_eventDelegate(record);
}

int ISSequencer::CheckSoundType(const char* fileName)
{
    const char* dot = fileName ? strrchr(fileName, '.') : nullptr;
    if (!dot)
        return eST_Normal;
    std::string extension(dot);
    for (char& c : extension)
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return extension == ".OGG" ? eST_Speech : eST_Normal;
}

void ISSequencer::TryToPlayNodeInDevice(SeqNodeInstance*& current)
{
    const SeqNode* node = current->node;
    const MapNameToCue* package = Package(m_package);
    int type = m_requestedType >= eST_Normal && m_requestedType <= eST_Ambient ? m_requestedType
                                                                               : CheckSoundType(node->file.c_str());
    m_playType = type;

    GESound::PlayParams params;
    params.playType = (m_flags & kFlagLoop) ? GESound::eSoundPlayType_Loop : GESound::eSoundPlayType_Once;
    params.volume = static_cast<int>(NodeVolume(node->value));
    params.priority = 128;
    params.pan = 0;
    params.loopCount = 0;
    params.soundType = type;
    params.startSilent = false;
    params.sync = false;

    const bool exclusive = (m_flags & kFlagExclusive) != 0;
    if (type == eST_Speech && exclusive && GESound::sndIsPlayingSpeech()) {
        Stop(1);
        return;
    }

    std::string path = (package ? package->audioFolder : std::string()) + node->file.c_str();
    if (exclusive) {
        GESound::sndStopSpeech(true);
        GESound::sndStopNormalSounds();
        GESound::sndMute(false);
    }
    SeqNodeInstance* const playing = current;
    GESound::SFXInstID handle = GESound::sndPlayByFileName(path.c_str(), &params, this, 0, 0, 0, 0, -1, nullptr);
    // While an exclusive sequence plays, every other sound start is refused.
    // The flags are read again: a delegate called from the start notice may
    // have stopped this sequence, and with it the mute.
    if (m_flags & kFlagExclusive)
        GESound::sndMute(true);

    if (current != playing) {
        // Stopped from within the start notice: the new sound belongs to no
        // cue any more.
        if (handle != GESound::INVALID_SFXINST_ID)
            GESound::sndStopSound(handle, false);
        return;
    }
    current->progress = 1;
    m_handle = handle;
    if (handle == GESound::INVALID_SFXINST_ID) {
        TRACE_ALWAYS("Play sound failed %s.\n", node->file.c_str());
        GESound::sndDump();
        advance();
    }
}

void ISSequencer::Notify(const GESound::GESoundFXInstance* instance, GESound::eSFXCallbackMsgType message,
                         GESound::GESoundFXNotifyInfo* info)
{
    // A sound of an earlier node (its handle already given up) has nothing
    // more to say to this slot. The start notice comes before the handle is kept.
    if (message != GESound::eSFXCallback_Started && instance && instance->handle != m_handle)
        return;
    switch (message) {
    case GESound::eSFXCallback_Started:
        if (m_cue.current && m_cue.current->node->type == eNT_Highlight) {
            const SeqNode* node = m_cue.current->node;
            SendSequenceEvent(m_target, 0, 0, node->highlight.c_str(), node->subId.c_str());
        }
        break;
    case GESound::eSFXCallback_Stopped:
        if (m_state != eSS_Playing)
            break;
        m_handle = GESound::INVALID_SFXINST_ID;
        SendSequenceEvent(m_target, 1, 0, nullptr, nullptr);
        // A stop request ends the whole cue (at the next update); a sound that
        // ended by itself moves on to the next node.
        if (info && info->requested)
            m_cue.Reset();
        else
            advance();
        break;
    case GESound::eSFXCallback_Paused:
        if (m_state == eSS_Playing) {
            ChangeState(eSS_Paused, 0);
            SendSequenceEvent(m_target, 2, 0, nullptr, nullptr);
        }
        break;
    case GESound::eSFXCallback_Resumed:
        if (m_state == eSS_Paused) {
            ChangeState(eSS_Playing, 0);
            SendSequenceEvent(m_target, 3, 0, nullptr, nullptr);
        }
        break;
    }
}

void ISSequencer::ClearCallbacks()
{
    m_stateDelegate.clear();
    m_eventDelegate.clear();
}

}  // namespace IStage
