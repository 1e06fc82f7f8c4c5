/*
 * Turns a letter's task file into strokes, lays sample points along their curves and judges finger
 * positions against those samples. Letter::load gathers the strokes in a LoadContext and appends
 * them to the letter only when the whole file has read without an error. Judging works on the
 * samples and not on the curves, so initPoints has to run after a load, and again after
 * resetPosition, before tracing can succeed. The progress of a trace lives in mLastIndex and
 * mVisited, which tracing updates. LetterTracingManager holds plain point lists in Stroke objects
 * and judges them through the same tracing method.
 */
#include "DataBase/TracingBase.h"

#include "GEBase/trace.h"
#include "data_tree/dt_cpp_helper.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>

namespace Tracable {

namespace {

// Truncation toward zero, kept inside int range so that a wild coordinate
// still gives a defined integer.
int64_t truncated(float v)
{
    // Only NaN differs from itself; it becomes 0 because converting it to an integer is undefined.
    if (!(v == v))
        return 0;
    // INT_MAX has no exact float and rounds up to 2147483648, so >= also catches the first value
    // that the cast below could not hold.
    if (v >= static_cast<float>(INT_MAX))
        return INT_MAX;
    if (v <= static_cast<float>(INT_MIN))
        return INT_MIN;
    return static_cast<int64_t>(static_cast<int32_t>(v));
}

} // namespace

// Weights the four points with the cubic Bernstein polynomials, which add up to 1. At t = 0.5 the
// weights are 0.125, 0.375, 0.375 and 0.125; at 0 and 1 only mStart or mEnd counts.
template <class P>
P TLBezier<P>::at(float t) const
{
    const float u = 1.0f - t;
    const float w0 = u * u * u, w1 = 3.0f * t * u * u, w2 = 3.0f * t * t * u, w3 = t * t * t;
    return P(w0 * mStart.x + w1 * mControl0.x + w2 * mControl1.x + w3 * mEnd.x,
             w0 * mStart.y + w1 * mControl0.y + w2 * mControl1.y + w3 * mEnd.y);
}

template <class P>
bool TracablePoints<P>::hits(const P& point, const P& sample) const
{
    const int64_t dx = truncated(point.x) - truncated(sample.x);
    const int64_t dy = truncated(point.y) - truncated(sample.y);
    const int64_t r = mRadius;
    // The two range checks come first so that the squares stay within 64 bits. With radius 30, an
    // offset of (18, 24) gives 324 + 576 = 900 and hits, while (25, 20) gives 1025 and misses. A
    // negative radius hits nothing.
    return std::llabs(dx) <= r && std::llabs(dy) <= r && dx * dx + dy * dy <= r * r;
}

template <class P>
bool TracablePoints<P>::verifyBegin(const P& point)
{
    const size_t n = mPoints.size();
    // Before the first hit mLastIndex is -1, and the trace then starts from sample 0.
    const size_t reference = mLastIndex < 0 ? 0 : static_cast<size_t>(mLastIndex);
    if (reference >= n)
        return false;
    return hits(point, mPoints[reference]);
}

template <class P>
bool TracablePoints<P>::tracing(const P& point, int window)
{
    const int half = window / 2;
    const uint32_t n = static_cast<uint32_t>(mPoints.size());
    // The candidate index wraps modulo the sample count, which must not be 0.
    if (half < 0 || n == 0 || mVisited.size() != mPoints.size())
        return false;
    // Goes from the most advanced candidate backward, so overlapping samples favour progress. With
    // window 3 and mLastIndex 4 the order is 5, 4, 3. At mLastIndex -1 the first candidate is (-1
    // + 1 + n) % n = 0, the start of the stroke.
    for (int i = half; i >= -half; --i) {
        const uint32_t idx = (static_cast<uint32_t>(mLastIndex) + static_cast<uint32_t>(i) + n) % n;
        const P& sample = mPoints[idx];
        if (!hits(point, sample))
            continue;
        // A finger still on an earlier sample counts as on track, but it marks nothing and does
        // not move mLastIndex back.
        if (i < 0)
            return true;
        printf("testpt: (%f,%f)\t currPt: (%f,%f)\n", point.x, point.y, sample.x, sample.y);
        // A sample hit again is not counted twice, so mVisitedCount stays the number of marks set
        // here.
        if (!mVisited[idx]) {
            mVisited[idx] = true;
            ++mVisitedCount;
        }
        mLastIndex = static_cast<int32_t>(idx);
        return true;
    }
    return false;
}

// Keeps mPoints and mVisited the same length, which tracing requires. The progress in mLastIndex
// and mVisitedCount is left alone, so lay the samples before tracing starts.
template <class P>
void TStroke<P>::InitPointsSym(float spacing)
{
    this->mPoints.clear();
    this->mVisited.clear();
    for (const TLBezier<P>& segment : mSegments) {
        this->mPoints.push_back(segment.mStart);
        this->mVisited.push_back(false);
        P prev = segment.mStart;
        // The walked length starts anew in each segment and drops any overshoot after a sample. On
        // an evenly walked straight segment of length 100 each step is 2, so spacing 25 gives
        // samples at 0, 26, 52 and 78, and none at the end. Spacing 0 keeps all 50 steps plus the
        // start.
        float acc = 0.0f;
        float t = 0.02f;
        for (int step = 0; step < 50; ++step, t += 0.02f) {
            const P c = segment.at(t);
            const float dx = c.x - prev.x, dy = c.y - prev.y;
            acc += std::sqrt(dx * dx + dy * dy);
            if (acc >= spacing) {
                this->mPoints.push_back(c);
                this->mVisited.push_back(false);
                acc = 0.0f;
            }
            prev = c;
        }
    }
}

// The member templates are defined in this source file, so other sources can link only against the
// instantiations listed here. Another point type needs its own three lines.
template class TLBezier<TracePoint>;
template class TracablePoints<TracePoint>;
template class TStroke<TracePoint>;

} // namespace Tracable

