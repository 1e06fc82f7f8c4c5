#include "DataBase/BranchPath.h"

#include "DataBase/DataBaseFiles.h"
#include "DataBase/PathingNode.h"
#include "GEBase/RflxMessage.h"
#include "GEBase/trace.h"
#include "Tomora/PageResource.h"
#include "Tomora/QzEngine.h"
#include "Tomora/SpreadResource.h"

#include <cstdlib>
#include <set>
#include <string_view>
#include <tinyxml.h>
#include <unordered_map>
#include <utility>

namespace {

// A flowchart element accepted at load: its object and its links as the
// file gives them, by ID.
struct LoadedNode {
    rflx::RflxObject* object = nullptr;
    std::string inName;
    std::string outName;
    std::vector<unsigned> inIds;
    std::vector<unsigned> outIds;
};

typedef std::map<unsigned, rflx::RflxObject*> ObjectsById;

unsigned parseId(const char* text) { return static_cast<unsigned>(strtoul(text, nullptr, 10)); }

bool isA(const rflx::RflxObject* object, rflx::_Class** klass) { return rflx::isInstanceOf(object, *klass); }

PathingNode* asPathingNode(rflx::RflxObject* object)
{
    return object && isA(object, PathingNode::_class()) ? static_cast<PathingNode*>(object) : nullptr;
}

// The first "StubData" of the stubs element; from its first "Link" on, every
// following sibling with a "Node" attribute is a link.
void readStub(const TiXmlElement* node, const char* stubsName, std::string& name, std::vector<unsigned>& ids)
{
    const TiXmlElement* stubs = node->FirstChildElement(stubsName);
    const TiXmlElement* data = stubs ? stubs->FirstChildElement("StubData") : nullptr;
    if (!data)
        return;
    if (const char* text = data->Attribute("Name"))
        name = text;
    for (const TiXmlElement* link = data->FirstChildElement("Link"); link; link = link->NextSiblingElement())
        if (const char* target = link->Attribute("Node"))
            ids.push_back(parseId(target));
}

// Each child of "Properties" names a property of the node's class or of a
// base; names that match none are ignored.
void readProperties(const TiXmlElement* node, rflx::RflxObject* object)
{
    const TiXmlElement* properties = node->FirstChildElement("Properties");
    if (!properties)
        return;
    for (const TiXmlElement* property = properties->FirstChildElement(); property;
         property = property->NextSiblingElement()) {
        const char* name = property->Attribute("Name");
        const char* value = property->Attribute("Value");
        if (name)
            rflx::setObjectPropertyByNameFromString(object, name, value ? value : "");
    }
}

// The page node an ID names, or null. A link to an ID that no accepted node
// has is reported; one to a start node (a page's in-link from the start, say)
// takes no part in the path. Either is skipped, so that no node ever holds a
// missing or foreign link target.
PathingNode* resolveLink(unsigned id, const ObjectsById& objects, const std::string& path)
{
    auto found = objects.find(id);
    if (found == objects.end()) {
        TRACE_ALWAYS("[BranchPath] %s: a link names ID %u, which no node has; the link is skipped", path.c_str(),
                     id);
        return nullptr;
    }
    return asPathingNode(found->second);
}

std::vector<PathingNode*> resolveLinks(const std::vector<unsigned>& ids, const ObjectsById& objects,
                                       const std::string& path)
{
    std::vector<PathingNode*> links;
    for (unsigned id : ids)
        if (PathingNode* target = resolveLink(id, objects, path))
            links.push_back(target);
    return links;
}

// The first node, then depth first along the out-links each target not yet
// collected, followed at once by what is reachable from it. Iterative, so
// that a long chain of pages cannot exhaust the stack.
std::vector<PathingNode*> collectReachable(PathingNode* first)
{
    std::vector<PathingNode*> order{first};
    std::set<PathingNode*> seen{first};
    std::vector<std::pair<PathingNode*, size_t>> stack{{first, 0}};
    while (!stack.empty()) {
        auto& top = stack.back();
        if (top.second >= top.first->mOutStub.links.size()) {
            stack.pop_back();
            continue;
        }
        PathingNode* target = top.first->mOutStub.links[top.second++];
        if (seen.insert(target).second) {
            order.push_back(target);
            stack.emplace_back(target, 0);
        }
    }
    return order;
}

void fillInfo(const PathingNode& node, BranchPath::_NodeInfo& info)
{
    info.spreadName = node.SpreadName;
    info.spreadIndex = node.mSpreadIndex;
    info.pageName = node.PageName;
    info.pageIndex = node.mPageIndex;
    info.thumbnail = node.Thumbnail;
    info.text = node.Text;
    info.introSequence = node.IntroSequence;
    info.tipSequence = node.TipSequence;
}

} // namespace

