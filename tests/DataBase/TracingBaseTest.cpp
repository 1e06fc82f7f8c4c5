// Letters to trace: task files read into strokes (and refused whole when a
// member is missing or of the wrong kind), the samples laid along the
// curves, the hit test and the window a moving finger is judged in, and the
// stroke recorder built on the same judging.
#include "DataBase/TracingBase.h"

#include "DataBaseTestSupport.h"

#include <filesystem>

namespace {

using Tracable::TLBezier;
using Tracable::TracablePoints;
using Tracable::TStroke;

// A task file of one stroke and one segment with the given members' texts.
std::string Line(const std::string& radius, const std::string& x0, const std::string& controlsX = "[5, 6]")
{
    // The arguments are pasted in as raw JSON, so a caller can supply a string where a number
    // belongs or a list that is too short. The remaining coordinates are fixed at 2, 3 and 4.
    return R"({"radii": )" + radius + R"(, "segments": [{"x0": )" + x0 +
           R"(, "y0": 2, "x1": 3, "y1": 4, "control_points_x": )" + controlsX + R"(, "control_points_y": [7, 8]}]})";
}

// Wraps one such line into a whole file. Line stays separate so that a test can put several
// strokes into one file.
std::string OneSegment(const std::string& radius, const std::string& x0, const std::string& controlsX = "[5, 6]")
{
    return R"({"lines": [)" + Line(radius, x0, controlsX) + "]}";
}

class LetterLoad : public DataBaseTest {};

TEST_F(LetterLoad, StrokesSegmentsAndNumbersAreReadAndAppended)
{
    // "120.1234" has eight characters: the text form types it as a double.
    const std::string path = writeFile("two.task", R"({"lines": [
      {"radii": 20, "segments": [
        {"x0": 120, "y0": 120.5, "x1": 120.1234, "y1": -4, "control_points_x": [1, 2], "control_points_y": [3, 4]}]},
      {"radii": 300, "segments": [
        {"x0": 0, "y0": 0, "x1": 10, "y1": 0, "control_points_x": [3, 6], "control_points_y": [0, 0]},
        {"x0": 10, "y0": 0, "x1": 20, "y1": 0, "control_points_x": [13, 16], "control_points_y": [0.25, 0]}]}
    ]})");
    Letter letter;
    // Set to something other than its start value, to show below that loading does not touch the
    // tracing position.
    letter.mCurStroke = 1;
    ASSERT_TRUE(letter.load(path.c_str()));
    ASSERT_EQ(letter.mStrokes.size(), 2u);
    const TStroke<TracePoint>& first = letter.mStrokes[0];
    EXPECT_EQ(first.mRadius, 20);
    // -1 means that no sample has been reached yet.
    EXPECT_EQ(first.mLastIndex, -1);
    EXPECT_TRUE(first.mPoints.empty()); // sampled only by initPoints
    ASSERT_EQ(first.mSegments.size(), 1u);
    const TLBezier<TracePoint>& s = first.mSegments[0];
    // Coordinates may be written as whole numbers or with a fraction, and both end up as floats.
    // The radius is stricter, as the refused 20.5 in the next test shows.
    EXPECT_EQ(s.mStart.x, 120.0f);
    EXPECT_EQ(s.mStart.y, 120.5f);
    EXPECT_EQ(s.mEnd.x, 120.1234f);
    EXPECT_EQ(s.mEnd.y, -4.0f);
    // The file lists the control points by axis: x values [1, 2] and y values [3, 4] make the
    // points (1, 3) and (2, 4).
    EXPECT_EQ(s.mControl0.x, 1.0f);
    EXPECT_EQ(s.mControl0.y, 3.0f);
    EXPECT_EQ(s.mControl1.x, 2.0f);
    EXPECT_EQ(s.mControl1.y, 4.0f);
    EXPECT_EQ(letter.mStrokes[1].mRadius, 300);
    ASSERT_EQ(letter.mStrokes[1].mSegments.size(), 2u);
    EXPECT_EQ(letter.mStrokes[1].mSegments[1].mControl0.y, 0.25f);

    // A second load appends; the tracing position is left alone.
    ASSERT_TRUE(letter.load(path.c_str()));
    // Two strokes from each load make four, and number 2 is the first stroke of the second load.
    EXPECT_EQ(letter.mStrokes.size(), 4u);
    EXPECT_EQ(letter.mStrokes[2].mSegments[0].mStart.y, 120.5f);
    EXPECT_EQ(letter.mCurStroke, 1);
    EXPECT_EQ(letter.mFinished, 0);

    Letter empty;
    // A file with an empty list of lines is valid and adds nothing, whereas a stroke with an empty
    // list of segments is refused.
    EXPECT_TRUE(empty.load(writeFile("empty.task", R"({"lines": []})").c_str()));
    EXPECT_TRUE(empty.mStrokes.empty());
}

