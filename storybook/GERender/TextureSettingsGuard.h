// Keeps the texture manager's default parameters for new textures, and its
// loading mode when one is set, for one scope: a scene that opens with its
// own texture settings leaves the manager as it found it.
#pragma once
#include "GERender/GLTexture.h"

class GLTextureManager;

class TextureSettingsGuard {
public:
    // Saves the three default parameters and puts them back at the end.
    TextureSettingsGuard();
    // Also sets the loading mode, and the default parameters when given;
    // both are put back at the end.
    TextureSettingsGuard(int loadingMode, const GLTexture::TextureParam* param);
    ~TextureSettingsGuard();
    TextureSettingsGuard(const TextureSettingsGuard&) = delete;
    TextureSettingsGuard& operator=(const TextureSettingsGuard&) = delete;

private:
    GLTextureManager* mManager;
    bool mKeepsMode = false;
    int mSavedMode = 0;
    GLTexture::TextureParam mSavedParam = {};
};
