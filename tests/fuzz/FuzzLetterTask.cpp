// Fuzz target: any bytes as a letter's task file, loaded into a letter that
// is then placed, sampled and traced along its samples as the tracing popup
// does, stroke after stroke; the same strokes are recorded as point lists.
// Sample seeds: Data/Zot4/Activities/LetterTracing/*.task
#include "DataBase/TracingBase.h"
#include "FuzzSupport.h"

#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Quiet();
    // The loader and the judging print lines of their own; none is needed.
    static FILE* const silenced = freopen("/dev/null", "w", stdout);
    (void)silenced;
    const std::string path = fuzz::WriteScratch("letter.task", data, size);
    Letter letter;
    if (letter.load(path.c_str())) {
        letter.resetPosition(TracePoint(190, 56));
        letter.initPoints();
        LetterTracingManager recorder;
        for (size_t s = 0; s < letter.mStrokes.size() && !letter.mFinished; ++s) {
            Tracable::TStroke<TracePoint>* stroke = letter.currentStroke();
            if (!stroke)
                break;
            const std::vector<TracePoint> samples = stroke->mPoints;
            recorder.AddStroke(samples.data(), static_cast<int>(samples.size()), 0);
            stroke->verifyBegin(samples.empty() ? TracePoint(0, 0) : samples.front());
            for (const TracePoint& p : samples) {
                stroke->tracing(p, 3);
                recorder.UpdateRecord(p);
            }
            recorder.FinishRecord();
            recorder.SkipStroke();
            letter.goNextStroke();
        }
    }
    return 0;
}