using Tracable::TLBezier;
using Tracable::TStroke;

namespace {

// What the per-line reader works with: the strokes read so far, kept apart
// from the letter until the whole file has read cleanly.
struct LoadContext {
    std::vector<TStroke<TracePoint>> strokes;
    bool failed = false;
};

// A number of the file as a float. Coordinates of more than 7 characters are
// doubles in the text form, so every number is read as the widest type and
// narrowed here.
bool readNumber(dt_value_d* value, float& out)
{
    double d = 0.0;
    // Infinity, NaN and values beyond float range are refused before the narrowing cast; out keeps
    // its old value then.
    if (!value || dt_value_data_as(&d, value, DT_DOUBLE) != DT_OK || !std::isfinite(d) || std::fabs(d) > FLT_MAX)
        return false;
    out = static_cast<float>(d);
    return true;
}

bool queryNumber(const char* command, dt_value_d* on, float& out)
{
    dt::Value result = dt::Command(command).query(on);
    return readNumber(result, out);
}

bool readMember(dt_datatree_d* tree, dt_object_d* object, const char* key, float& out)
{
    // Starts as null, which readNumber refuses, so a lookup that sets nothing ends as false
    // without a check of its return code.
    dt_value_d* value = nullptr;
    dt_find_object_member_by_key(tree, object, dt::Value(DT_NO_TREE, nullptr, DT_STRING, key), &value, nullptr);
    return readNumber(value, out);
}

bool readSegment(dt_datatree_d* tree, dt_value_d* element, TLBezier<TracePoint>& segment)
{
    dt_object_d* object = nullptr;
    if (!element || dt_value_data_as(&object, element, DT_OBJECT) != DT_OK || !object)
        return false;
    // Control points come from two parallel arrays, the end points from plain members: x0, y0 is
    // the start and x1, y1 the end. The chain stops at the first bad number and may leave segment
    // half filled, so the caller must drop it on false.
    return queryNumber("select .control_points_x<0>", element, segment.mControl0.x) &&
           queryNumber("select .control_points_y<0>", element, segment.mControl0.y) &&
           queryNumber("select .control_points_x<1>", element, segment.mControl1.x) &&
           queryNumber("select .control_points_y<1>", element, segment.mControl1.y) &&
           readMember(tree, object, "x0", segment.mStart.x) && readMember(tree, object, "y0", segment.mStart.y) &&
           readMember(tree, object, "x1", segment.mEnd.x) && readMember(tree, object, "y1", segment.mEnd.y);
}

// Turns one row of the query result into a stroke. It returns nothing, so errors travel through
// context->failed, and the stroke is appended only once all its segments are read.
void _walk_array_elements(dt_datatree_d* tree, dt_array_d*, dt_value_d* element, size_t index)
{
    auto* context = static_cast<LoadContext*>(dt_get_datatree_userdata(tree));
    if (!context || context->failed)
        return;
    char* text = nullptr;
    dt_format_value(tree, element, &text, DT_FALSE);
    TRACE_ALWAYS("value:\n%s\n", text ? text : "");
    dt_free(reinterpret_cast<void**>(&text));

    TStroke<TracePoint> stroke;
    // RAD and SEG are the names that the query in Letter::load gives to the file's radii and
    // segments members.
    dt::Value radius = dt::Command("select .RAD").query(element);
    if (radius.isNull() || dt_value_data_as(&stroke.mRadius, radius, DT_INT) != DT_OK) {
        TRACE_ALWAYS("Line %zu: \"radii\" is missing or no integer", index);
        context->failed = true;
        return;
    }
    dt::Value segments = dt::Command("select .SEG").query(element);
    dt_array_d* array = nullptr;
    size_t count = 0;
    if (!segments.isNull() && dt_value_data_as(&array, segments, DT_ARRAY) == DT_OK && array)
        dt_array_elem_count(DT_NO_TREE, array, &count);
    // A stroke without segments has no samples and could never be judged.
    if (count == 0) {
        TRACE_ALWAYS("Line %zu: \"segments\" is missing or empty", index);
        context->failed = true;
        return;
    }
    stroke.mSegments.reserve(count);
    for (size_t k = 0; k < count; ++k) {
        dt_value_d* item = nullptr;
        dt_array_elem_at(DT_NO_TREE, array, k, &item);
        TLBezier<TracePoint> segment;
        // One bad segment refuses the whole file, not just this stroke.
        if (!readSegment(DT_NO_TREE, item, segment)) {
            TRACE_ALWAYS("Line %zu, segment %zu: a point member is missing or no number", index, k);
            context->failed = true;
            return;
        }
        stroke.mSegments.push_back(segment);
    }
    context->strokes.push_back(stroke);
}

} // namespace

