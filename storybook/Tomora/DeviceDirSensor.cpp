/*
 * Turns accelerometer readings into two kinds of report. Each tick runs two half steps; a half
 * step feeds a clocked ring of unit directions for the shake analysis, and separately grades the
 * raw x reading against tilt bands fixed at construction. Shakes are judged only on a full ring,
 * and tilt is reported only when the grade changes. Both reports go to the owner's callback, which
 * is not owned here and must stay valid while the sensor ticks.
 */
#include "Tomora/DeviceDirSensor.h"

#include "ConfigSystem/ConfigFile.h"
#include "GEBase/Math/FloatHack.h"
#include "GeneralLibrary/InputSystem/InputManager.h"
#include "Tomora/DeviceDirSensor_imp.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace Tomora {

namespace {

const char* const kDefaultTiltRange = "18,4,-4,-18";

GameAccelerometer& accelerometer() { return InputManager::instance().getAccelerometer(); }

bool isShakeSeparator(char c) { return c == ',' || c == ';' || c == ' '; }
bool isTiltSeparator(char c) { return c == ',' || c == ' '; }

float lengthSquared(const tMath::tVector<float, 3>& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }

// The four integers of a tilt range: a comma or blank ends a number, a
// separator right after another one stays in the next number's text, the
// rest after the fourth number is ignored; a missing number is 0.
void parseTiltRange(const char* text, int out[4])
{
    out[0] = out[1] = out[2] = out[3] = 0;
    int count = 0;
    size_t start = 0;
    const size_t length = std::strlen(text);
    for (size_t i = 0; i < length && count < 4; ++i) {
        // With "18, 4" the comma ends 18 and the blank sits at the new start, so it is skipped
        // here and stays in the text " 4", where atoi passes over it.
        if (!isTiltSeparator(text[i]) || i == start)
            continue;
        out[count++] = std::atoi(std::string(text + start, i - start).c_str());
        start = i + 1;
    }
    if (count < 4 && start < length)
        out[count] = std::atoi(text + start);
}

} // namespace

float DeviceDirSensor_imp::levelThreshold[3] = {1.0f, 4.0f, 7.0f};
bool DeviceDirSensor_imp::firstConstruction = true;

DeviceDirSensor_imp::DeviceDirSensor_imp(DeviceDirSensorCallback* callback) : mCallback(callback)
{
    // The thresholds are shared, so only the first sensor reads them; later ones use what it left.
    if (firstConstruction) {
        firstConstruction = false;
        readShakeLevels();
    }
    readTiltBands();
}

DeviceDirSensor_imp::~DeviceDirSensor_imp() { delete[] mTiltBoundaries; }

void DeviceDirSensor_imp::readShakeLevels()
{
    char text[64] = "";
    if (!gConfigFile.getProperty_String("Root.ShakeLevels", text, sizeof(text)))
        return;
    // Up to three numbers; a threshold without a number keeps its default.
    const char* p = text;
    for (int level = 0; level < 3 && *p;) {
        while (*p && isShakeSeparator(*p))
            ++p;
        if (!*p)
            break;
        char* end = nullptr;
        const float value = std::strtof(p, &end);
        if (end != p)
            levelThreshold[level] = value;
        // The level advances even when no number was read, which keeps positions aligned: "2;x;9"
        // sets levels 0 and 2 and leaves level 1 at 4.
        ++level;
        while (*p && !isShakeSeparator(*p))
            ++p;
    }
}

void DeviceDirSensor_imp::readTiltBands()
{
    char levels[64] = "";
    mTiltLevels = 2;
    if (gConfigFile.getProperty_String("Root.AccTiltLevels", levels, sizeof(levels)) && levels[0]) {
        const int n = std::atoi(levels);
        // The count stays within 1 to 16, so the division by n below is never by zero and the
        // table stays small.
        if (n >= 1)
            mTiltLevels = n > kMaxTiltLevels ? kMaxTiltLevels : n;
    }

    char range[65] = "";
    if (!gConfigFile.getProperty_String("Root.TiltValueRange", range, sizeof(range)) || !range[0])
        std::strcpy(range, kDefaultTiltRange);
    int ends[4];
    parseTiltRange(range, ends);

    const int n = mTiltLevels;
    // Two runs of n + 1 edges lie back to back. With two levels and the default range they are 18,
    // 11, 4 and -4, -11, -18.
    mTiltBoundaries = new int[2 * (n + 1)];
    for (int pair = 0; pair < 2; ++pair) {
        int* run = mTiltBoundaries + pair * (n + 1);
        const int start = ends[pair * 2];
        const int end = ends[pair * 2 + 1];
        const int step = (end - start) / n;
        run[0] = start;
        for (int i = 1; i <= n; ++i)
            run[i] = run[i - 1] + step;
        // Integer division can drop a remainder, so the last edge is set exactly and the last band
        // absorbs it: 18 to 4 in three levels gives 18, 14, 10, 4.
        run[n] = end;
    }
}

