/*
 * Tints or brightens what is drawn between beginRender and endRender, following timed colour
 * curves. setRenderMode picks the effect and its duration, update advances the clock, and
 * beginRender turns the clock into a pushed colour that endRender pops. The two must run as a pair
 * with the mode unchanged between them, because endRender decides from the mode what to undo.
 */
#include "GE2D/Map/XRenderController.h"

#include "GEBase/Math/TAnimatedInterpolator.h"
#include "GERender/GLPort.h"

#include <GLES/gl.h>

namespace {

typedef tMath::tVector<float, 3> V3;
typedef tMath::tVector<float, 4> V4;

template <class V>
struct Curve {
    tMath::TAnimatedInterpolator<V> keys;
    Curve(std::initializer_list<std::pair<float, V>> list)
    {
        // The lists give time before value, while a key takes its value first, hence the swap.
        for (const auto& k : list)
            keys.mKeys.push_back({k.second, k.first, 0});
    }
    // The value at t; true once t is past the last key.
    bool at(float t, V& out) const { return keys.getValue(t, out, nullptr) == keys.kAfter; }
};

struct Curves {
    Curve<float> TF{{0.0f, 0.2f}, {0.1f, 1.0f}, {0.2f, 0.2f}};
    Curve<V3> HF{{0.0f, V3(0, 0, 0)}, {0.25f, V3(0.5f, 0.5f, 0.5f)}, {0.5f, V3(0, 0, 0)}};
    Curve<V4> HLTF{{0.0f, V4(0, 0, 0, 0)}, {0.25f, V4(0.5f, 0.5f, 0.5f, 0.5f)}, {0.5f, V4(0, 0, 0, 0)}};
    Curve<V3> MLF{{0.0f, V3(1, 1, 1)}, {0.25f, V3(0.5f, 0.5f, 0.5f)}, {0.5f, V3(1, 1, 1)}};
    Curve<float> FI{{0.0f, 0.0f}, {0.2f, 0.3f}, {0.6f, 0.6f}, {1.0f, 1.0f}, {2.0f, 1.0f}};
    Curve<float> FIEX{{0.0f, 0.0f}, {0.4f, 1.0f}, {0.9f, 0.0f}, {1.5f, 1.0f}};
    Curve<float> FO{{0.0f, 1.0f}, {0.4f, 0.6f}, {0.8f, 0.2f}, {1.0f, 0.0f}};
    Curve<float> FOEX{{0.0f, 1.0f}, {0.4f, 0.6f}, {0.9f, 0.2f}, {3.0f, 0.0f}};
};

const int kTexEnvAdd = GL_ADD;
const int kTexEnvModulate = GL_MODULATE;

void setTexEnv(int mode) { GLPort::tglTexEnv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, mode); }

} // namespace

bool XGeneralRenderController::beginRender()
{
    // Built on the first call and shared by all controllers; each keeps only its own clock.
    static const Curves curves;
    const float* c = color;
    bool ranOut = false;
    float v = 0;
    V3 v3(0, 0, 0);
    V4 v4(0, 0, 0, 0);
    switch (mode) {
    case 1:
        ranOut = curves.TF.at(time, v);
        GLPort::tglPushColor4(c[0], c[1], c[2], c[3] * v);
        break;
    case 2:
        ranOut = curves.HF.at(time, v3);
        setTexEnv(kTexEnvAdd);
        GLPort::tglPushColor4(c[0] * v3.x, c[1] * v3.y, c[2] * v3.z, c[3]);
        break;
    case 3:
        ranOut = curves.HLTF.at(time, v4);
        GLPort::tglPushColor4(c[0] * v4.x, c[1] * v4.y, c[2] * v4.z, c[3] * v4.w);
        setTexEnv(kTexEnvAdd);
        break;
    case 4:
        ranOut = curves.MLF.at(time, v3);
        GLPort::tglPushColor4(c[0] * v3.x, c[1] * v3.y, c[2] * v3.z, c[3]);
        break;
    case 5:
    case 6:
    case 7:
    case 8: {
        // Indexed by mode - 5, so the order must match the modes: 5 reads FI, 8 reads FOEX.
        const Curve<float>* fades[] = {&curves.FI, &curves.FIEX, &curves.FO, &curves.FOEX};
        ranOut = fades[mode - 5]->at(time, v);
        GLPort::tglPushColor4(c[0], c[1], c[2], c[3] * v);
        break;
    }
    case 9:
        setTexEnv(kTexEnvAdd);
        GLPort::tglPushColor4(c[0], c[1], c[2], c[3]);
        break;
    default:
        break;
    }
    // A finished curve starts over, so the effect loops until update ends it. The overshoot is
    // dropped: in mode 1, whose last key is at 0.2, a time of 0.25 goes back to 0, not 0.05.
    if (ranOut)
        time = 0;
    return true;
}

bool XGeneralRenderController::endRender()
{
    switch (mode) {
    case 1:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
        GLPort::tglPopColor4();
        break;
    case 2:
    case 3:
    case 9:
        // Sets modulate outright; whatever environment was active before beginRender is not
        // restored.
        setTexEnv(kTexEnvModulate);
        GLPort::tglPopColor4();
        // Mode 9 lasts for a single begin/end pair, whatever duration is left.
        if (mode == 9)
            mode = 0;
        break;
    default:
        break;
    }
    return true;
}

bool XGeneralRenderController::update(float dt)
{
    if (mode == 0)
        return false;
    // Tested before subtracting, so the update that uses up the duration still returns true and
    // the next one clears the mode.
    if (remaining <= 0) {
        mode = 0;
        return false;
    }
    time += dt;
    remaining -= dt;
    return true;
}

// Returns true only when the mode changes; restarting the current mode resets its clock but
// returns false.
bool XGeneralRenderController::setRenderMode(int newMode, bool restart, float duration)
{
    if (newMode != mode) {
        mode = newMode;
        time = 0;
        remaining = duration;
        return true;
    }
    if (restart) {
        time = 0;
        remaining = duration;
    }
    return false;
}
