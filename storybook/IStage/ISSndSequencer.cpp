/*
 * Plays named sound cues on a fixed set of sequencer slots and manages the packages that hold the
 * cues. A play request takes a stopped slot that has left the active list and hands back an
 * instance id, by which later calls find the slot again. Slots and package records are shared
 * global state: start-up creates both before loading, and the per-frame run must keep going for
 * ended slots to become free. Sprite animations reach the same slots through a table of hooks.
 */
#include "IStage/ISSndSequencer.h"

#include "GEBase/trace.h"
#include "GERender/SFXFeatures.h"
#include "Tomora/QzEngine.h"
#include "ZuziDor/ZuziDorConfig.h"

#include <string>

using IStage::GSequencer;
using IStage::ISSequencer;

namespace {

const int kFail = static_cast<int>(0x80004005u);
const int kSpritePackage = 2;
const int kUIPackage = 1;
// Package 1 (the UI cues) is loaded first.
const int kLoadOrder[ISSequencer::kPackageCount] = {1, 0, 2, 3, 4, 5};

template <class Action>
void ForEachSlot(Action action)
{
    for (ISSequencer* slot : GSequencer) {
        if (slot)
            action(*slot);
    }
}

// A stopped slot can match as well, so a caller that wants a running sequence has to check the
// state itself.
ISSequencer* SlotByInstId(unsigned id)
{
    for (ISSequencer* slot : GSequencer) {
        if (slot && slot->GetInstanceId() == id)
            return slot;
    }
    return nullptr;
}

// Existing slots are kept along with their delegates, which lets both start-up and
// ISSnd_BindSequenceStopEvent call this in either order.
void CreateMissingSlots()
{
    for (ISSequencer*& slot : GSequencer) {
        if (!slot)
            slot = ISSequencer::Create();
    }
}

// Silently stops the slots that play from a package, whose cues are about
// to be deleted.
void StopPackageSlots(int index)
{
    ForEachSlot([index](ISSequencer& slot) {
        if (slot.GetState() != ISSequencer::eSS_Stopped && slot.GetPackage() == index)
            slot.Stop(0);
    });
}

void StopManaged(int playType)
{
    // A negative play type matches every type. Slots marked as unmanaged are passed over, because
    // whoever took their instance id is to stop them.
    ForEachSlot([playType](ISSequencer& slot) {
        if (slot.GetState() != ISSequencer::eSS_Stopped && slot.IsManaged() &&
            (playType < 0 || slot.GetPlayType() == playType))
            slot.Stop(0);
    });
}

// Sprite animations play their key-frame sounds as cues of package 2, by id.
int _GET_SFXID(const char* name)
{
    // A null name, a missing package and an unknown cue all give -1.
    const ISSequencer::MapNameToCue* package = ISSequencer::Package(kSpritePackage);
    const ISSequencer::SoundCue* cue = name && package ? package->FindCue(name) : nullptr;
    return cue ? cue->id : -1;
}

int _STOP_SOUND(int instanceId)
{
    ISSnd_StopSequenceByInstId(static_cast<unsigned>(instanceId), 1);
    return 1;
}

bool _IS_CURRENT_SOUND_FINISHED(int instanceId)
{
    // An id that no slot carries counts as finished, since the lookup reports it as not playing.
    return ISSnd_IsSequencePlayingByInstId(static_cast<unsigned>(instanceId)) == 0;
}

int _Play_SOUND(int id)
{
    const ISSequencer::MapNameToCue* package = ISSequencer::Package(kSpritePackage);
    const char* name = package ? package->FindName(id) : nullptr;
    if (!name)
        return 0;
    unsigned instanceId = 0;
    // Taking the instance id would normally make the slot unmanaged; the flag prevents that, so
    // the stop-all functions still reach sprite sounds. A result of 0 means that nothing plays, as
    // 0 is not used as the id of a successful play.
    if (ISSnd_PlaySequence(name, 0, -1, kSpritePackage, ISSequencer::kFlagKeepManaged, nullptr, 0, nullptr,
                           &instanceId) != 0)
        return 0;
    return static_cast<int>(instanceId);
}

const anim2d::SFXFeatures kSpriteHooks = {_GET_SFXID, _STOP_SOUND, _IS_CURRENT_SOUND_FINISHED, _Play_SOUND};

}  // namespace