TEST_F(LetterLoad, BadFilesAreRefusedWholeWithATrace)
{
    struct Case {
        const char* name;
        std::string text; // empty: no file at all
        const char* trace;
    };
    // The cases go from the file inward: the file itself, its list of lines, a stroke's members
    // and a segment's numbers. The radius has to be a whole number, and each list of control
    // points needs two entries. 1e300 is a valid JSON number but lies far beyond the largest
    // float, about 3.4e38. Faults inside a segment are reported with the segment's number.
    const Case cases[] = {
        {"missing", "", "Load task file failed, please check the file name!!"},
        {"unparsable", R"({"lines": [ {"radii": 20, )", "Load task file failed"},
        {"no lines", R"({"strokes": []})", "Invalid dt_array_t value"},
        {"lines no array", R"({"lines": 3})", "Invalid dt_array_t value"},
        {"no radius", R"({"lines": [{"segments": []}]})", "lack \"radii\" or \"segments\""},
        {"no segments member", R"({"lines": [{"radii": 20}]})", "lack \"radii\" or \"segments\""},
        {"fractional radius", OneSegment("20.5", "1"), "\"radii\""},
        {"string radius", OneSegment("\"twenty\"", "1"), "\"radii\""},
        {"no segments", R"({"lines": [{"radii": 20, "segments": []}]})", "\"segments\""},
        {"string coordinate", OneSegment("20", "\"one\""), "segment 0"},
        {"missing control point", OneSegment("20", "1", "[5]"), "segment 0"},
        {"missing end", R"({"lines": [{"radii": 20, "segments": [{"x0": 1, "y0": 2, "x1": 3,
            "control_points_x": [5, 6], "control_points_y": [7, 8]}]}]})",
         "segment 0"},
        {"huge coordinate", OneSegment("20", "1e300"), "segment 0"},
    };
    Letter letter;
    // The letter starts with one good stroke. Each refused file must leave exactly this stroke
    // behind, neither adding to it nor clearing it.
    ASSERT_TRUE(letter.load(writeFile("good.task", OneSegment("20", "1")).c_str()));
    for (const Case& c : cases) {
        const std::string path =
            c.text.empty() ? mFolder + "/absent.task" : writeFile(std::string(c.name) + ".task", c.text);
        // Starts as true so that the false expected below can only come from the call.
        bool loaded = true;
        const std::string traces = tracesOf([&] { loaded = letter.load(path.c_str()); });
        EXPECT_FALSE(loaded) << c.name;
        EXPECT_NE(traces.find(c.trace), std::string::npos) << c.name << ":\n" << traces;
        ASSERT_EQ(letter.mStrokes.size(), 1u) << c.name;
        EXPECT_EQ(letter.mStrokes[0].mSegments[0].mStart.x, 1.0f) << c.name;
    }
    // A later stroke's fault refuses the earlier good ones of the same file.
    const std::string mixed = R"({"lines": [)" + Line("20", "1") + R"(, {"radii": 20, "segments": []}]})";
    EXPECT_FALSE(letter.load(writeFile("mixed.task", mixed).c_str()));
    // The first stroke of the mixed file is good, so a letter that took over strokes while still
    // reading would hold two here.
    EXPECT_EQ(letter.mStrokes.size(), 1u);
}

