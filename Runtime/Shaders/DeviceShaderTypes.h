#pragma once
// The graphics device takes property sheets and program variants under names of its own,
// which it only declares. The shader system's property sheet and variant derive from these two
// empty bases, so that they pass through the device's interface as they are and whoever
// implements that interface turns them back with the two casts below.
namespace Prismel
{
class PropertySheet;
class SubProgram;
} // namespace Prismel

class ShaderPropertySheet
{
  protected:
    ShaderPropertySheet() = default;
    ~ShaderPropertySheet() = default;
};

class ShaderLabSubProgram
{
  protected:
    ShaderLabSubProgram() = default;
    ~ShaderLabSubProgram() = default;
};

// Every ShaderPropertySheet is a Prismel::PropertySheet and every ShaderLabSubProgram a
// Prismel::SubProgram: nothing else derives from them.
const Prismel::PropertySheet* AsPropertySheet(const ShaderPropertySheet* sheet);
Prismel::SubProgram* AsSubProgram(ShaderLabSubProgram* program);
