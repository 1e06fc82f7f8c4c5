/*
 * Copies the settings of a parameter file into plain members, key by key. Load may run again on
 * the same object, and then kept and fresh values mix: floats read straight into members survive
 * an absent key, while the vectors, the second-half counts and the second-item rate start from
 * zero and both lists are rebuilt. The small readers above Load hold the rules for missing, odd
 * and oversized values.
 */
#include "MiniGames/CatchObject/FrameWork/CatchObjectParamGame.h"

#include <climits>
#include <cstdio>

#include "ConfigSystem/ConfigFile.h"
#include "GEBase/trace.h"

int CatchObjectTruncate(float value)
{
    // NaN is the one value unequal to itself. It would fail both range tests below and reach the
    // cast, whose result is undefined for it.
    if (value != value)
        return 0;
    if (value <= static_cast<float>(INT_MIN))
        return INT_MIN;
    // INT_MAX has no exact float and rounds up to 2147483648. The >= saturates that value as well,
    // and the next smaller float, 2147483520, fits an int. In between, 2.9 gives 2 and -2.9 gives
    // -2.
    if (value >= static_cast<float>(INT_MAX))
        return INT_MAX;
    return static_cast<int>(value);
}

bool CatchObjectReadFloat(ConfigFile* file, const char* key, float& value)
{
    // Reading into a local keeps value untouched on failure, whatever the failed call does to its
    // argument.
    float read = 0.0f;
    if (!file->getProperty_Real(key, read))
        return false;
    value = read;
    return true;
}

// Callers loop from 1 to the result, so a zero or negative count yields an empty list, and a count
// of 1000 yields 256 entries and a trace line.
int CatchObjectReadCount(ConfigFile* file, const char* key)
{
    int count = 0;
    file->getProperty_Int(key, count);
    if (count <= 0)
        return 0;
    if (count > kCatchObjectMaxListCount) {
        trace(__FILE__, __LINE__, false, false, false, "CatchObject: %s is %d; only the first %d are read", key, count,
              kCatchObjectMaxListCount);
        return kCatchObjectMaxListCount;
    }
    return count;
}

namespace {

// A 2-float vector of the file as three floats with z 0; (0, 0, 0) when absent.
void ReadVec3(ConfigFile* file, const char* key, tMath::tVector<float, 3>& value)
{
    ConfigDefine::tVector<2> read;
    file->getProperty_Vec2(key, read);
    value = tMath::tVector<float, 3>(read.v[0], read.v[1], 0.0f);
}

// A count stored as a float, truncated; 0 when absent.
int ReadFloatCount(ConfigFile* file, const char* key)
{
    // Starts from 0 rather than from the member, so an absent key does not keep the count of an
    // earlier load. A stored 3.7 becomes 3.
    float value = 0.0f;
    file->getProperty_Real(key, value);
    return CatchObjectTruncate(value);
}

}  // namespace