TEST_F(LetterLoad, TheCharacterNamesItsTaskFile)
{
    std::filesystem::create_directories(mFolder + "/tasks");
    writeFile("tasks/lower_g.task", OneSegment("11", "1"));
    writeFile("tasks/7.task", OneSegment("17", "1"));
    writeFile("tasks/upper_Q.task", OneSegment("21", "1"));
    const std::filesystem::path before = std::filesystem::current_path();
    // Without a path, load looks for "tasks/" relative to the working directory, so the process
    // has to move into the test's folder.
    std::filesystem::current_path(mFolder);
    struct Case {
        char character;
        bool loads;
        int radius;
        const char* trace;
    };
    // The files differ in their radius, so the number tells which one was read: small letters come
    // from "lower_", capitals from "upper_", and digits have no prefix. A character that names no
    // file is refused with a message of its own.
    const Case cases[] = {
        {'g', true, 11, ""},
        {'7', true, 17, ""},
        {'Q', true, 21, ""},
        {'#', false, 0, "Unexpected Letter!!"},
        {0, false, 0, "Uninited Letter!!"},
        // Named right, but there is no file for it.
        {'B', false, 0, "Load task file failed"},
    };
    for (const Case& c : cases) {
        Letter letter;
        letter.mCharacter = c.character;
        bool loaded = false;
        const std::string traces = tracesOf([&] { loaded = letter.load(); });
        // Printed as a number, since one of the characters is 0 and would not show in the message.
        EXPECT_EQ(loaded, c.loads) << int(c.character);
        EXPECT_NE(traces.find(c.trace), std::string::npos) << int(c.character) << ":\n" << traces;
        if (c.loads) {
            ASSERT_EQ(letter.mStrokes.size(), 1u);
            EXPECT_EQ(letter.mStrokes[0].mRadius, c.radius);
        } else {
            EXPECT_TRUE(letter.mStrokes.empty());
        }
    }
    // The working directory belongs to the whole process, and later tests should not start in this
    // test's folder.
    std::filesystem::current_path(before);
}

// Makes a straight line out of a Bezier curve. With the control points at one and two thirds of
// the way, the curve runs at an even pace, so position is proportional to the parameter: from (0,
// 0) to (100, 0) they lie at about 33.3 and 66.7.
TLBezier<TracePoint> Straight(TracePoint from, TracePoint to)
{
    const TracePoint d(to.x - from.x, to.y - from.y);
    return TLBezier<TracePoint>(from, to, TracePoint(from.x + d.x / 3.0f, from.y + d.y / 3.0f),
                                TracePoint(from.x + 2.0f * d.x / 3.0f, from.y + 2.0f * d.y / 3.0f));
}

