// Motion track files: the input is a track of the track folder; a track
// that loads is played by an instance over and past its whole time.
// Sample seeds: Data/Sample/MiniGames/Climb/MotionTrack/*.xml
#include "FuzzSupport.h"

#include <cmath>
#include <cstring>

#include "GE2D/Map/IMotionEvent.h"
#include "GE2D/Map/Motion2DDataManager.h"
#include "GE2D/Map/MotionInstance.h"

namespace {

struct Listener : IMotionEvent {
    bool HandleMotionEvent(eMotionEvent, const char*) override { return true; }
    bool HandleMotionAnimation(int) override { return true; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Quiet();
    const std::string path = fuzz::WriteScratch("track.xml", data, size);
    const std::string folder = path.substr(0, path.find_last_of('/'));
    if (folder.size() >= sizeof Motion2DDataManager::sMotionTrackPath)
        return 0;
    std::strcpy(Motion2DDataManager::sMotionTrackPath, folder.c_str());
    Listener listener;
    MotionInstance instance(&listener);
    if (!instance.init("track", false))
        return 0;
    const RealTimeCurveMovement& movement = *instance.mMovement;
    const float total = movement.mTotalTime;
    instance.setStatus(0, true, false);
    tMath::tVector<float, 2> pos;
    for (int step = 0; step <= 40; ++step) {
        instance.update(std::isfinite(total) && total > 0 ? total / 32 : 0.25f);
        instance.getPosValue(pos);
    }
    for (float t : {-1.0f, 0.0f, 0.5f, 1.0f, 3.0f, 1e9f})
        movement.get_pos_value(t, nullptr, &pos);
    return 0;
}
