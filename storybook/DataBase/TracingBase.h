// Letters to trace: a letter's strokes read from its task file (cubic curve
// segments with a tolerance radius), the samples laid along them, and the
// judging of a finger position against those samples. LetterTracingManager
// records strokes given as plain point lists with the same judging.
#pragma once
#include "GEBase/Math/tVector.h"
#include "data_tree/dt_core.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tracable {

template <class P>
class TLBezier {
public:
    TLBezier() = default;
    TLBezier(const P& start, const P& end, const P& control0, const P& control1)
        : mStart(start), mEnd(end), mControl0(control0), mControl1(control1)
    {
    }
    TLBezier(const TLBezier&) = default;
    TLBezier& operator=(const TLBezier&) = default;
    virtual ~TLBezier() = default;

    // The curve at t in [0, 1], in 32-bit floats.
    P at(float t) const;

    P mStart{};
    P mEnd{};
    P mControl0{};
    P mControl1{};
};

template <class P>
class TracablePoints {
public:
    TracablePoints() = default;
    TracablePoints(const TracablePoints&) = default;
    TracablePoints& operator=(const TracablePoints&) = default;
    virtual ~TracablePoints() = default;

    // Whether p hits one of the window's samples around mLastIndex, the most
    // advanced first; a hit at or ahead of mLastIndex moves it there. False
    // without samples.
    virtual bool tracing(const P& point, int window);
    // Whether p hits the sample a trace starts or resumes from. False
    // without samples.
    virtual bool verifyBegin(const P& point);

    // Whether the finger at point is within mRadius of sample, on the
    // coordinates truncated toward zero.
    bool hits(const P& point, const P& sample) const;
    // The last sample is reached.
    bool isComplete() const { return mLastIndex >= 0 && mLastIndex == static_cast<int32_t>(mPoints.size()) - 1; }

    std::vector<P> mPoints;
    std::vector<bool> mVisited;
    int32_t mLastIndex = -1;
    int32_t mVisitedCount = 0;
    int32_t mRadius = 30;
};

template <class P>
class TStroke : public TracablePoints<P> {
public:
    TStroke() = default;
    TStroke(const TStroke&) = default;
    TStroke& operator=(const TStroke&) = default;
    ~TStroke() override = default;

    // Rebuilds the samples from the segments: each segment's start, then a
    // point wherever the chord length walked in 50 steps reaches spacing.
    void InitPointsSym(float spacing);

    std::vector<TLBezier<P>> mSegments;
};

} // namespace Tracable

typedef tMath::tVector<float, 2> TracePoint;

class Letter {
public:
    // Reads the task file at path and appends its strokes. A file that is
    // missing, unparsable or holds a member of the wrong kind changes nothing
    // and gives false.
    bool load(const char* path);
    // The task file named after mCharacter ("tasks/upper_B.task" for 'B').
    bool load();
    // Moves every segment by offset; the samples follow at initPoints.
    void resetPosition(const TracePoint& offset);
    void initPoints();
    void goNextStroke();

    // The stroke being traced, null when there is none.
    Tracable::TStroke<TracePoint>* currentStroke();

    std::vector<Tracable::TStroke<TracePoint>> mStrokes;
    char mCharacter = 0;
    int32_t mCurStroke = 0;
    int32_t mFinished = 0;
};

// The loader's data tree: created with the parse-error reporter, unloaded and
// destroyed with the holder.
class LetterData {
public:
    LetterData();
    ~LetterData();
    LetterData(const LetterData&) = delete;
    LetterData& operator=(const LetterData&) = delete;

    static void _on_parse_error(dt_enum_compatible_t code, const char* message, const char* text, size_t row,
                                size_t col);

    dt_datatree_d* mTree = nullptr;
};

// One stroke of the recorder: its samples, judged with window 3.
class Stroke {
public:
    Stroke();
    ~Stroke();
    Stroke(const Stroke&) = delete;
    Stroke& operator=(const Stroke&) = delete;

    void SetPoints(const TracePoint* points, int count, int);
    bool StartRecord(const TracePoint& p);
    bool UpdateRecord(const TracePoint& p);
    bool FinishRecord(const TracePoint& p);
    bool IsRecordComplete() const;

    Tracable::TracablePoints<TracePoint>* mPoints;
};

class LetterTracingManager {
public:
    LetterTracingManager() = default;
    ~LetterTracingManager();
    LetterTracingManager(const LetterTracingManager&) = delete;
    LetterTracingManager& operator=(const LetterTracingManager&) = delete;

    void AddStroke(const TracePoint* points, int count, int unused);
    // Without a current stroke these do nothing and give false.
    bool StartRecordStroke(const TracePoint& p);
    bool UpdateRecord(const TracePoint& p);
    void FinishRecord();
    void SkipStroke();
    bool IsShapeCompleted() const { return true; }
    int GetStrokeResult() const { return 1; }

    int32_t mCurrentStroke = 0;
    std::vector<Stroke*> mStrokes;
    std::vector<bool> mFinished;

private:
    Stroke* current() const;
};
