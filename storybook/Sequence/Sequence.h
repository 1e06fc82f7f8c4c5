// A node graph: the nodes it owns, the queue of nodes that run or have an
// impulse pending, and the header events it can be played by. It is built
// from XML, started, ticked once per frame and stopped by its owner.
#pragma once
#include "Sequence/SequenceObject.h"

#include <deque>
#include <map>
#include <string>
#include <vector>

class TiXmlElement;

class Sequence : public rflx::RttiBind<Sequence, SequenceOp> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(Sequence)
    static const rflx::PropDef* _getPropDefs(unsigned* count);

    // No node id.
    static constexpr int INVALID_OBJ_ID = -1;

    // One queue entry: a node reached through an input (or continuing, or an
    // event with the outputs to fire).
    class SeqOpWrapper : public rflx::Rflxable {
    public:
        SEQ_RECORD_CLASS()

        SequenceOp* mOp = nullptr;
        int InputIndex = INVALID_STUB_INDEX;
        std::vector<int> OutputIndices;
    };

    // Connector descriptions while one event element is read, by node id.
    class SeqOutputLinkTo : public rflx::Rflxable {
    public:
        SEQ_RECORD_CLASS()

        int LinkedSeqOpId = INVALID_OBJ_ID;
        int Index = INVALID_STUB_INDEX;
    };

    class SeqOutputStubTo : public rflx::Rflxable {
    public:
        SEQ_RECORD_CLASS()

        std::string Name;
        int LocalIndex = INVALID_STUB_INDEX;
        std::vector<SeqOutputLinkTo> Links;
    };

    class SeqInputStubTo : public rflx::Rflxable {
    public:
        SEQ_RECORD_CLASS()

        std::string Name;
        int LocalIndex = INVALID_STUB_INDEX;
    };

    class SeqVarStubTo : public rflx::Rflxable {
    public:
        SEQ_RECORD_CLASS()

        int LocalIndex = INVALID_STUB_INDEX;
        int LinkedVarId = INVALID_OBJ_ID;
        std::string Name;
    };

    // Does not destroy the nodes: the owner calls UnpackgeEvents first.
    ~Sequence() override;

    // Registers every event node.
    void BeginPlay();
    // One tick: runs the queued nodes and queues the targets of what fired.
    void TickSequence(float elapsedMs);
    // Deactivates what is queued and unregisters the events, last to first.
    void EndPlay();
    bool IsRunning() const { return !mOpQueue.empty(); }
    // Fires the header event of that name; false for null or an unknown name.
    bool PlaySequence(const char* name);
    void QueueSequenceOp(SequenceOp* op, int inputIndex, const std::vector<int>* outputIndices);
    void Reset() override;
    // Destroys every node; each slot of the list stays, empty.
    void UnpackgeEvents();
    // Appends the nodes of every event element at or after root.
    void PackageEvents(TiXmlElement* root);

    std::vector<SequenceObject*> mSeqObjectList;
    std::deque<SeqOpWrapper> mOpQueue;
    std::map<std::string, SequenceEvent*> mHeaderMap;

private:
    struct EventLoad;

    void PackageEvent(TiXmlElement* event);
    void ReflectProperties(TiXmlElement* node, SequenceObject* object);
    void LoadConnectors(TiXmlElement* node, SequenceObject* object, EventLoad& load);
    void ValidateConnectors(EventLoad& load);
    void CleanOrphanNode(EventLoad& load);
};
