// Building a graph from its XML: nodes by class name, properties by name,
// connectors by sort key, links and variables by node id within one event
// element, then the nodes no event reaches are dropped.
#include "Sequence/Event/SeqEvent_SequenceHeader.h"
#include "Sequence/SeqTrace.h"
#include "Sequence/Sequence.h"
#include "Sequence/SequenceVariable.h"

#include "GEBase/RflxMessage.h"

#include <tinyxml.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <map>
#include <string>
#include <unordered_set>

namespace {

// Accepted nodes per event element.
constexpr size_t kNodeQuota = 200;

// Like atoi (sign, leading digits, 0 without digits), clamped to int so that
// an overlong number stays defined.
int parseInt(const char* text)
{
    if (!text)
        return 0;
    errno = 0;
    // Where long is 64 bits, "99999999999" arrives here whole and the comparisons below cut it to
    // INT_MAX. Where long is 32 bits, strtol has already stopped at the same limit.
    long value = std::strtol(text, nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

// The fallback stands in only for an absent attribute. One that is present without digits, such as
// Index="x", gives 0.
int intAttribute(const TiXmlElement* element, const char* name, int fallback)
{
    const char* text = element->Attribute(name);
    return text ? parseInt(text) : fallback;
}

// An absent attribute and an empty one both give the empty text, so callers can't tell them apart.
std::string textAttribute(const TiXmlElement* element, const char* name)
{
    const char* text = element->Attribute(name);
    return text ? text : "";
}

// The first child with that tag and every element after it, whatever its tag.
template <class Fn>
void forTagAndAfter(TiXmlElement* parent, const char* tag, Fn fn)
{
    for (TiXmlElement* e = parent->FirstChildElement(tag); e; e = e->NextSiblingElement())
        fn(e);
}

// The walk starts at klass itself, so SequenceObject passes as well as its descendants; a null
// klass gives false.
bool derivesFromSequenceObject(rflx::_Class* klass)
{
    rflx::_Class* root = *SequenceObject::_class();
    for (; klass; klass = rflx::getBaseClass(klass))
        if (klass == root)
            return true;
    return false;
}

std::string describeNode(const char* type, int id) { return std::string(type) + " (ID " + std::to_string(id) + ")"; }

// The sort is stable, so records with the same LocalIndex keep their order in the file and a load
// gives the same stub order each time.
template <class Record>
void sortByLocalIndex(std::vector<Record>& records)
{
    std::stable_sort(records.begin(), records.end(),
                     [](const Record& a, const Record& b) { return a.LocalIndex < b.LocalIndex; });
}

} // namespace

// Working state for one event element. Connectors are held as ids first because a link may name a
// node that stands further down. CleanOrphanNode destroys objects that ids and the connector maps
// still point to, so nothing may be looked up in them after it.
struct Sequence::EventLoad {
    std::map<int, SequenceObject*> ids;
    // In file order until CleanOrphanNode, which replaces the list with the nodes that stay.
    std::vector<SequenceObject*> accepted;
    // Entries in the three maps exist only for operators whose XML has the matching stub element,
    // even an empty one.
    std::map<SequenceObject*, std::vector<SeqOutputStubTo>> outputs;
    std::map<SequenceObject*, std::vector<SeqInputStubTo>> inputs;
    std::map<SequenceObject*, std::vector<SeqVarStubTo>> variables;
};

// The root may be an event itself or the parent of events. After the first Event, each following
// sibling element is packaged too, whatever its tag. A null root leaves the sequence as it was.
void Sequence::PackageEvents(TiXmlElement* root)
{
    if (!root)
        return;
    TiXmlElement* first = root->ValueStr() == "Event" ? root : root->FirstChildElement("Event");
    for (TiXmlElement* event = first; event; event = event->NextSiblingElement())
        PackageEvent(event);

    // Headers are collected after all events are packaged, when unreached nodes have already been
    // destroyed, so the map takes only headers that stayed in the list.
    for (SequenceObject* object : mSeqObjectList) {
        SeqEvent_SequenceHeader* header = dynamic_cast<SeqEvent_SequenceHeader*>(object);
        if (header)
            mHeaderMap.emplace(header->Name, header);   // the earlier header keeps its name
    }
}

// Works in three passes whose order matters: create the nodes and record their connectors, turn
// the recorded ids into pointers, then drop what no event reaches. The last pass follows the links
// that the second one sets. A return inside the lambda skips one node, not the rest of the event.
void Sequence::PackageEvent(TiXmlElement* event)
{
    EventLoad load;
    forTagAndAfter(event, "Node", [&](TiXmlElement* node) {
        const char* type = node->Attribute("Type");
        if (!type)
            return;
        // The quota counts accepted ids, so rejected nodes don't use it up. Once 200 are in, each
        // further node with a Type is traced and skipped, and the event goes on with the 200 it
        // has.
        if (load.ids.size() >= kNodeQuota) {
            SEQ_TRACE("The number of object in sequence is beyond of quota[%d].\n", static_cast<int>(kNodeQuota));
            return;
        }
        rflx::_Class* klass = rflx::findClass(type);
        if (!klass) {
            SEQ_TRACE("[Sequence] Can't create object %s.\n", type);
            return;
        }
        // Checked before construction: a class outside the node tree may do
        // anything when it is made.
        if (!derivesFromSequenceObject(klass)) {
            SEQ_TRACE("[Sequence] The class %s isn't derived from SequenceObject.\n", type);
            return;
        }
        rflx::RflxObject* created = nullptr;
        if (rflx::createObject(klass, &created) != rflx::ec_ok || !created) {
            SEQ_TRACE("[Sequence] Can't create object %s.\n", type);
            return;
        }
        // The cast itself checks nothing; it relies on the derivesFromSequenceObject test above.
        SequenceObject* object = static_cast<SequenceObject*>(created);
        // From here until it enters load.accepted the object belongs to this lambda alone, so each
        // early return has to destroy it.
        const char* idText = node->Attribute("ID");
        if (!idText) {
            rflx::destroyObject(object);
            return;
        }
        // An ID without digits reads as 0, which is a valid id: "abc" takes id 0, and a later node
        // with ID="0" is then the duplicate.
        int id = parseInt(idText);
        if (id < 0) {
            SEQ_TRACE("[Sequence] Invalid ID checked, SequenceObject name is %s.\n", describeNode(type, id).c_str());
            rflx::destroyObject(object);
            return;
        }
        // The first node with an id keeps it, so links to that id lead to the earlier node and the
        // later one is destroyed.
        auto known = load.ids.find(id);
        if (known != load.ids.end()) {
            SEQ_TRACE("[Sequence] Duplicate ID checked, SequenceObject name is %s and %s.\n",
                      describeNode(type, id).c_str(), rflx::getClassName(known->second->getClass()));
            rflx::destroyObject(object);
            return;
        }
        load.ids[id] = object;
        object->mOwnerSequence = this;
        ReflectProperties(node, object);
        LoadConnectors(node, object, load);
        load.accepted.push_back(object);
    });
    // This has to wait until the whole event is read: if node 1 links to node 2 below it, id 2
    // isn't known while node 1 loads.
    ValidateConnectors(load);
    CleanOrphanNode(load);
    // The sequence's list takes over the pointers here. Ids end with load, so two events can use
    // the same ids without clashing.
    mSeqObjectList.insert(mSeqObjectList.end(), load.accepted.begin(), load.accepted.end());
}

// Reads the first Properties element only, but each child in it, whatever its tag. An entry
// lacking Name or Value is skipped, while an empty Value is still passed on.
void Sequence::ReflectProperties(TiXmlElement* node, SequenceObject* object)
{
    TiXmlElement* properties = node->FirstChildElement("Properties");
    if (!properties)
        return;
    rflx::MessageEnableGuard quiet(false);
    for (TiXmlElement* p = properties->FirstChildElement(); p; p = p->NextSiblingElement()) {
        const char* name = p->Attribute("Name");
        const char* value = p->Attribute("Value");
        if (!name || !value)
            continue;
        // The most derived class that declares the name wins; an unknown name
        // or a text that does not parse is ignored.
        rflx::setObjectPropertyByNameFromString(object, name, value);
    }
}

// Copies the stub elements into load without resolving an id; ValidateConnectors does that later.
// Objects that aren't a SequenceOp get no records.
void Sequence::LoadConnectors(TiXmlElement* node, SequenceObject* object, EventLoad& load)
{
    if (!dynamic_cast<SequenceOp*>(object))
        return;
    if (TiXmlElement* outs = node->FirstChildElement("OutStubs")) {
        // Looking up the entry creates it, so an empty OutStubs still leads ValidateConnectors to
        // resize the operator's stubs to none. Without the element, the stubs stay as the object
        // was constructed.
        std::vector<SeqOutputStubTo>& records = load.outputs[object];
        forTagAndAfter(outs, "StubData", [&](TiXmlElement* stub) {
            SeqOutputStubTo record;
            record.LocalIndex = intAttribute(stub, "Index", INVALID_STUB_INDEX);
            record.Name = textAttribute(stub, "Name");
            forTagAndAfter(stub, "Link", [&](TiXmlElement* link) {
                SeqOutputLinkTo to;
                to.LinkedSeqOpId = intAttribute(link, "Node", INVALID_OBJ_ID);
                to.Index = intAttribute(link, "Index", INVALID_STUB_INDEX);
                // A link without a Node is recorded too, so that later links keep their positions.
                record.Links.push_back(to);
            });
            records.push_back(std::move(record));
        });
    }
    if (TiXmlElement* ins = node->FirstChildElement("InStubs")) {
        std::vector<SeqInputStubTo>& records = load.inputs[object];
        forTagAndAfter(ins, "StubData", [&](TiXmlElement* stub) {
            // An input stub records no links, since connections between operators are read from
            // the output side.
            SeqInputStubTo record;
            record.LocalIndex = intAttribute(stub, "Index", INVALID_STUB_INDEX);
            record.Name = textAttribute(stub, "Name");
            records.push_back(std::move(record));
        });
    }
    if (TiXmlElement* vars = node->FirstChildElement("VariableStubs")) {
        std::vector<SeqVarStubTo>& records = load.variables[object];
        forTagAndAfter(vars, "StubData", [&](TiXmlElement* stub) {
            SeqVarStubTo record;
            record.LocalIndex = intAttribute(stub, "Index", INVALID_STUB_INDEX);
            record.Name = textAttribute(stub, "Name");
            // A variable stub binds to one variable, so only its first Link is read.
            if (TiXmlElement* link = stub->FirstChildElement("Link"))
                record.LinkedVarId = intAttribute(link, "Node", INVALID_OBJ_ID);
            records.push_back(std::move(record));
        });
    }
}

// Turns the recorded ids into stubs and pointers on the operators. A link that can't be resolved
// costs only that link: its stub is still created and the load continues.
void Sequence::ValidateConnectors(EventLoad& load)
{
    auto lookUp = [&](int id) -> SequenceObject* {
        auto found = load.ids.find(id);
        return found == load.ids.end() ? nullptr : found->second;
    };
    for (SequenceObject* object : load.accepted) {
        SequenceOp* op = dynamic_cast<SequenceOp*>(object);
        if (!op)
            continue;

        auto outs = load.outputs.find(object);
        if (outs != load.outputs.end()) {
            std::vector<SeqOutputStubTo>& records = outs->second;
            // The sorted position becomes the stub's index, so gaps in the file vanish: LocalIndex
            // 5, 2, 9 end up as stubs 1, 0, 2.
            sortByLocalIndex(records);
            op->mOutputStubs.resize(records.size());
            for (size_t i = 0; i < records.size(); ++i) {
                SeqOutputStub& stub = op->mOutputStubs[i];
                stub.mOwnerOp = op;
                stub.Name = records[i].Name;
                // Sized for all recorded links, so link j stays in slot j. If the second of three
                // can't be resolved, slot 1 keeps its default and the third is still in slot 2.
                stub.Links.resize(records[i].Links.size());
                for (size_t j = 0; j < records[i].Links.size(); ++j) {
                    const SeqOutputLinkTo& to = records[i].Links[j];
                    SequenceObject* target = lookUp(to.LinkedSeqOpId);
                    if (!target)
                        continue;
                    SequenceOp* targetOp = dynamic_cast<SequenceOp*>(target);
                    if (!targetOp) {
                        SEQ_TRACE("You can't connet OpNode to Non-OpNode, metadata error "
                                  "here?\n\t\t\t\t\t\t\t\t\t\t\t\t%s to %s\n",
                                  "SequenceOp", "SequenceObject");
                        continue;
                    }
                    stub.Links[j].mLinkedOp = targetOp;
                    // The index is stored as a number because the target may come later in
                    // accepted and not have its input stubs yet.
                    stub.Links[j].Index = to.Index;
                }
            }
        }

        auto ins = load.inputs.find(object);
        if (ins != load.inputs.end()) {
            std::vector<SeqInputStubTo>& records = ins->second;
            sortByLocalIndex(records);
            op->mInputStubs.resize(records.size());
            for (size_t i = 0; i < records.size(); ++i) {
                op->mInputStubs[i].mOwnerOp = op;
                op->mInputStubs[i].Name = records[i].Name;
            }
        }

        auto vars = load.variables.find(object);
        if (vars != load.variables.end()) {
            std::vector<SeqVarStubTo>& records = vars->second;
            sortByLocalIndex(records);
            op->mVarStubs.resize(records.size());
            for (size_t i = 0; i < records.size(); ++i) {
                const SeqVarStubTo& record = records[i];
                SeqVarStub& stub = op->mVarStubs[i];
                // Four outcomes: a variable is linked; a node of another kind is traced and leaves
                // the pointer null; an unknown id is traced; INVALID_OBJ_ID means an unconnected
                // stub and passes silently.
                SequenceObject* found = lookUp(record.LinkedVarId);
                if (found) {
                    stub.mLinkedVariable = dynamic_cast<SequenceVariable*>(found);
                    if (!stub.mLinkedVariable)
                        SEQ_TRACE("The object[%s] isn't instance of SequenceVariable.\n", found->Name.c_str());
                } else if (record.LinkedVarId != INVALID_OBJ_ID) {
                    SEQ_TRACE("Can't find specified variable node. Parent[%s] -> Varialbe[%s].\n", op->Name.c_str(),
                              record.Name.c_str());
                }
                // The name is set whether or not a variable was linked.
                stub.Name = record.Name;
            }
        }
    }
}

// Keeps the events and what they reach and destroys the other accepted nodes. An event element
// without a SequenceEvent therefore loses all its nodes.
void Sequence::CleanOrphanNode(EventLoad& load)
{
    std::vector<SequenceObject*> kept;
    std::unordered_set<const SequenceObject*> listed;
    for (SequenceObject* object : load.accepted) {
        SequenceEvent* event = dynamic_cast<SequenceEvent*>(object);
        // An event that an earlier one already reached is in listed, so it isn't added to kept a
        // second time.
        if (!event || !listed.insert(event).second)
            continue;
        kept.push_back(event);
        // Each object this call appends to kept must also go into listed, or the loop below would
        // destroy a node that stays.
        event->GetLinkedObjects(kept, listed);
    }
    // Runs before the swap, while accepted still names each node that was created.
    for (SequenceObject* object : load.accepted)
        if (!listed.count(object))
            rflx::destroyObject(object);
    // The order is now each event followed by what it reached, no longer the order in the file.
    load.accepted.swap(kept);
}
