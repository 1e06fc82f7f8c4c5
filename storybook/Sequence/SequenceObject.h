// The node model of page graphs: the root node class, the executable node with
// its input, output and variable connectors, the link record, and the action,
// condition and event roles every concrete node class derives from.
#pragma once
#include "GEBase/RflxBind.h"

#include <sigc++/trackable.h>

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

class Sequence;
class SequenceOp;
class SequenceEvent;
class SequenceVariable;

// No connector: an unresolved link, a continuation or an event entry.
constexpr int INVALID_STUB_INDEX = -1;

// The static members of a record class: plain values held inside nodes and
// graphs, which reflection describes but never creates or frees by name.
#define SEQ_RECORD_CLASS()                                                                 \
    RFLX_CLASS_HANDLE()                                                                    \
    static const rflx::PropDef* _getPropDefs(unsigned* count);                             \
    static rflx::ErrorCode _createInstance(rflx::RflxObject**) { return rflx::ec_unsupported; } \
    static rflx::ErrorCode _destroyInstance(rflx::RflxObject*) { return rflx::ec_unsupported; }

// Owner::_getPropDefs over the given RFLX_PROP entries, built on first use.
#define SEQ_PROP_TABLE(Owner, ...)                                                         \
    const rflx::PropDef* Owner::_getPropDefs(unsigned* count)                              \
    {                                                                                      \
        static const rflx::PropDef defs[] = {__VA_ARGS__};                                 \
        if (count)                                                                         \
            *count = sizeof(defs) / sizeof(defs[0]);                                       \
        return defs;                                                                       \
    }

class SeqInputStub : public rflx::Rflxable {
public:
    SEQ_RECORD_CLASS()

    std::string Name;
    bool bImpulsed = false;
    SequenceOp* mOwnerOp = nullptr;
};

class SeqOutputLink : public rflx::Rflxable {
public:
    SEQ_RECORD_CLASS()

    SequenceOp* mLinkedOp = nullptr;
    int Index = INVALID_STUB_INDEX;   // input position on the target
};

class SeqOutputStub : public rflx::Rflxable {
public:
    SEQ_RECORD_CLASS()

    std::string Name;
    bool bImpulsed = false;   // fired during the current tick
    std::vector<SeqOutputLink> Links;
    SequenceOp* mOwnerOp = nullptr;
};

class SeqVarStub : public rflx::Rflxable {
public:
    SEQ_RECORD_CLASS()

    std::string Name;
    SequenceVariable* mLinkedVariable = nullptr;
};

class SequenceObject : public rflx::RttiBind<SequenceObject, rflx::RflxObject> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(SequenceObject)
    static const rflx::PropDef* _getPropDefs(unsigned* count);

    virtual ~SequenceObject();
    virtual void UpdateObject();
    // Back to the initial run state.
    virtual void Reset();

    std::string Name;
    Sequence* mOwnerSequence = nullptr;   // set when the loader accepts the node
};

class SequenceOp : public rflx::RttiBind<SequenceOp, SequenceObject> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(SequenceOp)
    static const rflx::PropDef* _getPropDefs(unsigned* count);

    // Bits of mOpFlags; only the graph runtime changes them.
    enum : uint32_t {
        OpActive = 1,
        OpFinishedThisTick = 2,
        OpRegistered = 4,
    };

    // Called with the tick's elapsed milliseconds while active; true when done.
    virtual bool UpdateOp(float elapsedMs);
    virtual void Activated();
    virtual void DeActivated();
    // Reads the linked variables into the node; before every activation.
    virtual void PublishLinkedVariableValues();
    // Writes the node's results into its linked variables; once per finish.
    virtual void PopulateLinkedVariableValues();
    // At the end of the tick in which source fired into input inputIndex.
    virtual void NotifyImpulseReceived(SequenceOp* source, int inputIndex);
    // The node as an event, or null: a graph's tick asks this of every queued
    // node, where a cast across the event's two bases would cost far more.
    virtual SequenceEvent* AsEvent() { return nullptr; }

    // False, with nothing changed, for an index past the outputs.
    bool ImpulseOutputStub(unsigned index, bool impulsed);
    void ResetAllStubs();
    // Appends, depth first, every node reachable through the output links and
    // then the linked variables; what the list holds already is not followed.
    void GetLinkedObjects(std::vector<SequenceObject*>& list);
    // The same, with listed holding exactly what list holds; both grow.
    void GetLinkedObjects(std::vector<SequenceObject*>& list, std::unordered_set<const SequenceObject*>& listed);

    std::vector<SeqInputStub> mInputStubs;
    std::vector<SeqOutputStub> mOutputStubs;
    std::vector<SeqVarStub> mVarStubs;
    uint32_t mOpFlags = 0;
};

class SequenceAction : public rflx::RttiBind<SequenceAction, SequenceOp> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(SequenceAction)
};

// A role only: it cannot be created by name.
class SequenceCondition : public rflx::RttiBind<SequenceCondition, SequenceOp> {
public:
    RFLX_CLASS_HANDLE()
};

// A graph entry point: it connects itself to what it listens to while its
// graph plays, and queues itself in its graph when that fires.
class SequenceEvent : public rflx::RttiBind<SequenceEvent, SequenceOp>, public sigc::trackable {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(SequenceEvent)

    bool UpdateOp(float elapsedMs) override;
    void Activated() override;
    void DeActivated() override;
    SequenceEvent* AsEvent() override { return this; }
    virtual void RegisterEvent();
    // Ends every connection made for the event.
    virtual void UnRegisterEvent();

    // Queues the event with the pending outputs (output 0 when none are pending).
    void OnReceive();

    std::vector<int> mPendingOutputs;
};