int ISSnd_InitSequencer()
{
    // Slots and records come before the loading loop, because the loader looks through the slots
    // and fails when it finds no record. The results of the single loads are dropped, so one bad
    // package does not keep the others from loading.
    CreateMissingSlots();
    for (ISSequencer::MapNameToCue*& package : ISSequencer::s_NameToSoundCue) {
        if (!package)
            package = new ISSequencer::MapNameToCue();
    }
    for (int index : kLoadOrder)
        ISSnd_LoadSequencerPackage(index);
    anim2d::SFXFeatures::Set(&kSpriteHooks);
    return 0;
}

int ISSnd_DestroySequencer()
{
    // Slots go first, so that none is left holding cues when the packages are deleted below.
    for (ISSequencer*& slot : GSequencer) {
        ISSequencer::Destroy(slot);
        slot = nullptr;
    }
    for (ISSequencer::MapNameToCue*& package : ISSequencer::s_NameToSoundCue) {
        if (!package)
            continue;
        ISSequencer::Unload(*package);
        package->ClearCues();
        delete package;
        package = nullptr;
    }
    // The purge comes last: names still held by the packages could not be released before those
    // were deleted.
    ISSequencer::CueName::purge();
    ISSequencer::FileName::purge();
    return 0;
}

int ISSnd_LoadSequencerPackage(int index)
{
    ISSequencer::MapNameToCue* package = ISSequencer::Package(index);
    if (!package) {
        TRACE_ALWAYS("ISSnd_LoadSequencerPackage: no package %d", index);
        return kFail;
    }
    // An index of -1 marks a record that has not been loaded; anything else makes a repeated call
    // return without touching the cues or the slots playing them.
    if (package->packageIndex != -1)
        return 0;
    const std::string book = Tomora::QzEngine::instance().getBookName();
    // For index 2 the two settings read are "SequencePkg.Pkg_2.AudioFilePath" and
    // "SequencePkg.Pkg_2.CuesFileFullPath", both looked up for the current book.
    const std::string key = "SequencePkg.Pkg_" + std::to_string(index);
    std::string audioFolder, cuesPath;
    ZuziDorConfig::GetBookParam(audioFolder, key + ".AudioFilePath", book);
    ZuziDorConfig::GetBookParam(cuesPath, key + ".CuesFileFullPath", book);
    // A package the book does not configure stays empty; only a configured
    // file that is missing is worth a report.
    if (cuesPath.empty())
        return 0;
    // A cache read with an index of -1 leaves cues behind that a slot may be
    // playing; the reload deletes them.
    StopPackageSlots(index);
    return ISSequencer::Load(audioFolder, cuesPath, index, *package);
}

int ISSnd_UnloadSequencerPackage(int index)
{
    ISSequencer::MapNameToCue* package = ISSequencer::Package(index);
    // Stopping has to precede the unloading, which takes away the cues the slots play from. The
    // record itself stays in place for a later load.
    StopPackageSlots(index);
    if (package)
        ISSequencer::Unload(*package);
    return 0;
}

int ISSnd_PlaySequence(const char* name, unsigned userValue, int type, int package, unsigned long flags,
                       _XUIOBJ* target, int notify, ISSndSeqNotifyDelegates* delegates, unsigned* outInstanceId)
{
    // No running slot is ever taken over: when none is free the request fails, and the caller gets
    // an instance id of 0.
    ISSequencer* free = nullptr;
    for (ISSequencer* slot : GSequencer) {
        // A slot whose cue ended stays in the active list until the next run.
        if (slot && slot->GetState() == ISSequencer::eSS_Stopped &&
            !IStage::tISUpdater<ISSequencer>::IsActive(slot)) {
            free = slot;
            break;
        }
    }
    if (!free) {
        if (outInstanceId)
            *outInstanceId = 0;
        TRACE_ALWAYS("ISSnd_PlaySequence: no vaild sequencer!");
        return kFail;
    }
    unsigned id = free->Play(name, notify, static_cast<ISSequencer::eSeqType>(type), package, userValue, flags,
                             target, delegates);
    if (id == 0) {
        TRACE_ALWAYS("ISSnd_PlaySequence: Play sequence %s failed!", name ? name : "(null)");
        if (outInstanceId)
            *outInstanceId = 0;
        return kFail;
    }
    // Without an out pointer the caller has no id to stop the sequence by, so the managed mark is
    // left as it is.
    if (outInstanceId) {
        *outInstanceId = id;
        // The caller keeps the id and with it the duty to stop the sequence.
        if (!(flags & ISSequencer::kFlagKeepManaged))
            free->SetManaged(false);
    }
    return 0;
}