// LetterData

LetterData::LetterData() { dt_create_datatree(&mTree, &LetterData::_on_parse_error); }

LetterData::~LetterData()
{
    if (!mTree)
        return;
    dt_unload_datatree(mTree);
    dt_destroy_datatree(mTree);
}

void LetterData::_on_parse_error(dt_enum_compatible_t code, const char* message, const char* text, size_t row,
                                 size_t col)
{
    printf("Parsing error.\nError code: %d, error message: %s\nRow: %d, col: %d\nText: %s...\n", static_cast<int>(code),
           message ? message : "", static_cast<int>(row), static_cast<int>(col), text ? text : "");
}

// Letter

bool Letter::load(const char* path)
{
    // The holder releases the tree on every return path below, including the early failures.
    LetterData data;
    if (!data.mTree || !path || dt_load_datatree_file(data.mTree, path) != 0) {
        TRACE_ALWAYS("Load task file failed, please check the file name!!");
        return false;
    }
    dt_value_d* root = dt_root_value(data.mTree);
    char* text = nullptr;
    dt_format_value(data.mTree, root, &text, DT_FALSE);
    TRACE_ALWAYS("cloned value:\n%s\n", text ? text : "");
    dt_free(reinterpret_cast<void**>(&text));

    dt::Value lines;
    if (root)
        lines = dt::Command("from .lines select RAD =  .radii ,SEG = .segments").query(root);
    dt_array_d* array = nullptr;
    if (lines.isNull() || dt_value_data_as(&array, lines, DT_ARRAY) != DT_OK || !array) {
        TRACE_ALWAYS("Invalid dt_array_t value");
        return false;
    }
    // The query leaves out a line that lacks one of its members.
    size_t rows = 0, lineCount = 0;
    dt_array_elem_count(DT_NO_TREE, array, &rows);
    dt::Value allLines = dt::Command("select .lines").query(root);
    dt_array_d* source = nullptr;
    if (!allLines.isNull() && dt_value_data_as(&source, allLines, DT_ARRAY) == DT_OK && source)
        dt_array_elem_count(DT_NO_TREE, source, &lineCount);
    // Compares the counts because a dropped line would otherwise load as a letter with a stroke
    // missing: 2 rows from 3 lines is refused.
    if (rows != lineCount) {
        TRACE_ALWAYS("%s: %zu of %zu lines lack \"radii\" or \"segments\"", path, lineCount - rows, lineCount);
        return false;
    }
    LoadContext context;
    // The rows are the query's own copy, outside the tree; the reader finds
    // its context through the tree it is handed.
    dt_set_datatree_userdata(data.mTree, &context);
    for (size_t k = 0; k < rows && !context.failed; ++k) {
        dt_value_d* element = nullptr;
        dt_array_elem_at(DT_NO_TREE, array, k, &element);
        _walk_array_elements(data.mTree, array, element, k);
    }
    // The context is a local of this call, so the tree must not keep its address.
    dt_set_datatree_userdata(data.mTree, nullptr);
    if (context.failed) {
        TRACE_ALWAYS("Task file %s refused: the letter is left as it was", path);
        return false;
    }
    // Copies into a new vector and swaps at the end, so an exception while copying leaves the
    // letter unchanged. Strokes add up over calls: 2 held and 3 read give 5. Pointers from
    // currentStroke do not survive a successful load.
    std::vector<TStroke<TracePoint>> strokes;
    strokes.reserve(mStrokes.size() + context.strokes.size());
    strokes.insert(strokes.end(), mStrokes.begin(), mStrokes.end());
    strokes.insert(strokes.end(), context.strokes.begin(), context.strokes.end());
    mStrokes.swap(strokes);
    return true;
}

