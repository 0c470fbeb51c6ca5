#pragma once
// What a texture environment needs of a texture object: its identity, dimension, sizes and
// device handle, and the list of environments that show it (so that the texture can push a
// new device handle or UV scale to them). Textures implement it. An environment is removed with
// the index the texture gave it when it was added.
#include <cstdint>

namespace Prismel
{
class TexEnv;
}

class TexEnvTexture
{
  public:
    virtual ~TexEnvTexture() = default;
    virtual int32_t GetInstanceID() const = 0;
    virtual int32_t GetDimension() const = 0; // a texture dimension value, 1-4
    virtual int32_t GetDataWidth() const = 0;
    virtual int32_t GetDataHeight() const = 0;
    virtual float GetTexelSizeX() const = 0;
    virtual float GetTexelSizeY() const = 0;
    virtual float GetUVScaleX() const = 0;
    virtual float GetUVScaleY() const = 0;
    virtual uint32_t GetDeviceTexture() const = 0;
    virtual void AddTexEnvUser(Prismel::TexEnv* env) = 0;
    virtual void RemoveTexEnvUser(Prismel::TexEnv* env, int index) = 0;
};