BranchPath::BranchPath() : mFirstNode(nullptr), mPreviousStepNode(nullptr), mCurrentStepNode(nullptr) {}

BranchPath::~BranchPath() { destroy(); }

int BranchPath::generateNodeId()
{
    static int nextId = 0;
    return nextId++;
}

bool BranchPath::init(const std::string& path)
{
    destroy();
    TiXmlDocument document;
    if (!loadXmlDocument(document, path)) {
        TRACE_ALWAYS("[BranchPath] cannot read the flowchart %s: %s", path.c_str(), document.ErrorDesc());
        return false;
    }
    const TiXmlElement* root = document.FirstChildElement("FlowChart");
    if (!root) {
        TRACE_ALWAYS("[BranchPath] %s has no FlowChart element", path.c_str());
        return false;
    }

    // The reports name the reflection base class, as they always have.
    const char* baseName = rflx::RflxObjectName<rflx::RflxObject>::name(nullptr);
    ObjectsById objects;
    std::vector<LoadedNode> loaded;
    for (const TiXmlElement* element = root->FirstChildElement("Node"); element;
         element = element->NextSiblingElement("Node")) {
        const char* type = element->Attribute("Type");
        if (!type)
            continue;
        rflx::RflxObject* object = nullptr;
        rflx::createObject(type, &object);
        if (!object) {
            TRACE_ALWAYS("[BranchPath] Can't create object with name %s !", type);
            continue;
        }
        if (!isA(object, PathingBaseNode::_class())) {
            TRACE_ALWAYS("[BranchPath] object %s isn't derived from PathBaseNode class!", baseName);
            rflx::destroyObject(object);
            continue;
        }
        const char* idText = element->Attribute("ID");
        if (!idText) {
            TRACE_ALWAYS("[BranchPath] The ID of object %s in floachart is valid!", baseName);
            rflx::destroyObject(object);
            continue;
        }
        unsigned id = parseId(idText);
        if (!objects.emplace(id, object).second) {
            TRACE_ALWAYS("[BranchPath] Duplicate ID!");
            rflx::destroyObject(object);
            continue;
        }
        readProperties(element, object);
        LoadedNode entry;
        entry.object = object;
        readStub(element, "InStubs", entry.inName, entry.inIds);
        readStub(element, "OutStubs", entry.outName, entry.outIds);
        loaded.push_back(std::move(entry));
    }

    PathingNode* first = nullptr;
    for (LoadedNode& entry : loaded) {
        if (isA(entry.object, PathingNodeStart::_class())) {
            // With several start nodes the last one that links to a page decides.
            PathingNode* target = entry.outIds.empty() ? nullptr : resolveLink(entry.outIds[0], objects, path);
            if (target)
                first = target;
        } else if (PathingNode* node = asPathingNode(entry.object)) {
            node->mInStub.name = entry.inName;
            node->mInStub.links = resolveLinks(entry.inIds, objects, path);
            node->mOutStub.name = entry.outName;
            node->mOutStub.links = resolveLinks(entry.outIds, objects, path);
        }
    }
    if (!first)
        TRACE_ALWAYS("[BranchPath] %s has no start node that links to a page node; the path is empty", path.c_str());

    std::vector<PathingNode*> reachable;
    if (first) {
        first->mInStub.links.clear();
        reachable = collectReachable(first);
    }
    std::set<PathingNode*> kept(reachable.begin(), reachable.end());
    for (LoadedNode& entry : loaded) {
        PathingNode* node = asPathingNode(entry.object);
        if (!node || !kept.count(node))
            rflx::destroyObject(entry.object);
    }
    // An unreachable node may still be listed as an in-link of a kept one;
    // the link would outlive the node it names.
    for (PathingNode* node : reachable) {
        std::vector<PathingNode*>& in = node->mInStub.links;
        for (size_t i = 0; i < in.size();) {
            if (kept.count(in[i]))
                ++i;
            else
                in.erase(in.begin() + static_cast<long>(i));
        }
    }
    mNodes = std::move(reachable);
    mFirstNode = first;
    bakeImagePath();
    return true;
}