bool Letter::load()
{
    if (mCharacter == 0) {
        TRACE_ALWAYS("Uninited Letter!!");
        return false;
    }
    // The prefixes keep 'B' and 'b' apart even where file names ignore case; digits have none, so
    // '7' gives tasks/7.task.
    const char c = mCharacter;
    char name[32];
    if (c >= 'A' && c <= 'Z')
        snprintf(name, sizeof name, "tasks/upper_%c.task", c);
    else if (c >= 'a' && c <= 'z')
        snprintf(name, sizeof name, "tasks/lower_%c.task", c);
    else if (c >= '0' && c <= '9')
        snprintf(name, sizeof name, "tasks/%c.task", c);
    else {
        TRACE_ALWAYS("Unexpected Letter!!");
        return false;
    }
    return load(name);
}

// Offsets add up: two calls with (10, 0) move the curves by 20. All four points shift together,
// which keeps each curve's shape.
void Letter::resetPosition(const TracePoint& offset)
{
    for (TStroke<TracePoint>& stroke : mStrokes)
        for (TLBezier<TracePoint>& segment : stroke.mSegments)
            for (TracePoint* p : {&segment.mStart, &segment.mEnd, &segment.mControl0, &segment.mControl1}) {
                p->x += offset.x;
                p->y += offset.y;
            }
}

