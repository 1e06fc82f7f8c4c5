/*
 * Runs a node graph tick by tick through one queue. BeginPlay lets the event nodes connect; a
 * fired event queues itself, and TickSequence activates, updates and finishes the queued nodes and
 * collects the outputs they fired. The nodes behind those outputs are queued only after the loop,
 * so control moves one link per tick. EndPlay drains the queue and disconnects the events;
 * UnpackgeEvents destroys the nodes, which the queue and the header map point to without owning.
 */
#include "Sequence/Sequence.h"

#include <algorithm>

namespace {

// One announced impulse of a tick.
struct Impulse {
    SequenceOp* source;
    SequenceOp* target;
    // Identifies the impulse together with target; source is not compared.
    int input;
};

} // namespace

// The queue, the header map and the node pointer of a queue entry stay out of the tables.
SEQ_PROP_TABLE(Sequence,
               RFLX_PROP(Sequence, mSeqObjectList, 0, "mSeqObjectList", nullptr))

SEQ_PROP_TABLE(Sequence::SeqOpWrapper,
               RFLX_PROP(SeqOpWrapper, InputIndex, 0, "InputIndex", nullptr),
               RFLX_PROP(SeqOpWrapper, OutputIndices, 1, "OutputIndices", nullptr))

SEQ_PROP_TABLE(Sequence::SeqOutputLinkTo,
               RFLX_PROP(SeqOutputLinkTo, LinkedSeqOpId, 0, "LinkedSeqOpId", nullptr),
               RFLX_PROP(SeqOutputLinkTo, Index, 1, "Index", nullptr))

SEQ_PROP_TABLE(Sequence::SeqOutputStubTo,
               RFLX_PROP(SeqOutputStubTo, Name, 0, "Name", nullptr),
               RFLX_PROP(SeqOutputStubTo, LocalIndex, 1, "LocalIndex", nullptr),
               RFLX_PROP(SeqOutputStubTo, Links, 2, "Links", nullptr))

SEQ_PROP_TABLE(Sequence::SeqInputStubTo,
               RFLX_PROP(SeqInputStubTo, Name, 0, "Name", nullptr),
               RFLX_PROP(SeqInputStubTo, LocalIndex, 1, "LocalIndex", nullptr))

SEQ_PROP_TABLE(Sequence::SeqVarStubTo,
               RFLX_PROP(SeqVarStubTo, LocalIndex, 0, "LocalIndex", nullptr),
               RFLX_PROP(SeqVarStubTo, LinkedVarId, 1, "LinkedVarId", nullptr),
               RFLX_PROP(SeqVarStubTo, Name, 2, "Name", nullptr))

Sequence::~Sequence() = default;

void Sequence::BeginPlay()
{
    for (SequenceObject* object : mSeqObjectList) {
        SequenceEvent* event = dynamic_cast<SequenceEvent*>(object);
        if (!event)
            continue;
        event->RegisterEvent();
        // Set even if the event found nothing to listen to; EndPlay unregisters only events with
        // this bit.
        event->mOpFlags |= OpRegistered;
    }
}

namespace {

// The tick's lists keep their storage from tick to tick (no allocation a
// frame); a tick run from inside a node finds them taken and makes its own.
struct TickLists {
    std::vector<SequenceOp*> continuing;
    std::vector<SequenceOp*> finished;
    std::vector<Impulse> impulses;
};
TickLists gSpareTickLists;

} // namespace

void Sequence::TickSequence(float elapsedMs)
{
    if (mOpQueue.empty())
        return;
    TickLists lists = std::move(gSpareTickLists);
    std::vector<SequenceOp*>& continuing = lists.continuing;
    std::vector<SequenceOp*>& finished = lists.finished;
    std::vector<Impulse>& impulses = lists.impulses;
    // The lists come back still filled with the last tick's pointers; clearing keeps their
    // storage.
    continuing.clear();
    finished.clear();
    impulses.clear();

    // Nodes may queue further entries (an event fired from inside a node);
    // those run in this same loop.
    while (!mOpQueue.empty()) {
        SeqOpWrapper entry = std::move(mOpQueue.front());
        mOpQueue.pop_front();
        SequenceOp* op = entry.mOp;
        if (!op)
            continue;

        // Only event entries carry outputs. They are marked before the update, so the link loop
        // below treats them like outputs a node fired itself.
        if (op->AsEvent()) {
            for (int index : entry.OutputIndices)
                if (index >= 0 && static_cast<size_t>(index) < op->mOutputStubs.size())
                    op->mOutputStubs[index].bImpulsed = true;
        }
        // Runs for each entry, so a node that stays active sees fresh variable values every tick,
        // not just at activation.
        op->PublishLinkedVariableValues();

        // A node finishes at most once per tick: a later entry for it was
        // already announced through NotifyImpulseReceived and is dropped.
        bool dropped = false;
        if (!(op->mOpFlags & OpActive)) {
            if (op->mOpFlags & OpFinishedThisTick) {
                dropped = true;
            } else {
                op->mOpFlags |= OpActive;
                op->Activated();
            }
        }
        if (!dropped) {
            if (op->UpdateOp(elapsedMs))
                op->mOpFlags &= ~uint32_t(OpActive);
            if (op->mOpFlags & OpActive) {
                continuing.push_back(op);
            } else {
                // DeActivated comes first, so results it still changes reach the linked variables.
                op->DeActivated();
                op->PopulateLinkedVariableValues();
                op->mOpFlags |= OpFinishedThisTick;
                finished.push_back(op);
            }
            // Outputs count whether or not the node finished: a running node can fire and carry
            // on.
            for (const SeqOutputStub& stub : op->mOutputStubs) {
                if (!stub.bImpulsed)
                    continue;
                for (const SeqOutputLink& link : stub.Links) {
                    if (!link.mLinkedOp)
                        continue;
                    // Two nodes firing into input 0 of the same target give one impulse, with the
                    // first as source; inputs 0 and 1 of one target give two.
                    bool known = std::any_of(impulses.begin(), impulses.end(), [&](const Impulse& impulse) {
                        return impulse.target == link.mLinkedOp && impulse.input == link.Index;
                    });
                    if (!known)
                        impulses.push_back({op, link.mLinkedOp, link.Index});
                }
            }
        }
        // Must follow the link loop, which reads these flags; left set, they would fire again with
        // the node's next entry.
        op->ResetAllStubs();
    }

    // Queued here and not in the loop, or a cycle would break: with A linked to B and B back to A,
    // the second A would meet its own OpFinishedThisTick and be dropped. This way A runs in tick
    // 1, B in tick 2 and A again in tick 3.
    for (const Impulse& impulse : impulses) {
        impulse.target->NotifyImpulseReceived(impulse.source, impulse.input);
        QueueSequenceOp(impulse.target, impulse.input, nullptr);
    }
    for (SequenceOp* op : continuing)
        QueueSequenceOp(op, INVALID_STUB_INDEX, nullptr);
    // Clears all but the registration: a registered event ends the loop with 4 + 2 = 6 and is left
    // with 4, ready to be activated again.
    for (SequenceOp* op : finished)
        op->mOpFlags &= OpRegistered;
    gSpareTickLists = std::move(lists);
}

