// The sensor's state: the ring of the last eight sample directions, the
// sampling clock and the tilt bands.
#pragma once
#include "GEBase/Math/tVector.h"
#include "Tomora/DeviceDirSensor.h"
#include "Tomora/RingBuffer.h"

namespace Tomora {

class DeviceDirSensor_imp {
public:
    // The most grades on each side of neutral: bounds the band table.
    static constexpr int kMaxTiltLevels = 16;

    explicit DeviceDirSensor_imp(DeviceDirSensorCallback* callback);
    ~DeviceDirSensor_imp();
    DeviceDirSensor_imp(const DeviceDirSensor_imp&) = delete;
    DeviceDirSensor_imp& operator=(const DeviceDirSensor_imp&) = delete;

    // One half step of ms milliseconds.
    void internalTick(int ms);
    // The grade of a raw x reading against the tilt bands.
    int tiltGrade(int x) const;

    int tiltLevelCount() const { return mTiltLevels; }
    // 2 * (N + 1) entries: a's run, then c's.
    const int* tiltBoundaries() const { return mTiltBoundaries; }
    int lastTiltGrade() const { return mLastTiltGrade; }
    int elapsed() const { return mElapsed; }
    unsigned sampleCount() const { return mRing.size(); }

    // The shake thresholds of levels 0 to 2, shared by every sensor and read
    // from the configuration by the first one constructed.
    static float levelThreshold[3];
    static bool firstConstruction;

private:
    void readShakeLevels();
    void readTiltBands();
    void analyseShake();

    RingBuffer<tMath::tVector<float, 3>, 8u> mRing;
    DeviceDirSensorCallback* mCallback;
    int mSamplePeriod = 20;
    int mElapsed = 0;
    int* mTiltBoundaries = nullptr;
    int mTiltLevels = 2;
    int mLastTiltGrade = -1;
    // The x reading that mLastTiltGrade was last worked out from.
    int mLastTiltReading = 0;
    bool mHaveTiltReading = false;
};

} // namespace Tomora
