/*
 * Plays sound files and sequencer cues for a UI sound element through a first-in, first-out queue.
 * A play message becomes a self-contained request, which either waits or leads to the oldest
 * request being started. The end of a sound file arrives as a message to the outer object, the end
 * of a cue through the delegate bound in OnCreate; both set a timer whose tick starts the next
 * request. m_Current and m_CurrentKind must be read together, because the number is a sound handle
 * for one kind and a cue instance id for the other.
 */
#include "IStage/ISSoundSequence.h"

#include <algorithm>
#include <cstring>

#include "GEBase/trace.h"
#include "IStage/ISCore.h"
#include "IStage/ISMessageIds.h"
#include "IStage/ISSndSequencer.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Class/XuiSoundClass.h"
#include "xui/Class/XuiSoundXAudioClass.h"
#include "xui/Core/XuiNameTable.h"
#include "xui/Core/XuiTimer.h"

namespace IStage {

namespace {

// Negative as an int, so OnTimer's test for >= 0 counts an empty queue as not started, like the -1
// of a failed play.
constexpr XUIRESULT kFail = static_cast<XUIRESULT>(0x80004005u);

// Shared by element ids and cue numbers: the first element takes 10000 and 10001, and its first
// cue request gets 10002 if nothing else asked in between.
uint32_t g_NextSequenceId = 10000;

// Copies text into the request; false (nothing copied) when it does not fit.
bool CopyText(ISSoundSequence::ISSoundSeqParam& request, const std::string& text)
{
    // The zero needs a place too: in the 100-byte text, 99 characters fit and 100 are refused.
    if (text.size() >= sizeof(request.text))
        return false;
    memcpy(request.text, text.c_str(), text.size() + 1);
    return true;
}

}  // namespace

uint32_t ISSoundSequence_GenerateSequenceID()
{
    return g_NextSequenceId++;
}

const XUIElementPropDef* ISSoundSequence::_GetPropDef(uint32_t* count)
{
    // Filled on the first call; later calls return the same rows. The "File" setter is attached
    // while that row is still at index 0, since sorting may move it.
    static XUIElementPropDef table[3];
    static bool filled = false;
    if (!filled) {
        table[0] = XuiPropDef<ISSoundSequence>(Xui::XuiSharedPropName("File"), XUI_EPT_STRING,
            &ISSoundSequence::m_File, XuiDefault_EmptyString(), "lineedit string", XUI_ELEMENT_PROPF_FILEPATH);
        table[0].pfnSetProp = &ISSoundSequence_Path;
        table[1] = XuiPropDef<ISSoundSequence>(Xui::XuiSharedPropName("Package"), XUI_EPT_UNSIGNED,
            &ISSoundSequence::m_Package, XuiDefault_UnsignedZero(), "lineedit unsigned");
        table[2] = XuiPropDef<ISSoundSequence>(Xui::XuiSharedPropName("SoundType"), XUI_EPT_INTEGER,
            &ISSoundSequence::m_SoundType, XuiDefault_IntegerMinusOne(), "lineedit interger");
        Xui::XuiSortPropDefs(table, 3);
        filled = true;
    }
    *count = 3;
    return table;
}

// Compares after the slash conversion, so setting "a\b.wav" and then "a/b.wav" does not mark the
// sound dirty again. A null value or one that is not a string is refused and m_File keeps its
// text.
XUIRESULT ISSoundSequence_Path(uint32_t, void* instance, const XUIElementPropVal* value)
{
    if (!value || value->type != XUI_EPT_STRING)
        return XUI_E_PROPERTY_TYPE;
    ISSoundSequence* self = static_cast<ISSoundSequence*>(instance);
    const std::string file = Xui::XuiSoundSlashPath(value->strVal);
    if (file != self->m_File) {
        self->m_File = file;
        XuiSoundSetDirty(XuiGetOuter(self->m_hObj));
    }
    return XUI_S_OK;
}

ISSoundSequence::ISSoundSequence()
{
    m_Current = ISSoundSequence_GenerateSequenceID();
    m_SequenceNumber = ISSoundSequence_GenerateSequenceID();
}

XUIRESULT ISSoundSequence::OnCreate()
{
    m_Delegates.stateDelegate.bind(this, &ISSoundSequence::OnSoundEnd);
    XUIRESULT hr = Xui::XuiSetDefaultProps(this, &_GetPropDef);
    m_SoundType = -1;
    return hr;
}

// Stops the current request without notifications, and every sound of this
// element that played on: their payloads name this element, which is going.
XUIRESULT ISSoundSequence::OnDestroy()
{
    if (m_CurrentKind == kCue && ISSnd_IsSequencePlayingByInstId(m_Current))
        ISSnd_StopSequenceByInstId(m_Current, 0);
    for (int handle : m_Started) {
        if (ISSnd_IsPlaying(handle))
            ISSnd_Stop(handle, 0);
    }
    m_Started.clear();
    m_Queue.clear();
    XuiKillTimer(XuiGetOuter(m_hObj), kNextTimer);
    return XUI_S_OK;
}

void ISSoundSequence::GetBaseParam()
{
    if (const Xui::XuiSound* sound = Xui::XuiSoundFromHandle(m_hObj)) {
        m_Loop = sound->m_Loop;
        m_Finish = sound->m_Finish;
        m_Volume = sound->m_Volume;
    }
}

// Sound handles and cue instance ids are numbers of two different counters:
// the current request is looked up by its own kind only, and a sound only
// when this element started it, so that another element's sound or cue with
// the same number is never taken for it.
bool ISSoundSequence::CurrentPlays() const
{
    if (m_CurrentKind == kCue)
        return ISSnd_IsSequencePlayingByInstId(m_Current) != 0;
    // False for a new element as well: its m_Current holds a counter value, but m_Started is
    // empty, so the first request need not wait.
    return std::find(m_Started.begin(), m_Started.end(), int(m_Current)) != m_Started.end()
           && ISSnd_IsPlaying(int(m_Current));
}

// Queues the request, then starts the oldest one, which need not be the one just added. If B and C
// wait behind A under Finish and D arrives after Finish was cleared, B starts while C and D stay
// queued. A refused request returns 1 and leaves the queue as it was.
XUIRESULT ISSoundSequence::OnSoundPlay(XUIMessage*, int32_t&)
{
    if (m_File.empty()) {
        TRACE_ALWAYS("ISSoundSequence : empty file path !");
        return 1;
    }
    GetBaseParam();

    ISSoundSeqParam request;
    if (m_File[0] == '<' && m_File.find('>') != std::string::npos) {
        // For "<intro>" the '>' is at 6, so five characters from index 1 give "intro"; text after
        // the first '>' is ignored.
        const std::string name = m_File.substr(1, m_File.find('>') - 1);
        if (!CopyText(request, name)) {
            TRACE_ALWAYS("ISSoundSequence : cue name of %zu characters refused: %.40s...", name.size(),
                         name.c_str());
            return 1;
        }
        request.kind = kCue;
        m_SequenceNumber = ISSoundSequence_GenerateSequenceID();
        request.cue.userValue = m_SequenceNumber;
        request.cue.type = m_SoundType;
        request.cue.package = int(m_Package);
        request.cue.flags = 0;
        request.cue.target = nullptr;
        request.cue.notify = 1;
    } else if (m_File[0] == '<') {
        // The request would name nothing playable.
        TRACE_ALWAYS("ISSoundSequence : no '>' ends the cue name of \"%s\" !", m_File.c_str());
        return 1;
    } else {
        const char* basePath = Xui::XuiBubbleBasePath(XuiGetOuter(m_hObj));
        const std::string path = std::string(basePath ? basePath : "") + m_File;
        if (!CopyText(request, path)) {
            TRACE_ALWAYS("ISSoundSequence : sound path of %zu characters refused: %.40s...", path.size(),
                         path.c_str());
            return 1;
        }
        request.kind = kSoundFile;
        request.payload.userValue = -1;
        request.payload.volume = Xui::XuiConvertVolumeTo0to100(m_Volume);
        request.payload.loop = m_Loop;
        request.payload.restore = 0;
        request.payload.target = XuiGetOuter(m_hObj);
        request.soundType = uint32_t(m_SoundType);
    }
    m_Queue.push_back(request);

    if (CurrentPlays() && m_Finish)
        return XUI_S_OK;
    // A cue that plays on no longer moves the queue.
    if (m_CurrentKind == kCue)
        ISSnd_ClearSequenceCallback(m_Current);
    PlayNextSound();
    return XUI_S_OK;
}

int ISSoundSequence::PlayNextSound()
{
    if (m_Queue.empty()) {
        TRACE_ALWAYS("ISSoundSequence: Wait Queue empty!");
        return kFail;
    }
    // Taken off the queue before it plays, so a failed request is not tried again and a stop
    // report sent during the play finds just the requests still waiting.
    ISSoundSeqParam request = m_Queue.front();
    m_Queue.pop_front();
    return PlaySound(request);
}

int ISSoundSequence::PlaySound(const ISSoundSeqParam& request)
{
    // The name pointers are set on this last copy; set when the request was queued, they would
    // still point into the text of an older copy.
    ISSoundSeqParam play = request;
    switch (play.kind) {
    case kSoundFile: {
        play.path = play.text;
        TRACE_ALWAYS("PlaySound: %s", play.path);
        const int handle =
            ISSnd_Play(play.path, static_cast<GESound::eSoundType>(int32_t(play.soundType)), &play.payload);
        m_Current = uint32_t(handle);
        if (handle >= 0) {
            m_CurrentKind = kSoundFile;
            // Handles whose sound has ended are dropped here, so the list does not grow with every
            // play.
            m_Started.erase(std::remove_if(m_Started.begin(), m_Started.end(),
                                           [](int started) { return !ISSnd_IsPlaying(started); }),
                            m_Started.end());
            m_Started.push_back(handle);
        }
        return handle;
    }
    case kCue: {
        play.cue.name = play.text;
        TRACE_ALWAYS("PlaySound: %s", play.cue.name);
        const int result = ISSnd_PlaySequenceEx(&play.cue, &m_Delegates, &m_Current);
        if (result == 0)
            m_CurrentKind = kCue;
        return result;
    }
    default:
        return 0;
    }
}

// The two kinds treat the queue differently. With B waiting, stopping cue A reports its end and B
// starts through the timer, while stopping sound file A reports nothing and B waits for a further
// play message or another sound's stop report. Returns 1 when the current request does not play.
XUIRESULT ISSoundSequence::OnSoundStop(XUIMessage*, int32_t&)
{
    if (!CurrentPlays())
        return 1;
    if (m_CurrentKind == kCue) {
        // Stopped with notifications: the end starts the next request.
        ISSnd_StopSequenceByInstId(m_Current, 1);
    } else {
        // The payload goes first: no state message follows, the queue stands.
        ISSnd_Stop(int(m_Current), 0);
    }
    return XUI_S_OK;
}

void ISSoundSequence::ScheduleNext()
{
    if (m_Queue.empty())
        return;
    m_Pending = 1;
    XuiSetTimer(XuiGetOuter(m_hObj), kNextTimer, ISCore_GetFrameDeltaTime());
}

// Marks the message handled whatever the state, but only state 2 moves the queue. An older sound
// that played on under a newer one counts too, since its payload still names this element.
XUIRESULT ISSoundSequence::OnSoundStateChanged(ISSoundStateChanged* change, int32_t& handled)
{
    handled = 1;
    if (change && change->state == GESound::eSFXCallback_Stopped)
        ScheduleNext();
    return XUI_S_OK;
}

void ISSoundSequence::OnSoundEnd(const ISSequencerStateChanged& change)
{
    if (change.newState == 0)
        ScheduleNext();
}

// Acts as a one-shot: the timer is killed after its first tick whatever PlayNextSound returned, so
// a tick starts at most one request.
XUIRESULT ISSoundSequence::OnTimer(XUIMessageTimer* timer, int32_t&)
{
    if (!timer || timer->nId != kNextTimer)
        return XUI_S_OK;
    if (PlayNextSound() >= 0)
        m_Pending = 0;
    XuiKillTimer(XuiGetOuter(m_hObj), kNextTimer);
    return XUI_S_OK;
}

XUIRESULT ISSoundSequence::OnOtherMessage(XUIMessage* message)
{
    if (message->dwMessage == XM_IS_SOUND_STATE_CHANGED)
        return OnSoundStateChanged(static_cast<ISSoundStateChanged*>(message->pvData), message->bHandled);
    return XUI_S_OK;
}

}  // namespace IStage
