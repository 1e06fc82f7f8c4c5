/*
 * Loads one sequence file into a Sequence graph it owns and passes play and stop requests on to
 * it. The new file is parsed before the old graph is released, so a failed load leaves the old one
 * playable.
 */
#include "Tomora/SequencePackage.h"

#include "GEBase/XmlFile.h"
#include "GEBase/trace.h"
#include "Sequence/Sequence.h"

#include <tinyxml.h>

namespace Tomora {

SequencePackage::~SequencePackage() { destory(); }

bool SequencePackage::create(const char* path)
{
    if (!path)
        return false;
    TiXmlDocument document;
    if (!LoadXmlFile(document, path)) {
        TRACE_ALWAYS("SequencePackage: cannot read the sequence file %s: %s", path, document.ErrorDesc());
        return false;
    }
    TiXmlElement* root = document.FirstChildElement();
    if (!root) {
        TRACE_ALWAYS("SequencePackage: the sequence file %s holds no element", path);
        return false;
    }
    // A graph already held would be lost with all its nodes.
    destory();
    mSequence = new Sequence;
    mSequence->PackageEvents(root);
    return true;
}

bool SequencePackage::playSequence(const char* eventName)
{
    return mSequence && mSequence->PlaySequence(eventName);
}

void SequencePackage::stopSequence()
{
    if (mSequence)
        mSequence->EndPlay();
}

bool SequencePackage::destory()
{
    if (mSequence) {
        // The events are unpacked while the graph still exists. Nulling the pointer afterwards
        // lets the destructor and repeated calls find nothing left to delete.
        mSequence->UnpackgeEvents();
        delete mSequence;
        mSequence = nullptr;
    }
    return true;
}

} // namespace Tomora