TEST(LetterModel, PositionSamplingAndStrokeOrder)
{
    Letter letter;
    for (int k = 0; k < 3; ++k) {
        TStroke<TracePoint> stroke;
        stroke.mSegments.push_back(Straight(TracePoint(0, 0), TracePoint(100, 0)));
        letter.mStrokes.push_back(stroke);
    }
    letter.initPoints();
    // A copy taken before the move, because resampling below replaces the stroke's points.
    const std::vector<TracePoint> sampled = letter.mStrokes[0].mPoints;
    letter.resetPosition(TracePoint(10, 20));
    // The last stroke is checked to show that the move reaches all of them. The start, the end and
    // both control points shift by the same 10 and 20, which keeps the shape.
    const TLBezier<TracePoint>& moved = letter.mStrokes[2].mSegments[0];
    EXPECT_EQ(moved.mStart.x, 10.0f);
    EXPECT_EQ(moved.mStart.y, 20.0f);
    EXPECT_EQ(moved.mEnd.x, 110.0f);
    EXPECT_NEAR(moved.mControl0.x, 10.0f + 100.0f / 3.0f, 1e-4);
    EXPECT_EQ(moved.mControl1.y, 20.0f);
    // The samples stay until the letter is sampled again.
    EXPECT_EQ(letter.mStrokes[0].mPoints[1].x, sampled[1].x);
    letter.initPoints();
    EXPECT_NEAR(letter.mStrokes[0].mPoints[1].x, sampled[1].x + 10.0f, 1e-3);
    EXPECT_NEAR(letter.mStrokes[0].mPoints[1].y, 20.0f, 1e-3);

    letter.goNextStroke();
    letter.goNextStroke();
    EXPECT_EQ(letter.mCurStroke, 2);
    EXPECT_EQ(letter.mFinished, 0);
    // Strokes 0, 1 and 2 exist. A call on the last one does not step past the end but sets
    // mFinished, so mCurStroke stays a valid index.
    letter.goNextStroke();
    EXPECT_EQ(letter.mCurStroke, 2);
    EXPECT_EQ(letter.mFinished, 1);
}

TEST(StrokeSampling, SamplesLieOneSpacingApartAndEachSegmentStartsOne)
{
    TStroke<TracePoint> stroke;
    stroke.mSegments.push_back(TLBezier<TracePoint>(TracePoint(0, 0), TracePoint(100, 0), TracePoint(100.0f / 3.0f, 0),
                                                    TracePoint(200.0f / 3.0f, 0)));
    stroke.InitPointsSym(30.0f);
    // The start, then one sample every 15 or 16 steps of 2 pixels (the float
    // sums of the steps land on either side of 30): about 30, 60 and 94;
    // the end itself is no sample.
    ASSERT_EQ(stroke.mPoints.size(), 4u);
    EXPECT_EQ(stroke.mPoints[0].x, 0.0f);
    for (size_t k = 1; k < 4; ++k) {
        // 15 steps of 2 make 30 and 16 make 32; the extra hundredth allows for rounding in the
        // float sums.
        const float gap = stroke.mPoints[k].x - stroke.mPoints[k - 1].x;
        EXPECT_GE(gap, 29.99f) << k;
        EXPECT_LE(gap, 32.01f) << k;
        EXPECT_EQ(stroke.mPoints[k].y, 0.0f);
    }
    // Three gaps of at most 32.01 end at 96.03, so the last sample stays clear of the end at 100.
    EXPECT_LT(stroke.mPoints[3].x, 97.0f);
    EXPECT_EQ(stroke.mVisited, std::vector<bool>(4, false));

    // The second segment's start is a sample even where the first ended,
    // so two samples coincide; resampling keeps the trace position.
    stroke.mSegments.push_back(Straight(TracePoint(100, 0), TracePoint(100, 100)));
    // Stands for a stroke that is already partly traced when it is sampled again.
    stroke.mLastIndex = 2;
    stroke.mVisitedCount = 3;
    stroke.InitPointsSym(30.0f);
    // Four samples from the first segment and four from the second. The visited flags grow with
    // them, one for each sample.
    ASSERT_EQ(stroke.mPoints.size(), 8u);
    EXPECT_EQ(stroke.mPoints[4].x, 100.0f);
    EXPECT_EQ(stroke.mPoints[4].y, 0.0f);
    // The same gap of 30 to 32 as before, now along y and counted anew from the start of the
    // second segment.
    EXPECT_NEAR(stroke.mPoints[5].y, 31.0f, 1.01f);
    EXPECT_EQ(stroke.mVisited.size(), 8u);
    EXPECT_EQ(stroke.mLastIndex, 2);
    EXPECT_EQ(stroke.mVisitedCount, 3);
}

