// The stage's sound-cue functions: start-up and shutdown of the sequencer,
// loading and unloading cue packages, playing cues on the ten slots, asking
// after them, stopping them and the per-frame run. Results are 0 on success
// and 0x80004005 on failure unless a function says otherwise.
#pragma once
#include "IStage/ISSequencer.h"

// Creates the slots and the six package records, loads the packages (1, 0,
// 2, 3, 4, 5) and installs the sprite-animation sound hooks on package 2.
int ISSnd_InitSequencer();
// Deletes the slots and the packages and releases the interned names nothing
// else holds.
int ISSnd_DestroySequencer();

// 0 when the package is loaded already, else the result of loading it from
// the current book's configuration (1 when its cue file does not parse).
int ISSnd_LoadSequencerPackage(int index);
// Silently stops the slots that play from the package, then unloads it.
int ISSnd_UnloadSequencerPackage(int index);

// Plays a cue of a package on the first free slot. flags: 0x1 exclusive (other
// sounds stop and are refused while it plays), 0x2 every node sound loops,
// 0x4 stays managed when the caller takes the instance id. type: 0 to 3 a
// sound type, -1 by file extension. On failure the instance id is 0.
int ISSnd_PlaySequence(const char* name, unsigned userValue, int type, int package, unsigned long flags,
                       _XUIOBJ* target, int notify, ISSndSeqNotifyDelegates* delegates, unsigned* outInstanceId);
// A UI cue: package 1, type by extension, no target, no notifications.
int ISSnd_PlaySequenceUI(const char* name, unsigned userValue, unsigned long flags);
int ISSnd_PlaySequenceEx(const ISSndSeqPlayParam* param, ISSndSeqNotifyDelegates* delegates,
                         unsigned* outInstanceId);

// 1 when a slot plays or is paused with that user value (0xFFFFFFFF: any).
int ISSnd_IsSequencePlaying(unsigned userValue);
// 1 when the first slot with that instance id plays or is paused.
int ISSnd_IsSequencePlayingByInstId(unsigned id);
int ISSnd_StopSequenceByInstId(unsigned id, int notify);
// Stops every running slot whose user value and package both match.
int ISSnd_StopSequence(int notify, unsigned userValue, int package);
// Stop, without notifications, the running managed slots (of any type, of
// type music, of type speech).
int ISSnd_StopAllSequencer();
int ISSnd_StopAllMusicSequencer();
int ISSnd_StopAllSpeechSequencer();
int ISSnd_SetSequenceManagedByInstId(unsigned id, int managed);
// Empties the state and event delegates of the slot with that instance id.
int ISSnd_ClearSequenceCallback(unsigned id);

// The stop delegate of every slot (missing slots are created first).
int ISSnd_BindSequenceStopEvent(const fastdelegate::FastDelegate1<unsigned int, long>& d);
int ISSnd_ClearSequenceStopEvent();
// Copies slot 0's stop delegate (empty when there is no slot).
int ISSnd_GetSequenceStopEvent(fastdelegate::FastDelegate1<unsigned int, long>& out);

// The per-frame run, with the frame step in milliseconds.
int ISSnd_RunSequencer(int step);
