// The tilt and shake sensor: turns the accelerometer's readings into a shake
// level and a signed tilt grade for its owner, ticked once per frame.
#pragma once

namespace tMath {
template <typename T, int N>
struct tVector;
}

namespace Tomora {

// The receiver of the sensor's reports.
class DeviceDirSensorCallback {
public:
    // A shake of level 0, 1 or 2; intensity is the analysed motion.
    virtual void onShakeDeviceNotify(int level, float intensity) = 0;
    // The tilt grade differs from the one reported last.
    virtual void onTiltDeviceNotify(int grade) = 0;
};

class DeviceDirSensor_imp;

class DeviceDirSensor {
public:
    // Reads the sensor's configuration keys; a null callback hears nothing.
    explicit DeviceDirSensor(DeviceDirSensorCallback* callback);
    ~DeviceDirSensor();
    DeviceDirSensor(const DeviceDirSensor&) = delete;
    DeviceDirSensor& operator=(const DeviceDirSensor&) = delete;

    // One frame of ms milliseconds, as two half steps.
    void tick(int ms);
    // The unit vector of the current reading; false unless the accelerometer
    // is in mode 1.
    bool getDir(tMath::tVector<float, 3>& dir) const;

    DeviceDirSensor_imp* imp() const { return mImp; }

private:
    DeviceDirSensor_imp* mImp;
};

} // namespace Tomora