// Queued nodes get DeActivated but do not write their results to variables. A target still waiting
// for its first activation gets the call too, so DeActivated must not rely on Activated having
// run.
void Sequence::EndPlay()
{
    while (!mOpQueue.empty()) {
        SequenceOp* op = mOpQueue.front().mOp;
        mOpQueue.pop_front();
        if (op)
            op->DeActivated();
    }
    // Counts down without wrapping: size 3 visits 2, 1, 0 and size 0 none. Empty slots fail both
    // casts and are skipped.
    for (size_t i = mSeqObjectList.size(); i-- > 0;) {
        SequenceObject* object = mSeqObjectList[i];
        SequenceEvent* event = dynamic_cast<SequenceEvent*>(object);
        if (event && (event->mOpFlags & OpRegistered))
            event->UnRegisterEvent();
        if (SequenceOp* op = dynamic_cast<SequenceOp*>(object))
            op->mOpFlags = 0;
    }
}

bool Sequence::PlaySequence(const char* name)
{
    if (!name)
        return false;
    auto found = mHeaderMap.find(name);
    if (found == mHeaderMap.end())
        return false;
    // Only queues the event; its outputs are followed in the next TickSequence.
    found->second->OnReceive();
    return true;
}

// Copies the outputs, so the caller may clear its own list at once, as OnReceive does. Duplicates
// are not filtered.
void Sequence::QueueSequenceOp(SequenceOp* op, int inputIndex, const std::vector<int>* outputIndices)
{
    SeqOpWrapper entry;
    entry.mOp = op;
    entry.InputIndex = inputIndex;
    if (outputIndices)
        entry.OutputIndices = *outputIndices;
    mOpQueue.push_back(std::move(entry));
}

void Sequence::Reset()
{
    for (SequenceObject* object : mSeqObjectList)
        if (object)
            object->Reset();
}

// Deactivates nothing, so a playing graph needs EndPlay first. Nodes go in list order: a node's
// links may already point at destroyed nodes when its turn comes.
void Sequence::UnpackgeEvents()
{
    // Queue entries and header names would point at destroyed nodes.
    mOpQueue.clear();
    mHeaderMap.clear();
    for (SequenceObject*& object : mSeqObjectList) {
        if (object)
            rflx::destroyObject(object);
        object = nullptr;
    }
}

RFLX_AUTO_REGISTER(Sequence, Sequence, SequenceOp, "Sequence", "SequenceOp")
RFLX_AUTO_REGISTER(Sequence_SeqOpWrapper, Sequence::SeqOpWrapper, rflx::Rflxable, "Sequence_SeqOpWrapper",
                   "Rflxable")
RFLX_AUTO_REGISTER(Sequence_SeqOutputLinkTo, Sequence::SeqOutputLinkTo, rflx::Rflxable,
                   "Sequence_SeqOutputLinkTo", "Rflxable")
RFLX_AUTO_REGISTER(Sequence_SeqOutputStubTo, Sequence::SeqOutputStubTo, rflx::Rflxable,
                   "Sequence_SeqOutputStubTo", "Rflxable")
RFLX_AUTO_REGISTER(Sequence_SeqInputStubTo, Sequence::SeqInputStubTo, rflx::Rflxable, "Sequence_SeqInputStubTo",
                   "Rflxable")
RFLX_AUTO_REGISTER(Sequence_SeqVarStubTo, Sequence::SeqVarStubTo, rflx::Rflxable, "Sequence_SeqVarStubTo",
                   "Rflxable")