void CatchObjectParamGame::Load(ConfigFile* file)
{
    file->getProperty_Bool("CatchObject.Debug", mDebug);

    CatchObjectReadFloat(file, "CatchObject.Game.CreateIntervalMin", mCreateIntervalMin);
    CatchObjectReadFloat(file, "CatchObject.Game.CreateIntervalMax", mCreateIntervalMax);
    // The second half runs at the first half's pace unless the file says otherwise.
    mCreateIntervalMinEx = mCreateIntervalMin;
    mCreateIntervalMaxEx = mCreateIntervalMax;
    // These reads must follow the two copies above, which stand wherever a key is absent. With 1
    // and 3 for the first half and just CreateIntervalMaxEx = 2 in the file, the second half runs
    // from 1 to 2.
    CatchObjectReadFloat(file, "CatchObject.Game.CreateIntervalMinEx", mCreateIntervalMinEx);
    CatchObjectReadFloat(file, "CatchObject.Game.CreateIntervalMaxEx", mCreateIntervalMaxEx);

    mCreateCountMinEx = ReadFloatCount(file, "CatchObject.Game.CreateCountMinEx");
    mCreateCountMaxEx = ReadFloatCount(file, "CatchObject.Game.CreateCountMaxEx");
    // Cleared first, because the read leaves the member alone when the key is absent and an
    // earlier file's rate would stay in force.
    mCreateCount2Rate = 0.0f;
    CatchObjectReadFloat(file, "CatchObject.Game.CreateCount2Rate", mCreateCount2Rate);

    file->getProperty_Int("CatchObject.Game.CleanBorder", mCleanBorder);
    file->getProperty_Int("CatchObject.Game.ScreenBottom", mScreenBottom);
    file->getProperty_Int("CatchObject.Game.ScreenTop", mScreenTop);
    file->getProperty_Int("CatchObject.Game.BorderLeft", mBorderLeft);
    file->getProperty_Int("CatchObject.Game.BorderRight", mBorderRight);
    file->getProperty_Int("CatchObject.Game.BorderUp", mBorderUp);
    file->getProperty_Int("CatchObject.Game.BorderDown", mBorderDown);
    file->getProperty_Int("CatchObject.Game.Goal", mGoal);
    file->getProperty_Int("CatchObject.Game.HighScoreMin", mHighScoreMin);
    CatchObjectReadFloat(file, "CatchObject.Game.TotalTime", mTotalTime);
    CatchObjectReadFloat(file, "CatchObject.Game.FirstHalfTime", mFirstHalfTime);
    CatchObjectReadFloat(file, "CatchObject.Game.RollingSpeed", mRollingSpeed);
    CatchObjectReadFloat(file, "CatchObject.Game.RollingSpeedEx", mRollingSpeedEx);
    CatchObjectReadFloat(file, "CatchObject.Game.RollingLoop", mRollingLoop);
    CatchObjectReadFloat(file, "CatchObject.Game.DisappearLine", mDisappearLine);
    CatchObjectReadFloat(file, "CatchObject.Game.MidLine", mMidLine);
    CatchObjectReadFloat(file, "CatchObject.Game.AppearLine", mAppearLine);

    file->getProperty_Int("CatchObject.Vehicle.JudgeWidth", mVehicleJudgeWidth);
    file->getProperty_Int("CatchObject.Vehicle.JudgeHeight", mVehicleJudgeHeight);
    CatchObjectReadFloat(file, "CatchObject.Vehicle.Speed", mVehicleSpeed);
    CatchObjectReadFloat(file, "CatchObject.Vehicle.SpeedEx", mVehicleSpeedEx);
    file->getProperty_Int("CatchObject.Vehicle.StartPosY", mVehicleStartPosY);
    file->getProperty_Int("CatchObject.Vehicle.StartPosX", mVehicleStartPosX);
    CatchObjectReadFloat(file, "CatchObject.Vehicle.StunTime", mVehicleStunTime);
    CatchObjectReadFloat(file, "CatchObject.Vehicle.SpeedUpTime", mVehicleSpeedUpTime);
    ReadVec3(file, "CatchObject.Vehicle.CheckGetInAA", mCheckGetInAA);
    ReadVec3(file, "CatchObject.Vehicle.CheckGetInBB", mCheckGetInBB);
    ReadVec3(file, "CatchObject.Vehicle.CheckGetCatchedAA", mCheckGetCatchedAA);
    ReadVec3(file, "CatchObject.Vehicle.CheckGetCatchedBB", mCheckGetCatchedBB);
    ReadVec3(file, "CatchObject.Vehicle.CheckNoCatchAA", mCheckNoCatchAA);
    ReadVec3(file, "CatchObject.Vehicle.CheckNoCatchBB", mCheckNoCatchBB);
    CatchObjectReadFloat(file, "CatchObject.Vehicle.Border", mVehicleBorder);
    ReadVec3(file, "CatchObject.Vehicle.RadioPoint", mRadioPoint);

    file->getProperty_String("CatchObject.Sound.BGM", mSoundBGM);
    file->getProperty_String("CatchObject.Sound.TargetCatched", mSoundTargetCatched);
    file->getProperty_String("CatchObject.Sound.ObstacleCatched", mSoundObstacleCatched);
    file->getProperty_String("CatchObject.Sound.YouWin", mSoundYouWin);
    file->getProperty_String("CatchObject.Sound.321Go", mSound321Go);
    file->getProperty_String("CatchObject.Sound.TimesUp", mSoundTimesUp);
    // Large enough for the longest key built below, "CatchObject.ItemType.Type256.Frequency" with
    // 38 characters. A longer key would be cut by snprintf and looked up under the wrong name.
    char key[96];
    // The file numbers its keys from 1 and the array from 0, so Sound1 lands in mSound[0] and
    // Sound7 in mSound[6].
    for (int i = 0; i < 7; ++i) {
        snprintf(key, sizeof key, "CatchObject.Sound.Sound%d", i + 1);
        file->getProperty_String(key, mSound[i]);
    }

    // A missing entry repeats the one before it; the first one defaults to 0.
    mRadioLines.clear();
    // Lives outside the loop so that the last value carries over: Radio1 = 10, no Radio2 and
    // Radio3 = 30 give 10, 10, 30.
    float radio = 0.0f;
    for (int i = 1, n = CatchObjectReadCount(file, "CatchObject.Vehicle.RadioLineCount"); i <= n; ++i) {
        snprintf(key, sizeof key, "CatchObject.Vehicle.Radio%d", i);
        CatchObjectReadFloat(file, key, radio);
        mRadioLines.push_back(radio);
    }

    // Without the clear, a second Load would append its types to those of the first.
    mItemTypes.clear();
    // Carries over like the radio value: a type without a Frequency gets the weight of the type
    // before it, and a first type without one gets 0.
    float frequency = 0.0f;
    for (int i = 1, n = CatchObjectReadCount(file, "CatchObject.ItemType.Count"); i <= n; ++i) {
        // A new record on each pass, so a base type cannot carry over from the entry before as the
        // frequency does.
        ItemType type;
        snprintf(key, sizeof key, "CatchObject.ItemType.Type%d.BaseType", i);
        file->getProperty_String(key, type.baseType);
        snprintf(key, sizeof key, "CatchObject.ItemType.Type%d.Frequency", i);
        CatchObjectReadFloat(file, key, frequency);
        type.frequency = frequency;
        mItemTypes.push_back(type);
    }

    file->getProperty_Bool("CatchObject.Vehicle.EnableLeft", mEnableLeft);
    file->getProperty_Bool("CatchObject.Vehicle.EnableRight", mEnableRight);
    file->getProperty_Bool("CatchObject.Vehicle.EnableUp", mEnableUp);
    file->getProperty_Bool("CatchObject.Vehicle.EnableDown", mEnableDown);
}