void DeviceDirSensor_imp::internalTick(int ms)
{
    GameAccelerometer& accel = accelerometer();
    // In any other mode the clock, the ring and the last tilt grade all stay as they were.
    if (accel.getMode() != 1)
        return;
    Quorvel::Selk::tAccelerometerData data{};
    accel.getAccelData(data);

    mElapsed += ms;
    if (mElapsed >= mSamplePeriod) {
        // The overshoot lengthens the next interval.
        mElapsed = mSamplePeriod - mElapsed;
        const tMath::tVector<float, 3> raw(static_cast<float>(data.accelX), static_cast<float>(data.accelY),
                                          static_cast<float>(data.accelZ));
        // A zero reading has no direction: it stays out of the ring.
        if (lengthSquared(raw) > 0.0f) {
            mRing.push(tMath::tVectorNormalize(raw));
            if (mRing.full())
                analyseShake();
        }
    }

    // The bands are fixed at construction: a reading equal to the last one
    // has the grade already reported.
    if (mHaveTiltReading && data.accelX == mLastTiltReading)
        return;
    mHaveTiltReading = true;
    mLastTiltReading = data.accelX;
    const int grade = tiltGrade(data.accelX);
    if (grade != mLastTiltGrade) {
        mLastTiltGrade = grade;
        TRACE_ALWAYS("[Accelerometer] Tilt %d %d\n", data.accelX, grade);
        if (mCallback)
            mCallback->onTiltDeviceNotify(grade);
    }
}

// Measures how far the eight directions scatter around their normalized mean. The scatter must be
// larger in the second half of the ring than in the first, and its total picks the level.
void DeviceDirSensor_imp::analyseShake()
{
    tMath::tVector<float, 3> mean(0.0f, 0.0f, 0.0f);
    for (const tMath::tVector<float, 3>& sample : mRing)
        mean = mean + sample;
    // Directions that cancel out leave a zero mean rather than a NaN.
    if (lengthSquared(mean) > 0.0f)
        mean = tMath::tVectorNormalize(mean);

    float total = 0.0f;
    float early = 0.0f;
    float late = 0.0f;
    int i = 0;
    for (const tMath::tVector<float, 3>& sample : mRing) {
        // Both vectors have length 1 at most, so a distance is about 2 at most and the total of
        // eight about 16, the scale the thresholds are compared on.
        const float d = FloatHack::FastSqrt1(lengthSquared(mean - sample));
        total += d;
        if (i <= 3)
            early += d;
        else
            late += d;
        ++i;
    }
    if (late <= early)
        return;
    int level = -1;
    // Tested from the highest threshold down so the strongest level wins; with the defaults a
    // total of 5 passes 4 but not 7 and gives level 1.
    if (total > levelThreshold[2])
        level = 2;
    else if (total > levelThreshold[1])
        level = 1;
    else if (total > levelThreshold[0])
        level = 0;
    if (level < 0)
        return;
    if (mCallback)
        mCallback->onShakeDeviceNotify(level, total);
    // Emptying the ring keeps the same motion from being reported again: eight new samples are
    // needed before the next analysis.
    mRing.resize(0);
}

// A band includes its upper edge and excludes its lower one, so edges must descend for a band to
// match. With the default bands 18 to 12 gives -2, 11 to 5 gives -1, 4 to -3 gives 0, -4 to -10
// gives 1 and -11 to -17 gives 2. A reading outside both runs also gives 0.
int DeviceDirSensor_imp::tiltGrade(int x) const
{
    const int n = mTiltLevels;
    const int* b = mTiltBoundaries;
    for (int i = 0; i < n; ++i)
        if (b[i] >= x && b[i + 1] < x)
            return i - n;
    for (int k = 0; k < n; ++k)
        if (b[n + 1 + k] >= x && b[n + 2 + k] < x)
            return k + 1;
    return 0;
}

DeviceDirSensor::DeviceDirSensor(DeviceDirSensorCallback* callback) : mImp(new DeviceDirSensor_imp(callback)) {}

DeviceDirSensor::~DeviceDirSensor() { delete mImp; }

void DeviceDirSensor::tick(int ms)
{
    // Each half step can take its own sample, so a 40 ms frame can add two directions to the ring.
    const int half = ms >> 1;
    mImp->internalTick(half);
    mImp->internalTick(half);
}

// Reads the accelerometer directly rather than the ring, so it needs no earlier tick. A zero
// reading also returns false, and dir is left untouched on failure.
bool DeviceDirSensor::getDir(tMath::tVector<float, 3>& dir) const
{
    GameAccelerometer& accel = accelerometer();
    if (accel.getMode() != 1)
        return false;
    Quorvel::Selk::tAccelerometerData data{};
    accel.getAccelData(data);
    const tMath::tVector<float, 3> raw(static_cast<float>(data.accelX), static_cast<float>(data.accelY),
                                      static_cast<float>(data.accelZ));
    if (lengthSquared(raw) <= 0.0f)
        return false;
    dir = tMath::tVectorNormalize(raw);
    return true;
}

} // namespace Tomora
