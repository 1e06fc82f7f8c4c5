// Fuzz target: any bytes as a book file, as the book cache beside it and as
// the spread file its spreads name ("S.xml", so that one input can hold a
// "Book" and a "Spread" root). The book is loaded, every spread cached,
// uncached and cached again, and the spread file read by both page-list
// readers; then the book is unloaded.
// Sample seeds: Data/Sample/Book.xml Data/Sample/Spread1/Spread1.xml Data/Sample/Spread2/Spread2.xml
#include "FuzzFiles.h"
#include "FuzzSupport.h"
#include "GEBase/Rflx.h"
#include "Tomora/QzEngine.h"
#include "Tomora/SpreadResource.h"

#include <string>

namespace {

const std::string& folder()
{
    static const std::string path = [] {
        fuzz::Quiet();
        rflx::initialize();
        return fuzzFolder("fuzzbook");
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& dir = folder();
    writeBytes(dir + "/Book.xml", data, size);
    writeBytes(dir + "/Book.jebin", data, size);
    writeBytes(dir + "/S.xml", data, size);

    Tomora::QzEngine& engine = Tomora::QzEngine::instance();
    if (engine.loadBook(dir + "/Book.xml")) {
        for (int i = 0; i < engine.spreadNum(); ++i) {
            Tomora::SpreadResource* spread = engine.getSpreadResource(i);
            spread->cache();
            spread->unCache();
            spread->cache();
        }
    }
    engine.unloadBook();

    Tomora::SpreadResource spread;
    spread.resourcePath = dir + "/S.xml";
    spread.preCache();
    spread.cache();
    spread.preCacheFast();
    return 0;
}