int ISSnd_PlaySequenceUI(const char* name, unsigned userValue, unsigned long flags)
{
    return ISSnd_PlaySequence(name, userValue, -1, kUIPackage, flags, nullptr, 0, nullptr, nullptr);
}

int ISSnd_PlaySequenceEx(const ISSndSeqPlayParam* param, ISSndSeqNotifyDelegates* delegates,
                         unsigned* outInstanceId)
{
    if (!param) {
        if (outInstanceId)
            *outInstanceId = 0;
        TRACE_ALWAYS("ISSnd_PlaySequenceEx: no parameters");
        return kFail;
    }
    return ISSnd_PlaySequence(param->name, param->userValue, param->type, param->package, param->flags,
                              param->target, param->notify, delegates, outInstanceId);
}

int ISSnd_IsSequencePlaying(unsigned userValue)
{
    // Paused slots count too, as the test is for anything but stopped.
    for (ISSequencer* slot : GSequencer) {
        if (slot && slot->GetState() != ISSequencer::eSS_Stopped &&
            (userValue == 0xFFFFFFFFu || slot->GetUserValue() == userValue))
            return 1;
    }
    return 0;
}

int ISSnd_IsSequencePlayingByInstId(unsigned id)
{
    ISSequencer* slot = SlotByInstId(id);
    return slot && slot->GetState() != ISSequencer::eSS_Stopped ? 1 : 0;
}

int ISSnd_StopSequenceByInstId(unsigned id, int notify)
{
    // An unknown id is ignored and still returns 0, unlike ISSnd_ClearSequenceCallback, which
    // reports a failure.
    if (ISSequencer* slot = SlotByInstId(id))
        slot->Stop(notify);
    return 0;
}

int ISSnd_StopSequence(int notify, unsigned userValue, int package)
{
    ForEachSlot([=](ISSequencer& slot) {
        if (slot.GetState() != ISSequencer::eSS_Stopped && slot.GetUserValue() == userValue &&
            slot.GetPackage() == package)
            slot.Stop(notify);
    });
    return 0;
}

int ISSnd_StopAllSequencer()
{
    StopManaged(-1);
    return 0;
}

int ISSnd_StopAllMusicSequencer()
{
    StopManaged(ISSequencer::eST_Music);
    return 0;
}

int ISSnd_StopAllSpeechSequencer()
{
    StopManaged(ISSequencer::eST_Speech);
    return 0;
}

int ISSnd_SetSequenceManagedByInstId(unsigned id, int managed)
{
    if (ISSequencer* slot = SlotByInstId(id))
        slot->SetManaged(managed != 0);
    return 0;
}

int ISSnd_ClearSequenceCallback(unsigned id)
{
    ISSequencer* slot = SlotByInstId(id);
    if (!slot)
        return kFail;
    slot->ClearCallbacks();
    return 0;
}

int ISSnd_BindSequenceStopEvent(const fastdelegate::FastDelegate1<unsigned int, long>& d)
{
    // Creating the slots here lets a caller bind before ISSnd_InitSequencer, which fills only the
    // empty places and so keeps these slots.
    CreateMissingSlots();
    ForEachSlot([&d](ISSequencer& slot) { slot.SetStopDelegate(d); });
    return 0;
}

int ISSnd_ClearSequenceStopEvent()
{
    ForEachSlot([](ISSequencer& slot) { slot.SetStopDelegate(ISSeqStopDelegate()); });
    return 0;
}

int ISSnd_GetSequenceStopEvent(fastdelegate::FastDelegate1<unsigned int, long>& out)
{
    // Slot 0 can answer for the rest because binding and clearing here treat all slots alike.
    if (GSequencer[0])
        out = GSequencer[0]->GetStopDelegate();
    else
        out.clear();
    return 0;
}

int ISSnd_RunSequencer(int step)
{
    IStage::tISUpdater<ISSequencer>::Run(step);
    return 0;
}
