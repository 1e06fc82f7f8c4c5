// Combined actions: a numbered action that runs only once both its sound-cue
// sequence has stopped and its UI transition has ended (and its delay has run
// out). While a slot's sequence plays, the game manager's any-input counter is
// raised, so device input arrives only as any-input messages. The book HUD's
// own instance is the global actionInfo; activity popups and states derive
// their own counts from the template.
#pragma once

namespace HUDDetail {
// Raises the any-input counter and plays the UI sequence with the slot id as
// its user value; a sequence that fails to start is reported as stopped at
// once through the sequencer's bound stop-event delegate. The play result.
int PlayCombinedSequence(const char* name, unsigned long id, int playType);
// Lowers the any-input counter when it is above 0.
void LowerAnyInput();
// Traces a slot id that is not below the action's slot count.
void TraceBadSlot(unsigned id, unsigned count);
}  // namespace HUDDetail

template <unsigned C>
class ICombinedAction {
public:
    virtual ~ICombinedAction() = default;

    // Runs the slot's action when done(id) holds (the derived class's part).
    virtual void tryAction(unsigned id) = 0;
    virtual int playSequence(const char* name, unsigned long id, int playType)
    {
        return HUDDetail::PlayCombinedSequence(name, id, playType);
    }

    void seqStop(unsigned id)
    {
        if (!validSlot(id))
            return;
        m_bSeqStopped[id] = true;
        tryAction(id);
    }

    void transEnd(unsigned id)
    {
        if (!validSlot(id))
            return;
        m_bTransEnded[id] = true;
        tryAction(id);
    }

    bool done(unsigned id) const
    {
        if (!validSlot(id))
            return false;
        return m_bSeqStopped[id] && m_bTransEnded[id] && m_fDelay[id] == 0.0f;
    }

    // The host's timer step: every slot with both flags set and a delay
    // above 0 counts down; one that crosses 0 runs its action.
    void countDown(float seconds)
    {
        for (unsigned id = 0; id < C; ++id) {
            if (m_fDelay[id] <= 0.0f || !m_bSeqStopped[id] || !m_bTransEnded[id])
                continue;
            m_fDelay[id] -= seconds;
            if (m_fDelay[id] < 0.0f) {
                m_fDelay[id] = 0.0f;
                tryAction(id);
            }
        }
    }

    // Clears one slot (flags and delay); the any-input counter is untouched.
    void clearSlot(unsigned id)
    {
        if (!validSlot(id))
            return;
        m_bSeqStopped[id] = false;
        m_bTransEnded[id] = false;
        m_fDelay[id] = 0.0f;
    }

    void clearAll()
    {
        for (unsigned id = 0; id < C; ++id)
            clearSlot(id);
    }

    bool m_bSeqStopped[C] = {};
    bool m_bTransEnded[C] = {};
    float m_fDelay[C] = {};

protected:
    // The slot index also indexes the flag arrays: an id out of range is a
    // caller's fault, and it is refused in every build.
    static bool validSlot(unsigned id)
    {
        if (id < C)
            return true;
        HUDDetail::TraceBadSlot(id, C);
        return false;
    }

    // Lowers the counter and clears the slot: the end of every action.
    void finishAction(unsigned id)
    {
        HUDDetail::LowerAnyInput();
        clearSlot(id);
    }
};

// The book HUD's twelve slots: 1-3 reading levels, 4-6 read modes, 7 the
// recording start, 8 the activity command, 9 the activity replay, 10 the
// tutorial instructions (no action); 0 and 11 unused.
class HUDActionInfo : public ICombinedAction<12> {
public:
    void tryAction(unsigned id) override;
};

extern HUDActionInfo actionInfo;
