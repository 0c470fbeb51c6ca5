#pragma once
// The small additions the engine needs in the managed runtime beside the reachability scan:
// two answers of the core library's System.Environment, the log writer's native half, and two
// class tests of the managed-field serializer.
#include <mono/metadata/class.h>

// What System.Environment's SocketSecurityEnabled answers; the engine turns it off at every
// assembly load.
void SetSocketSecurityEnabled(bool enabled);

// Registers the internal calls: System.Environment::get_SocketSecurityEnabled,
// System.Environment::get_EmbeddingHostName and System.IO.VantuLogWriter::WriteStringToVantuLog.
// Call once after the runtime has started, before managed code calls any of them.
void RegisterRuntimeAdditions();

extern "C"
{
    // An interface, or a class that stands for a generic type or method parameter.
    bool class_is_interface_or_generic_parameter(MonoClass* klass);
    bool class_is_abstract(MonoClass* klass);
}
