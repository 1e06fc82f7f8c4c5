// Render effects of an entity: a timed mode (blink, white flash, darkening,
// fades) laid over its drawing between beginRender and endRender, driven by
// eight fixed key-frame curves.
#pragma once

class XRenderController {
public:
    virtual ~XRenderController() = default;
    virtual bool beginRender() = 0;
    virtual bool endRender() = 0;
    virtual bool update(float dt) = 0;
    virtual bool setRenderMode(int mode, bool restart, float duration) = 0;
};

class XGeneralRenderController : public XRenderController {
public:
    bool beginRender() override;
    bool endRender() override;
    bool update(float dt) override;
    // True when the mode became active; the active mode again gives false
    // (and starts over with restart).
    bool setRenderMode(int mode, bool restart, float duration) override;

    int getMode() const { return mode; }

    int mode = 0;
    float color[4] = {1, 1, 1, 1};
    float time = 0;
    float remaining = 0;
};
