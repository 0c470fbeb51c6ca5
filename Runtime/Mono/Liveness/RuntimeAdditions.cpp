#include "Runtime/Mono/Liveness/RuntimeAdditions.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/metadata.h>
#include <mono/metadata/object.h>
#include <mono/utils/mono-publib.h>
#include <string>

#include "Runtime/Mono/ScriptingLogText.h"

namespace
{
const uint32_t kTypeInterface = 0x20;
const uint32_t kTypeAbstract = 0x80;

std::atomic<bool> g_SocketSecurityEnabled{false};

// Built once and kept; each call hands out a new managed string of it.
const char* const kEmbeddingHostName = "mono";

MonoBoolean GetSocketSecurityEnabled()
{
    return g_SocketSecurityEnabled.load() ? 1 : 0;
}

MonoString* GetEmbeddingHostName()
{
    return mono_string_new(mono_domain_get(), kEmbeddingHostName);
}

// The text goes out as it is, written with its length so that a NUL inside it goes out too: no
// line end is added and the caller's own are kept. A lone surrogate, which UTF-8 cannot hold,
// goes out as U+FFFD (see ScriptingStringToVerbatimUTF8).
void WriteStringToVantuLog(MonoString* text)
{
    if (!text)
        return;
    const std::string shown = ScriptingStringToVerbatimUTF8(text);
    fwrite(shown.data(), 1, shown.size(), stdout);
    fflush(stdout);
}
} // namespace

void SetSocketSecurityEnabled(bool enabled)
{
    g_SocketSecurityEnabled.store(enabled);
}

void RegisterRuntimeAdditions()
{
    mono_add_internal_call("System.Environment::get_SocketSecurityEnabled",
                           reinterpret_cast<const void*>(&GetSocketSecurityEnabled));
    mono_add_internal_call("System.Environment::get_EmbeddingHostName",
                           reinterpret_cast<const void*>(&GetEmbeddingHostName));
    mono_add_internal_call("System.IO.VantuLogWriter::WriteStringToVantuLog",
                           reinterpret_cast<const void*>(&WriteStringToVantuLog));
}

// C linkage comes from the declarations in the header.
bool class_is_interface_or_generic_parameter(MonoClass* klass)
{
    if (!klass)
        return false;
    return (mono_class_get_flags(klass) & kTypeInterface) ||
           mono_type_is_generic_parameter(mono_class_get_type(klass));
}

bool class_is_abstract(MonoClass* klass)
{
    return klass && (mono_class_get_flags(klass) & kTypeAbstract) != 0;
}
