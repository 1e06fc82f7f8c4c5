// Fuzz target of the graph loader: the input is parsed as XML and its root
// element handed to the loader, then the graph is started, played by each
// header name, ticked, stopped and torn down.
#include "GEBase/Rflx.h"
#include "GEBase/XmlFile.h"
#include "GEBase/trace.h"
#include "Sequence/Sequence.h"

#include <tinyxml.h>

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        setTraceLevel(0);
        return rflx::initialize() == rflx::ec_ok;
    }();
    if (!ready)
        return 0;

    TiXmlDocument document;
    ParseXmlText(document, reinterpret_cast<const char*>(data), size);
    TiXmlElement* root = document.RootElement();
    if (!root)
        return 0;

    Sequence graph;
    graph.PackageEvents(root);
    std::vector<std::string> names;
    for (const auto& header : graph.mHeaderMap)
        names.push_back(header.first);
    graph.BeginPlay();
    for (const std::string& name : names)
        graph.PlaySequence(name.c_str());
    for (SequenceObject* object : graph.mSeqObjectList)
        if (SequenceEvent* event = dynamic_cast<SequenceEvent*>(object))
            event->OnReceive();
    for (int tick = 0; tick < 8 && graph.IsRunning(); ++tick)
        graph.TickSequence(16.0f);
    graph.EndPlay();
    graph.Reset();
    graph.UnpackgeEvents();
    return 0;
}