void BranchPath::bakeImagePath()
{
    const std::string& base = Tomora::QzEngine::instance().getBookBasePath();
    for (PathingNode* node : mNodes) {
        if (node->Thumbnail.empty())
            continue;
        tTransPathSplitter(node->Thumbnail);
        node->Thumbnail.insert(0, base);
    }
}

void BranchPath::BridgeTo(std::vector<Tomora::SpreadResource*>& spreads)
{
    // The page each pair of names the nodes give binds to: the first page of
    // that name in the first spread of that name that has one. The pages are
    // passed once for all the nodes, so that a long chart of a long spread
    // binds in time linear in both.
    struct Binding {
        Tomora::SpreadResource* spread = nullptr;
        Tomora::PageResource* page = nullptr;
    };
    std::unordered_map<std::string_view, std::unordered_map<std::string_view, Binding>> bindings;
    for (const PathingNode* node : mNodes)
        bindings[node->SpreadName][node->PageName];
    for (Tomora::SpreadResource* spread : spreads) {
        const auto named = spread ? bindings.find(spread->spreadName) : bindings.end();
        if (named == bindings.end())
            continue;
        for (Tomora::PageResource* page : spread->pageList) {
            const auto binding = page ? named->second.find(page->pageName) : named->second.end();
            if (binding != named->second.end() && !binding->second.page)
                binding->second = Binding{spread, page};
        }
    }
    for (PathingNode* node : mNodes) {
        node->mNodeId = generateNodeId();
        const Binding& bound = bindings[node->SpreadName][node->PageName];
        if (bound.page) {
            bound.page->bridgeIdOfPathing = node->mNodeId;
            node->mSpreadIndex = bound.spread->spreadIndex;
            node->mPageIndex = bound.page->pageIndex;
            if (bound.page->miniGameID != Tomora::MGID_INVALID)
                Tomora::QzEngine::instance().markMiniGameToPathPair(bound.page->miniGameID, node->mNodeId);
        }
        mIdMap.emplace(node->mNodeId, node);
    }
}

PathingNode* BranchPath::findNode(int id) const
{
    auto found = mIdMap.find(id);
    return found != mIdMap.end() ? found->second : nullptr;
}

bool BranchPath::getFirstNodeInfo(_NodeInfo& info) const
{
    if (!mFirstNode)
        return false;
    fillInfo(*mFirstNode, info);
    return true;
}

bool BranchPath::getNodeInfo(int id, _NodeInfo& info) const
{
    PathingNode* node = findNode(id);
    if (!node)
        return false;
    fillInfo(*node, info);
    return true;
}

bool BranchPath::getOldNodeInfo(_NodeInfo& info) const
{
    if (!mPreviousStepNode)
        return false;
    fillInfo(*mPreviousStepNode, info);
    return true;
}

bool BranchPath::getPreNodeInfo(int id, _NodeInfo& info) const
{
    PathingNode* node = findNode(id);
    if (!node)
        return false;
    if (!node->mInStub.links.empty())
        fillInfo(*node->mInStub.links.front(), info);
    return true;
}

bool BranchPath::getNextNodeInfo(int id, std::vector<_NodeInfo>& out) const
{
    PathingNode* node = findNode(id);
    if (!node)
        return false;
    for (PathingNode* next : node->mOutStub.links) {
        out.emplace_back();
        fillInfo(*next, out.back());
    }
    return true;
}

bool BranchPath::isNextNodeBranching(int id) const
{
    PathingNode* node = findNode(id);
    return node && node->mOutStub.links.size() > 1;
}

void BranchPath::markCurrentStepNode(int id)
{
    PathingNode* node = findNode(id);
    if (!node || node == mCurrentStepNode)
        return;
    mPreviousStepNode = mCurrentStepNode;
    mCurrentStepNode = node;
}

void BranchPath::destroy()
{
    for (PathingNode* node : mNodes)
        rflx::destroyObject(node);
    mNodes.clear();
    // The map and the step marks would otherwise name destroyed nodes.
    mIdMap.clear();
    mFirstNode = nullptr;
    mPreviousStepNode = nullptr;
    mCurrentStepNode = nullptr;
}
