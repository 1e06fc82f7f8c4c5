// The catch game's own settings, read from its parameter file: creation
// timing and counts, screen borders and lines, the vehicle, the radio lines,
// the weighted item types and the sound-cue names.
#pragma once
#include <string>
#include <vector>

#include "GEBase/Math/tVector.h"

class ConfigFile;

// A float key of the parameter file as an int: truncated toward zero, NaN as
// 0 and values beyond the int range saturated (data may hold any number).
int CatchObjectTruncate(float value);

// Reads a float key into value; an absent or mistyped key leaves value as it
// was, which is how the catch game's float settings keep an earlier load's.
bool CatchObjectReadFloat(ConfigFile* file, const char* key, float& value);

// The most entries a counted list of the file ("...Count") gets: the count is
// outside input, and a wild one must not exhaust memory.
constexpr int kCatchObjectMaxListCount = 256;

// A list count read from the file, 0 for none, at most kCatchObjectMaxListCount.
int CatchObjectReadCount(ConfigFile* file, const char* key);

class CatchObjectParamGame {
public:
    struct ItemType {
        float frequency = 0.0f;  // a relative weight; truncated when drawn
        std::string baseType;    // "Normal", "Effect", "Letter", "TTItem", "Physical" or "Clickable"
    };

    void Load(ConfigFile* file);

    bool mDebug = false;
    float mCreateIntervalMin = 0.0f;
    float mCreateIntervalMax = 0.0f;
    float mCreateIntervalMinEx = 0.0f;
    float mCreateIntervalMaxEx = 0.0f;
    float mCreateCount2Rate = 0.0f;
    int mCreateCountMinEx = 0;
    int mCreateCountMaxEx = 0;
    int mCleanBorder = 0;
    int mScreenBottom = 0;
    int mScreenTop = 0;
    int mBorderLeft = 0;
    int mBorderRight = 0;
    int mBorderUp = 0;
    int mBorderDown = 0;
    int mGoal = 0;
    int mHighScoreMin = 0;
    float mTotalTime = 0.0f;
    float mFirstHalfTime = 0.0f;
    float mRollingSpeed = 0.0f;
    float mRollingSpeedEx = 0.0f;
    float mRollingLoop = 0.0f;
    float mDisappearLine = 0.0f;
    float mMidLine = 0.0f;
    float mAppearLine = 0.0f;
    int mVehicleJudgeWidth = 0;
    int mVehicleJudgeHeight = 0;
    float mVehicleSpeed = 0.0f;
    float mVehicleSpeedEx = 0.0f;
    int mVehicleStartPosY = 0;
    int mVehicleStartPosX = 0;
    float mVehicleStunTime = 0.0f;
    float mVehicleSpeedUpTime = 0.0f;
    // Boxes as three floats with z 0, as the vehicle's tests take them.
    tMath::tVector<float, 3> mCheckGetInAA{0.0f, 0.0f, 0.0f};
    tMath::tVector<float, 3> mCheckGetInBB{0.0f, 0.0f, 0.0f};
    tMath::tVector<float, 3> mCheckGetCatchedAA{0.0f, 0.0f, 0.0f};
    tMath::tVector<float, 3> mCheckGetCatchedBB{0.0f, 0.0f, 0.0f};
    tMath::tVector<float, 3> mCheckNoCatchAA{0.0f, 0.0f, 0.0f};
    tMath::tVector<float, 3> mCheckNoCatchBB{0.0f, 0.0f, 0.0f};
    float mVehicleBorder = 0.0f;
    tMath::tVector<float, 3> mRadioPoint{0.0f, 0.0f, 0.0f};
    bool mEnableLeft = false;
    bool mEnableRight = false;
    bool mEnableUp = false;
    bool mEnableDown = false;
    std::vector<float> mRadioLines;
    std::string mSoundBGM;
    std::string mSoundTargetCatched;
    std::string mSoundObstacleCatched;
    std::string mSoundYouWin;
    std::string mSound321Go;
    std::string mSoundTimesUp;
    std::vector<ItemType> mItemTypes;
    std::string mSound[7];  // "CatchObject.Sound.Sound1" to "Sound7"
};
