// Fuzz target: any bytes as a word-builder curriculum file, loaded, then
// every question of every level and round handed out as the word-build state
// takes it; a loaded question must fit the board.
// Sample seeds: Data/Sample/Activities/WordBuilder/*.xml
#include "DataBase/Curriculum/CurriculaFactory.h"
#include "DataBase/Curriculum/Curricular_WordBuilder.h"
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
        return fuzzFolder("fuzzwordbuilder") + "/WordBuilder.xml";
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = curriculumFile();
    writeBytes(path, data, size);
    CurriculaBase* c = CurriculaFactory::Create("eAT_WordBuild", path.c_str());
    if (!c)
        abort();
    if (c->Load(path)) {
        for (const auto& level : c->mLevels) {
            for (const auto& round : *level.second) {
                c->SetLevelRound(level.first, round.first, true);
                const size_t n = c->mCurQuestionList ? c->mCurQuestionList->size() : 0;
                for (size_t i = 0; i < n; ++i) {
                    QuestionItem_WordBuilder item;
                    c->DoConstructQuestion(static_cast<int>(i), &item);
                    if (!Curricular_WordBuilder::FitsBoard(item, nullptr))
                        abort();
                }
            }
            c->GetCurricularHeader();
        }
    }
    rflx::destroyObject(c);
    return 0;
}
