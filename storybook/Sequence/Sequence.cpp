#include "Sequence/Sequence.h"

#include <algorithm>

namespace {

rflx::ErrorCode refuseRecord(rflx::RflxObject**) { return rflx::ec_unsupported; }
rflx::ErrorCode refuseRecord(rflx::RflxObject*) { return rflx::ec_unsupported; }

// One announced impulse of a tick.
struct Impulse {
    SequenceOp* source;
    SequenceOp* target;
    int input;
};

} // namespace

#define SEQ_RECORD_REFUSALS(T)                                                                          \
    rflx::ErrorCode Sequence::T::_createInstance(rflx::RflxObject** out) { return refuseRecord(out); } \
    rflx::ErrorCode Sequence::T::_destroyInstance(rflx::RflxObject* object) { return refuseRecord(object); }

SEQ_RECORD_REFUSALS(SeqOpWrapper)
SEQ_RECORD_REFUSALS(SeqOutputLinkTo)
SEQ_RECORD_REFUSALS(SeqOutputStubTo)
SEQ_RECORD_REFUSALS(SeqInputStubTo)
SEQ_RECORD_REFUSALS(SeqVarStubTo)

const rflx::PropDef* Sequence::_getPropDefs(unsigned* count)
{
    static rflx::PropDef defs[1];
    static const bool built = [] {
        defs[0] = RFLX_PROP(Sequence, mSeqObjectList, 0, "mSeqObjectList", nullptr);
        return true;
    }();
    (void)built;
    if (count)
        *count = 1;
    return defs;
}

const rflx::PropDef* Sequence::SeqOpWrapper::_getPropDefs(unsigned* count)
{
    static rflx::PropDef defs[2];
    static const bool built = [] {
        defs[0] = RFLX_PROP(SeqOpWrapper, InputIndex, 0, "InputIndex", nullptr);
        defs[1] = RFLX_PROP(SeqOpWrapper, OutputIndices, 1, "OutputIndices", nullptr);
        return true;
    }();
    (void)built;
    if (count)
        *count = 2;
    return defs;
}

const rflx::PropDef* Sequence::SeqOutputLinkTo::_getPropDefs(unsigned* count)
{
    static rflx::PropDef defs[2];
    static const bool built = [] {
        defs[0] = RFLX_PROP(SeqOutputLinkTo, LinkedSeqOpId, 0, "LinkedSeqOpId", nullptr);
        defs[1] = RFLX_PROP(SeqOutputLinkTo, Index, 1, "Index", nullptr);
        return true;
    }();
    (void)built;
    if (count)
        *count = 2;
    return defs;
}

const rflx::PropDef* Sequence::SeqOutputStubTo::_getPropDefs(unsigned* count)
{
    static rflx::PropDef defs[3];
    static const bool built = [] {
        defs[0] = RFLX_PROP(SeqOutputStubTo, Name, 0, "Name", nullptr);
        defs[1] = RFLX_PROP(SeqOutputStubTo, LocalIndex, 1, "LocalIndex", nullptr);
        defs[2] = RFLX_PROP(SeqOutputStubTo, Links, 2, "Links", nullptr);
        return true;
    }();
    (void)built;
    if (count)
        *count = 3;
    return defs;
}

const rflx::PropDef* Sequence::SeqInputStubTo::_getPropDefs(unsigned* count)
{
    static rflx::PropDef defs[2];
    static const bool built = [] {
        defs[0] = RFLX_PROP(SeqInputStubTo, Name, 0, "Name", nullptr);
        defs[1] = RFLX_PROP(SeqInputStubTo, LocalIndex, 1, "LocalIndex", nullptr);
        return true;
    }();
    (void)built;
    if (count)
        *count = 2;
    return defs;
}

const rflx::PropDef* Sequence::SeqVarStubTo::_getPropDefs(unsigned* count)
{
    static rflx::PropDef defs[3];
    static const bool built = [] {
        defs[0] = RFLX_PROP(SeqVarStubTo, LocalIndex, 0, "LocalIndex", nullptr);
        defs[1] = RFLX_PROP(SeqVarStubTo, LinkedVarId, 1, "LinkedVarId", nullptr);
        defs[2] = RFLX_PROP(SeqVarStubTo, Name, 2, "Name", nullptr);
        return true;
    }();
    (void)built;
    if (count)
        *count = 3;
    return defs;
}

Sequence::~Sequence() = default;

void Sequence::BeginPlay()
{
    for (SequenceObject* object : mSeqObjectList) {
        SequenceEvent* event = dynamic_cast<SequenceEvent*>(object);
        if (!event)
            continue;
        event->RegisterEvent();
        event->mOpFlags |= OpRegistered;
    }
}

void Sequence::TickSequence(float elapsedMs)
{
    std::vector<SequenceOp*> continuing;
    std::vector<SequenceOp*> finished;
    std::vector<Impulse> impulses;

    // Nodes may queue further entries (an event fired from inside a node);
    // those run in this same loop.
    while (!mOpQueue.empty()) {
        SeqOpWrapper entry = std::move(mOpQueue.front());
        mOpQueue.pop_front();
        SequenceOp* op = entry.mOp;
        if (!op)
            continue;

        if (dynamic_cast<SequenceEvent*>(op)) {
            for (int index : entry.OutputIndices)
                if (index >= 0 && static_cast<size_t>(index) < op->mOutputStubs.size())
                    op->mOutputStubs[index].bImpulsed = true;
        }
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
                op->DeActivated();
                op->PopulateLinkedVariableValues();
                op->mOpFlags |= OpFinishedThisTick;
                finished.push_back(op);
            }
            for (const SeqOutputStub& stub : op->mOutputStubs) {
                if (!stub.bImpulsed)
                    continue;
                for (const SeqOutputLink& link : stub.Links) {
                    if (!link.mLinkedOp)
                        continue;
                    bool known = std::any_of(impulses.begin(), impulses.end(), [&](const Impulse& impulse) {
                        return impulse.target == link.mLinkedOp && impulse.input == link.Index;
                    });
                    if (!known)
                        impulses.push_back({op, link.mLinkedOp, link.Index});
                }
            }
        }
        op->ResetAllStubs();
    }

    for (const Impulse& impulse : impulses) {
        impulse.target->NotifyImpulseReceived(impulse.source, impulse.input);
        QueueSequenceOp(impulse.target, impulse.input, nullptr);
    }
    for (SequenceOp* op : continuing)
        QueueSequenceOp(op, INVALID_STUB_INDEX, nullptr);
    for (SequenceOp* op : finished)
        op->mOpFlags &= OpRegistered;
}

void Sequence::EndPlay()
{
    while (!mOpQueue.empty()) {
        SequenceOp* op = mOpQueue.front().mOp;
        mOpQueue.pop_front();
        if (op)
            op->DeActivated();
    }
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
    found->second->OnReceive();
    return true;
}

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
