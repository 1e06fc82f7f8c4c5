/*
 * Saves the texture manager's settings on construction and writes them back on destruction;
 * without a manager it does nothing.
 */
#include "GERender/TextureSettingsGuard.h"

#include "GERender/GLTextureManager.h"

TextureSettingsGuard::TextureSettingsGuard() : mManager(gxGetTextureManager())
{
    if (mManager)
        mSavedParam = mManager->m_DefaultParam;
}

// Delegating first saves the old default parameters before param overwrites them in the body.
TextureSettingsGuard::TextureSettingsGuard(int loadingMode, const GLTexture::TextureParam* param)
    : TextureSettingsGuard()
{
    if (!mManager)
        return;
    mKeepsMode = true;
    mSavedMode = mManager->m_iLoadingMode;
    mManager->m_iLoadingMode = loadingMode;
    if (param)
        mManager->m_DefaultParam = *param;
}

TextureSettingsGuard::~TextureSettingsGuard()
{
    if (!mManager)
        return;
    if (mKeepsMode)
        mManager->m_iLoadingMode = mSavedMode;
    mManager->m_DefaultParam = mSavedParam;
}
