/*
 * Gives the node classes their default behavior, which concrete nodes override, and the connector
 * handling they share. A node fires by marking an output; the graph's tick reads the marks,
 * follows the links and resets them. Events enter the graph through OnReceive, which hands their
 * pending outputs to the owning graph's queue. GetLinkedObjects walks the same links to collect
 * what a node can reach.
 */
#include "Sequence/SequenceObject.h"

#include "Sequence/Sequence.h"
#include "Sequence/SequenceVariable.h"


// The pointers between nodes, connectors and graph are not reflected, nor are the run flags.
SEQ_PROP_TABLE(SeqInputStub,
               RFLX_PROP(SeqInputStub, Name, 0, "Name", nullptr),
               RFLX_PROP(SeqInputStub, bImpulsed, 1, "bImpulsed", nullptr))

SEQ_PROP_TABLE(SeqOutputLink,
               RFLX_PROP(SeqOutputLink, Index, 0, "Index", nullptr))

SEQ_PROP_TABLE(SeqOutputStub,
               RFLX_PROP(SeqOutputStub, Name, 0, "Name", nullptr),
               RFLX_PROP(SeqOutputStub, bImpulsed, 1, "bImpulsed", nullptr),
               RFLX_PROP(SeqOutputStub, Links, 2, "Links", nullptr))

SEQ_PROP_TABLE(SeqVarStub,
               RFLX_PROP(SeqVarStub, Name, 0, "Name", nullptr))

SEQ_PROP_TABLE(SequenceObject,
               RFLX_PROP(SequenceObject, Name, 0, "Name", nullptr))

SequenceObject::~SequenceObject() = default;

void SequenceObject::UpdateObject() {}

void SequenceObject::Reset() {}

SEQ_PROP_TABLE(SequenceOp,
               RFLX_PROP(SequenceOp, mInputStubs, 0, "mInputStubs", nullptr),
               RFLX_PROP(SequenceOp, mOutputStubs, 1, "mOutputStubs", nullptr),
               RFLX_PROP(SequenceOp, mVarStubs, 2, "mVarStubs", nullptr))

bool SequenceOp::UpdateOp(float) { return true; }

void SequenceOp::Activated() {}

void SequenceOp::DeActivated() {}

void SequenceOp::PublishLinkedVariableValues() {}

// Skipped for a node that EndPlay stops before it finishes.
void SequenceOp::PopulateLinkedVariableValues() {}

// Activated and UpdateOp are not told the input, so a node that tells its inputs apart has to note
// inputIndex here.
void SequenceOp::NotifyImpulseReceived(SequenceOp*, int) {}

// Only sets the mark; the linked nodes are queued by the tick that handles this node's entry.
bool SequenceOp::ImpulseOutputStub(unsigned index, bool impulsed)
{
    if (index >= mOutputStubs.size())
        return false;
    mOutputStubs[index].bImpulsed = impulsed;
    return true;
}

void SequenceOp::ResetAllStubs()
{
    for (SeqInputStub& stub : mInputStubs)
        stub.bImpulsed = false;
    for (SeqOutputStub& stub : mOutputStubs)
        stub.bImpulsed = false;
}

void SequenceOp::GetLinkedObjects(std::vector<SequenceObject*>& list)
{
    std::unordered_set<const SequenceObject*> listed(list.begin(), list.end());
    GetLinkedObjects(list, listed);
}

// The start is not listed beforehand, so it is appended only if a link leads back to it. If it
// links to A and then B, and A links to C and holds variable v, the list grows by A, C, v, B.
void SequenceOp::GetLinkedObjects(std::vector<SequenceObject*>& list, std::unordered_set<const SequenceObject*>& listed)
{
    // A chain of links is as long as the file makes it: the walk keeps its
    // own stack rather than recursing, one frame per node entered, with the
    // next link to look at. A node's variables follow once all its links are
    // done, as a recursive walk would append them.
    struct Frame {
        SequenceOp* op;
        size_t stub;
        size_t link;
    };
    std::vector<Frame> stack{{this, 0, 0}};
    while (!stack.empty()) {
        Frame& frame = stack.back();
        SequenceOp* next = nullptr;
        while (!next && frame.stub < frame.op->mOutputStubs.size()) {
            const std::vector<SeqOutputLink>& links = frame.op->mOutputStubs[frame.stub].Links;
            if (frame.link >= links.size()) {
                ++frame.stub;
                frame.link = 0;
                continue;
            }
            // The position moves on before the target is entered, so this frame resumes at the
            // following link. A target already listed is not entered again, which ends cycles.
            SequenceOp* target = links[frame.link++].mLinkedOp;
            if (target && listed.insert(target).second)
                next = target;
        }
        if (next) {
            list.push_back(next);
            // May move the stack's storage and leave frame dangling, hence the continue that
            // fetches it anew.
            stack.push_back({next, 0, 0});
            continue;
        }
        for (const SeqVarStub& stub : frame.op->mVarStubs) {
            SequenceObject* variable = stub.mLinkedVariable;
            if (variable && listed.insert(variable).second)
                list.push_back(variable);
        }
        stack.pop_back();
    }
}

// An event is done in the pass that takes it from the queue.
bool SequenceEvent::UpdateOp(float) { return true; }

void SequenceEvent::Activated() {}

void SequenceEvent::DeActivated() {}

void SequenceEvent::RegisterEvent() {}

// Drops the slots bound to this event as a sigc::trackable, as its destruction would; it can
// connect again afterwards.
void SequenceEvent::UnRegisterEvent() { notify_callbacks(); }

// A subclass picks its output by filling mPendingOutputs first: {1} fires output 1, an empty list
// becomes {0}.
void SequenceEvent::OnReceive()
{
    if (mPendingOutputs.empty())
        mPendingOutputs.push_back(0);
    // Only nodes the loader accepted have a graph.
    if (mOwnerSequence)
        mOwnerSequence->QueueSequenceOp(this, INVALID_STUB_INDEX, &mPendingOutputs);
    // Cleared even without a graph, so an old choice cannot leak into the next firing.
    mPendingOutputs.clear();
}

RFLX_AUTO_REGISTER(SeqInputStub, SeqInputStub, rflx::Rflxable, "SeqInputStub", "Rflxable")
RFLX_AUTO_REGISTER(SeqOutputLink, SeqOutputLink, rflx::Rflxable, "SeqOutputLink", "Rflxable")
RFLX_AUTO_REGISTER(SeqOutputStub, SeqOutputStub, rflx::Rflxable, "SeqOutputStub", "Rflxable")
RFLX_AUTO_REGISTER(SeqVarStub, SeqVarStub, rflx::Rflxable, "SeqVarStub", "Rflxable")
RFLX_AUTO_REGISTER(SequenceObject, SequenceObject, rflx::RflxObject, "SequenceObject", "RflxObject")
RFLX_AUTO_REGISTER(SequenceOp, SequenceOp, SequenceObject, "SequenceOp", "SequenceObject")
RFLX_AUTO_REGISTER(SequenceAction, SequenceAction, SequenceOp, "SequenceAction", "SequenceOp")
RFLX_AUTO_REGISTER(SequenceCondition, SequenceCondition, SequenceOp, "SequenceCondition", "SequenceOp")
RFLX_AUTO_REGISTER(SequenceEvent, SequenceEvent, SequenceOp, "SequenceEvent", "SequenceOp")