TEST(StrokeJudging, HitTestTruncatesAndStaysWithinTheRadius)
{
    struct Case {
        TracePoint finger, sample;
        bool hit;
    };
    // The radius is 30, with 900 as its square, and a hit exactly on it counts. Coordinates are
    // cut to whole numbers first, which decides the sixth row: -10.9 and 19.5 are 30.4 apart and
    // would miss, but -10 and 19 are 29 apart and hit. The last two rows lie far outside the range
    // of int, where a plain conversion is undefined, and must still give a clear miss.
    const Case cases[] = {
        {{122, 122}, {100, 100}, false}, // 484 + 484 > 900
        {{121, 121}, {100, 100}, true},  // 441 + 441 <= 900
        {{131, 100}, {100, 100}, false}, // outside the square already
        {{130, 100}, {100, 100}, true},
        {{10.9f, 0}, {40.2f, 0}, true},  // 10 and 40: 30 apart
        {{-10.9f, 0}, {19.5f, 0}, true}, // toward zero: -10 and 19
        {{1e30f, 0}, {0, 0}, false},
        {{-1e30f, -1e30f}, {1e30f, 1e30f}, false},
    };
    // The radius is left as constructed; no samples are needed, since hits gets both points as
    // arguments.
    TracablePoints<TracePoint> points;
    for (const Case& c : cases)
        EXPECT_EQ(points.hits(c.finger, c.sample), c.hit) << c.finger.x << "," << c.finger.y;
}

TEST(StrokeJudging, TheWindowAdvancesOneSampleAndToleratesOneBehind)
{
    // Samples 10 apart along x; with radius 4 a finger hits one sample only.
    TracablePoints<TracePoint> points;
    points.mRadius = 4;
    for (int k = 0; k < 8; ++k)
        points.mPoints.push_back(TracePoint(10.0f * k, 0));
    points.mVisited.assign(8, false);

    points.mLastIndex = 4;
    // With the last sample at 4 and a window of 3, the candidates are 5, 4 and 3. The finger lies
    // on sample 6, so skipping ahead is not accepted.
    EXPECT_FALSE(points.tracing(TracePoint(60, 0), 3)); // two ahead
    EXPECT_TRUE(points.tracing(TracePoint(30, 0), 3));  // one behind: kept
    EXPECT_EQ(points.mLastIndex, 4);
    // The hit on sample 3 was tolerated but is not progress: it neither moves the position back
    // nor counts as a visit.
    EXPECT_EQ(points.mVisitedCount, 0);
    // Reaching a new sample prints the finger and the sample to standard output, which is captured
    // here for comparison.
    testing::internal::CaptureStdout();
    EXPECT_TRUE(points.tracing(TracePoint(50, 1), 3));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("testpt: (50.000000,1.000000)\t currPt: (50.000000,0.000000)"),
              std::string::npos);
    EXPECT_EQ(points.mLastIndex, 5);
    EXPECT_EQ(points.mVisitedCount, 1);
    EXPECT_TRUE(points.tracing(TracePoint(40, 0), 3)); // behind again
    EXPECT_TRUE(points.tracing(TracePoint(50, 0), 3)); // a revisit
    // Sample 5 already has its visited flag, so hitting it again does not raise the count.
    EXPECT_EQ(points.mVisitedCount, 1);
    // Resuming is judged at the last sample reached, not at the first.
    EXPECT_TRUE(points.verifyBegin(TracePoint(50, 0)));
    EXPECT_FALSE(points.verifyBegin(TracePoint(0, 0)));

    // Where several candidates are hit the most advanced one wins: 5, 4, 3.
    TracablePoints<TracePoint> stacked;
    // All samples share one point, so every candidate is hit and only the order in which they are
    // tried decides.
    stacked.mPoints.assign(8, TracePoint(0, 0));
    stacked.mVisited.assign(8, false);
    stacked.mLastIndex = 4;
    EXPECT_TRUE(stacked.tracing(TracePoint(0, 0), 3));
    EXPECT_EQ(stacked.mLastIndex, 5);

    // Before the first hit the candidates wrap: 0, then the last samples.
    points.mLastIndex = -1;
    points.mVisited.assign(8, false);
    // With nothing reached yet, the window of 3 covers samples 0, 7 and 6. The finger on sample 7
    // therefore jumps straight to the end.
    EXPECT_TRUE(points.tracing(TracePoint(70, 0), 3));
    EXPECT_EQ(points.mLastIndex, 7);
    // Reaching the last sample is enough here, although most of the eight were never visited.
    EXPECT_TRUE(points.isComplete());
    EXPECT_FALSE(points.tracing(TracePoint(0, 0), -2));
}

