// One owner's play of a motion track: its own time on the shared track, the
// animation changes and events it reports to the owner, and the position on
// the path at that time.
#pragma once

#include <vector>

#include "GE2D/Map/RealTimeCurveMovement.h"

class IMotionEvent;

class MotionInstance {
public:
    explicit MotionInstance(IMotionEvent* listener);
    ~MotionInstance();
    MotionInstance(const MotionInstance&) = delete;
    MotionInstance& operator=(const MotionInstance&) = delete;

    // Takes a reference to the named (or numbered) track; false when it
    // cannot be loaded. debugPath builds the track's line strip.
    bool init(const char* name, bool debugPath);
    bool init(int number, bool debugPath);
    void update(float dt);
    // False, pos unchanged, without a track; else false once the track has
    // ended.
    bool getPosValue(tMath::tVector<float, 2>& pos);
    void setStatus(float time, bool running, bool paused);
    void getStatus(float& time, bool& running, bool& paused) const;
    bool getTrackDataSize(int& count) const;
    bool getTrackData(std::vector<tMath::tVector<float, 2>>& points) const;
    int* getMotionInfo();
    // Draws the debug path, when there is one.
    void render();

    int mHandle;
    float mTime;
    RealTimeCurveMovement* mMovement;
    int* mMotionInfo;
    unsigned mVertexBuffer;
    int mVertexCount;
    int mLastEvent;
    int mLastAnimID;
    bool mRunning;
    bool paused;
    float mOriginX;
    float mOriginY;
    IMotionEvent* mListener;

private:
    void releaseTrack();

    // The motion info of an instance without a track.
    int mOwnMotionInfo;
};