// Uses the hit radius as the sample spacing, so a larger tolerance also means fewer samples.
void Letter::initPoints()
{
    for (TStroke<TracePoint>& stroke : mStrokes)
        stroke.InitPointsSym(static_cast<float>(stroke.mRadius));
}

void Letter::goNextStroke()
{
    // With three strokes mCurStroke goes 0, 1, 2; the next call sets mFinished and leaves it at 2,
    // so currentStroke still returns the last stroke. A letter without strokes finishes at the
    // first call.
    if (static_cast<size_t>(mCurStroke) + 1 < mStrokes.size())
        ++mCurStroke;
    else
        mFinished = 1;
}

TStroke<TracePoint>* Letter::currentStroke()
{
    if (mCurStroke < 0 || static_cast<size_t>(mCurStroke) >= mStrokes.size())
        return nullptr;
    return &mStrokes[static_cast<size_t>(mCurStroke)];
}

// Stroke

Stroke::Stroke() : mPoints(new Tracable::TracablePoints<TracePoint>) {}

Stroke::~Stroke() { delete mPoints; }

// Copies the points, so the caller keeps its array. A null array or a count of 0 or less leaves
// the stroke empty, and tracing then gives false. The last argument is ignored and mRadius is not
// changed here.
void Stroke::SetPoints(const TracePoint* points, int count, int)
{
    mPoints->mPoints.clear();
    mPoints->mVisited.clear();
    if (!points || count <= 0)
        return;
    mPoints->mPoints.assign(points, points + count);
    mPoints->mVisited.assign(static_cast<size_t>(count), false);
}

bool Stroke::StartRecord(const TracePoint& p) { return mPoints->tracing(p, 3); }

bool Stroke::UpdateRecord(const TracePoint& p) { return mPoints->tracing(p, 3); }

// tracing runs first because this very touch may mark the last sample, which IsRecordComplete then
// sees.
bool Stroke::FinishRecord(const TracePoint& p) { return mPoints->tracing(p, 3) && IsRecordComplete(); }

// Looks only at the mark of the last sample, not at the ones before it. The empty check must come
// first, as back() needs an element.
bool Stroke::IsRecordComplete() const { return !mPoints->mVisited.empty() && mPoints->mVisited.back(); }

// LetterTracingManager

LetterTracingManager::~LetterTracingManager()
{
    for (Stroke* stroke : mStrokes)
        delete stroke;
}

// The manager owns the new stroke until its destructor. mStrokes and mFinished grow together,
// since FinishRecord uses one index for both.
void LetterTracingManager::AddStroke(const TracePoint* points, int count, int unused)
{
    Stroke* stroke = new Stroke;
    stroke->SetPoints(points, count, unused);
    mStrokes.push_back(stroke);
    mFinished.push_back(false);
}

Stroke* LetterTracingManager::current() const
{
    if (mCurrentStroke < 0 || static_cast<size_t>(mCurrentStroke) >= mStrokes.size())
        return nullptr;
    return mStrokes[static_cast<size_t>(mCurrentStroke)];
}

bool LetterTracingManager::StartRecordStroke(const TracePoint& p)
{
    Stroke* stroke = current();
    return stroke && stroke->StartRecord(p);
}

bool LetterTracingManager::UpdateRecord(const TracePoint& p)
{
    Stroke* stroke = current();
    return stroke && stroke->UpdateRecord(p);
}

// Marks the current stroke whatever samples were reached, and does not move on; that is left to
// SkipStroke.
void LetterTracingManager::FinishRecord()
{
    if (current())
        mFinished[static_cast<size_t>(mCurrentStroke)] = true;
}

void LetterTracingManager::SkipStroke()
{
    // Stops at the last stroke, so once there is a stroke the index stays valid for current().
    if (static_cast<size_t>(mCurrentStroke) + 1 < mStrokes.size())
        ++mCurrentStroke;
}