TEST(StrokeJudging, AStrokeWithoutSamplesIsNeverJudged)
{
    TStroke<TracePoint> stroke;
    // Without segments there is nothing to sample, so the list stays empty. The three questions
    // below must then be answered with no instead of reading a sample that is not there.
    stroke.InitPointsSym(30.0f);
    EXPECT_FALSE(stroke.tracing(TracePoint(0, 0), 3));
    EXPECT_FALSE(stroke.verifyBegin(TracePoint(0, 0)));
    EXPECT_FALSE(stroke.isComplete());
}

TEST(LetterTracingManager, RecordsStrokesGivenAsPoints)
{
    LetterTracingManager manager;
    // Nothing to record yet: the calls do nothing.
    EXPECT_FALSE(manager.StartRecordStroke(TracePoint(0, 0)));
    EXPECT_FALSE(manager.UpdateRecord(TracePoint(0, 0)));
    manager.FinishRecord();
    manager.SkipStroke();
    EXPECT_EQ(manager.mCurrentStroke, 0);

    const TracePoint line[] = {{0, 0}, {40, 0}, {80, 0}};
    manager.AddStroke(line, 3, 0);
    // A count of zero and a null array are both accepted and still add a stroke, so stroke numbers
    // follow the order of the calls.
    manager.AddStroke(line, 0, 0);
    manager.AddStroke(nullptr, 5, 0);
    ASSERT_EQ(manager.mStrokes.size(), 3u);
    EXPECT_EQ(manager.mFinished, std::vector<bool>(3, false));
    Stroke& first = *manager.mStrokes[0];
    // The finger need not be exactly on the first point; (2, 2) is close enough to (0, 0).
    EXPECT_TRUE(manager.StartRecordStroke(TracePoint(2, 2)));
    EXPECT_FALSE(first.IsRecordComplete());
    EXPECT_TRUE(manager.UpdateRecord(TracePoint(41, 0)));
    // A finger lifted far from the line is refused, and the refusal does not end the recording:
    // the next call, near the last point, completes the same stroke.
    EXPECT_FALSE(first.FinishRecord(TracePoint(80, 200)));
    EXPECT_TRUE(first.FinishRecord(TracePoint(79, 1)));
    EXPECT_TRUE(first.IsRecordComplete());
    // The stroke knows by itself that it is complete; this call carries the result over into the
    // manager's list.
    manager.FinishRecord();
    EXPECT_TRUE(manager.mFinished[0]);

    manager.SkipStroke();
    // Finishing a recording did not move on to the next stroke, as this skip goes from 0 to 1.
    EXPECT_EQ(manager.mCurrentStroke, 1);
    // A stroke without samples records nothing.
    EXPECT_FALSE(manager.StartRecordStroke(TracePoint(0, 0)));
    EXPECT_FALSE(manager.mStrokes[1]->IsRecordComplete());
    manager.SkipStroke();
    manager.SkipStroke();
    // Of the two skips, the first goes to stroke 2 and the second finds no further stroke and
    // stays there.
    EXPECT_EQ(manager.mCurrentStroke, 2);
    // The shape counts as completed once the last stroke has been skipped, even though stroke 0 is
    // the only one with a completed recording.
    EXPECT_TRUE(manager.IsShapeCompleted());
    EXPECT_EQ(manager.GetStrokeResult(), 1);
}

} // namespace
