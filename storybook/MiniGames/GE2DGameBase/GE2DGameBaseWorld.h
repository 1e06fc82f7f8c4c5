// The world base of every world game: it loads a game's level and map, steps
// the world in the host's order, clamps the frame to the map's extent, routes
// game messages through the game's rules, turns touches into input messages
// for the player and restarts a level. Scripts see it as "GE2DWorld".
#pragma once
#include "GE2D/XBaseGameWorld.h"

#include <string>

class HUDBase;

namespace crim {
struct _CMScript;
}

class GE2DGameBaseWorld : public rflx::RttiBind<GE2DGameBaseWorld, XBaseGameWorld> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(GE2DGameBaseWorld)
    static const rflx::PropDef* _getPropDefs(unsigned* count);
    // Registers "GE2DWorld", "GE2DGetWorld" and the map-layer speed setters.
    static void _initializeHook();

    GE2DGameBaseWorld();
    ~GE2DGameBaseWorld() override;

    void update(float dt) override;
    void render() override;
    bool messageHandle(const XGameMsg& msg) override;
    // Only a touch down is used: it reaches the player at once.
    bool InputMsgHandler(const InputMessage& input) override;

    // Sets up the frame: the camera's view clamped to the world bounds and
    // an orthographic projection of it; false while a frame is open.
    virtual bool beginRender();
    virtual void endRender();
    virtual bool getStateTransitionInfo(unsigned, unsigned) { return true; }
    virtual void onStateExit(unsigned, unsigned) {}
    virtual void onStateEnter(unsigned, unsigned) {}
    // A game's own set-up once its level is loaded; false is traced.
    virtual bool onLoadGame() { return true; }
    // Starts the level's objects again from the level file; the script, the
    // terrain and the map stay.
    virtual void replay();

    // Points the level, map-texture, motion-track and sprite folders at the
    // game's folder; false, with a trace and nothing changed, when a path
    // would not fit.
    static bool initResourcePath(std::string& gefFile, std::string& gefPath);
    void loadGame(const std::string& levelFile, const std::string& mapFile);
    void setScriptHandle(crim::_CMScript*& script) { mScript = script; }
    crim::_CMScript* getScriptHandle() const { return mScript; }
    void setMapLayerSpeed(unsigned layer, float x, float y);
    void setMapLayerAutoSpeed(unsigned layer, float x, float y);
    void setHud(HUDBase* hud) { mHud = hud; }
    const Box& getWorldBounds() const { return mBounds; }
    static GE2DGameBaseWorld* _GE2DGetWorld();
    // The world as a world of class T, or null when it is of another class;
    // a game's script reaches its own world's methods through this.
    template <class T>
    T* _dynamicCastTo()
    {
        return dynamic_cast<T*>(this);
    }

    std::string LevelFileName;
    std::string MapFileName;
    std::string ScriptFileName;

protected:
    HUDBase* mHud = nullptr;
    bool mInRender = false;
    float mSavedProjection[16] = {};
    float mSavedWorld[16] = {};
    float mSavedView[16] = {};
    Box mBounds;
    crim::_CMScript* mScript = nullptr;

private:
    int cameraCellIndex() const;
};

// The running world game, null when none runs; the scripts' view of the
// world reaches it through this.
extern GE2DGameBaseWorld* g_MiniGameWorld;
