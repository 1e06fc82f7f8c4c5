// Motion track name lists ("MotionTrack.txt"): the input is read as the
// list and every number it gave is looked up.
// Sample seeds: Data/Sample/MiniGames/Climb/MotionTrack/MotionTrack.txt
#include "FuzzSupport.h"

#include "GE2D/Map/Motion2DDataManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Quiet();
    const std::string path = fuzz::WriteScratch("MotionTrack.txt", data, size);
    Motion2DDataManager& manager = Motion2DDataManagerSingleton::instance();
    manager.LoadMotionName2ID(path.c_str());
    for (int number = -1; manager.getMotionNameByID(number) || number < 1; ++number)
        (void)manager.getMotionNameByID(number);
    return 0;
}
