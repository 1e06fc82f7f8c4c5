// A countdown in seconds that reports the moment it runs out, once.
#pragma once

class SimpleTimer {
public:
    void Set(float seconds) { mRemaining = seconds; }
    float Get() const { return mRemaining; }
    bool IsRunning() const { return mRemaining > 0.0f; }
    // Moves the time on by step; true only on the call at which it runs out.
    // A stopped timer keeps falling below 0 and never reports again.
    bool Update(float step)
    {
        const float left = mRemaining - step;
        if (mRemaining > 0.0f && left <= 0.0f) {
            mRemaining = 0.0f;
            return true;
        }
        mRemaining = left;
        return false;
    }

private:
    float mRemaining = 0.0f;
};
