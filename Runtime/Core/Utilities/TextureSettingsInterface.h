#pragma once
// What the quality settings set on the texture system: the global anisotropic filtering mode
// and the master texture limit (how many mip levels every texture drops); and what the loading
// code asks of it: sending the textures the loading thread read to the device. The texture code
// installs its implementation; until then the default keeps nothing.
class TextureSettingsInterface
{
  public:
    virtual ~TextureSettingsInterface() = default;
    virtual void SetAnisotropicFilteringMode(int mode) {}
    // With force the textures are updated even when the limit is unchanged.
    virtual void SetMasterTextureLimit(int limit, bool force) {}
    // Main thread: uploads the textures the loading thread queued.
    virtual void UploadPendingTextures() {}
};

// Never null.
TextureSettingsInterface& GetTextureSettingsInterface();
// Null restores the default.
void SetTextureSettingsInterface(TextureSettingsInterface* textures);
