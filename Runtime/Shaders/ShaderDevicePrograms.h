#pragma once
// The shader system's side of the device's GLSL programs. Program creation and parameter
// packing in the device ask the shader system for property IDs, the fog patch, the name of the
// shader being loaded and the values, textures and buffers of property sheets: these are its
// GpuProgramServices. The device program factory turns one parsed variant into the running
// device's program (its text tagged for the device's API) with the parameter list the device
// filled. Graphics start-up installs both and loads the error shader.
#include "Runtime/Shaders/Prismel/PrismelShaderBuilder.h"

// The device's program services and the device program factory of the shader system.
void InstallShaderProgramServices();
// Restores the device's defaults and removes the factory.
void RemoveShaderProgramServices();
// Graphics start-up (the player's error-shader step): the shader system started, the services
// installed and the error shader loaded, so that every later shader builds with the device's
// programs and falls back to a drawable error shader.
void InitializeShadersForDevice();

// Null program (unsupported) without a device or when the device cannot make it.
Prismel::DeviceProgram CreateDeviceProgram(const Prismel::ParserSubProgram& variant, int slot,
                                           Prismel::ShaderErrors& errors);
