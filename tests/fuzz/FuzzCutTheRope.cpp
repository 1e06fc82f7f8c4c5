// Fuzz target: any bytes as a cut-the-rope curriculum, loaded, then every
// level and round selected, its header lists read and every question handed
// out as the activity takes it (a correct answer and two wrong ones). The
// first bytes also steer a rope: hung, stepped, tested against a swipe and
// cut where the swipe crosses it.
// Sample seeds: Data/Sample/Activities/CutTheRope/*.xml
#include "DataBase/Curriculum/CurriculaFactory.h"
#include "DataBase/Curriculum/Curricular_CutTheRope.h"
#include "FuzzFiles.h"
#include "GEBase/Rflx.h"
#include "GEBase/trace.h"
#include "IStage/CutableRope.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const std::string& curriculumFile()
{
    static const std::string path = [] {
        setTraceLevel(0);
        rflx::initialize();
        return fuzzFolder("fuzzcuttherope") + "/CutTheRope.xml";
    }();
    return path;
}

void handOut(const std::string& path)
{
    CurriculaBase* base = CurriculaFactory::Create("eAT_CutTheRope", path.c_str());
    auto* c = dynamic_cast<Curricular_CutTheRope*>(base);
    if (!c)
        abort();
    if (c->Load(path)) {
        for (const auto& level : c->mLevels) {
            for (const auto& round : *level.second) {
                c->SetLevelRound(level.first, round.first, true);
                c->GetCurrientIntroList();
                c->GetCurrientLearningSeq();
                c->GetCurrientOutroList();
                c->GetCurrientMusic();
                const size_t n = c->mCurQuestionList ? c->mCurQuestionList->size() : 0;
                for (size_t i = 0; i < n; ++i) {
                    QuestionItem_CutTheRope item;
                    c->DoConstructQuestion(static_cast<int>(i), &item);
                    if (item.mCaText.empty() || item.mWaList.size() < 2)
                        abort();
                }
            }
        }
    }
    rflx::destroyObject(base);
}

float FloatAt(const uint8_t* data, size_t size, size_t index)
{
    float value = 0.0f;
    if (size >= (index + 1) * sizeof value)
        std::memcpy(&value, data + index * sizeof value, sizeof value);
    return value;
}

void cutRope(const uint8_t* data, size_t size)
{
    using CutTheRope::CutableRope;
    CutableRope rope;
    const unsigned count = size > 0 ? data[0] % 16 : 10;
    if (!rope.init(CutableRope::Vec3(FloatAt(data, size, 1), FloatAt(data, size, 2), 0.0f), count, 100.0f, 2.0f))
        abort();
    rope.Update(16.0f);
    rope.IsStatic();
    const CutableRope::Vec3 a(FloatAt(data, size, 3), FloatAt(data, size, 4), 0.0f);
    const CutableRope::Vec3 b(FloatAt(data, size, 5), FloatAt(data, size, 6), 0.0f);
    const CutableRope::Vec3 cut = rope.CheckCut(a, b);
    auto piece = std::make_shared<CutableRope>();
    if (rope.CutAt(cut, a - b, piece)) {
        if (piece->count() < 2 || rope.count() < 2 || piece->firstMovable() != 0)
            abort();
        piece->Update(16.0f);
    }
    rope.Update(16.0f);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = curriculumFile();
    writeBytes(path, data, size);
    handOut(path);
    cutRope(data, size);
    return 0;
}
