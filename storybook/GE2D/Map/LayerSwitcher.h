// Moves an entity's depth from one layer to another, at a speed or over a
// time; the entity steps it once per world step and draws at its depth.
#pragma once

class LayerSwitcher {
public:
    enum eSwitchWay { eSW_ByVelocity = 0, eSW_ByTime = 1 };

    void initialize(float z);
    // Both refused while a switch runs.
    bool switchLayerByVelocity(float from, float to, float speed);
    bool switchLayerByTime(float from, float to, float time);
    // True when the switch ended in this step.
    bool update(float dt);
    template <class Archive>
    void Serialize(Archive&)
    {
    }

    float getCurrentZ() const { return mCurrent; }
    bool isSwitching() const { return mState != 0; }

    float mSpeed = 0;
    float mTarget = 0;
    float mCurrent = 0;
    float mStart = 0;
    int mState = 0;
};
