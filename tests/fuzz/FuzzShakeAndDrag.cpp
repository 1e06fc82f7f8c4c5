// Fuzz target: any bytes as a shake-and-drag curriculum file, loaded, then
// every question of every level and round handed out as the state takes it.
// Sample seeds: Data/Sample/Activities/ShakeAndDrag/*.xml
#include "DataBase/Curriculum/CurriculaFactory.h"
#include "DataBase/Curriculum/Curricular_ShakeAndDrag.h"
#include "FuzzFiles.h"
#include "GEBase/Rflx.h"
#include "GEBase/trace.h"

#include <cstdlib>
#include <string>

namespace {

const std::string& curriculumFile()
{
    static const std::string path = [] {
        setTraceLevel(0);
        rflx::initialize();
        return fuzzFolder("fuzzshakeanddrag") + "/ShakeAndDrag.xml";
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = curriculumFile();
    writeBytes(path, data, size);
    CurriculaBase* c = CurriculaFactory::Create("eAT_ShakeAndDrag", path.c_str());
    if (!c)
        abort();
    if (c->Load(path)) {
        for (const auto& level : c->mLevels) {
            for (const auto& round : *level.second) {
                c->SetLevelRound(level.first, round.first, true);
                const size_t n = c->mCurQuestionList ? c->mCurQuestionList->size() : 0;
                for (size_t i = 0; i < n; ++i) {
                    QuestionItem_ShakeAndDrag item;
                    c->DoConstructQuestion(static_cast<int>(i), &item);
                }
            }
        }
    }
    rflx::destroyObject(c);
    return 0;
}
