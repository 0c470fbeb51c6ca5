// Internal call of VantuEngine.Coroutine: the managed handle gives back its reference to the
// native coroutine record. It reads the handle's own field and raises nothing; the finalizer
// thread calls it too.
#include <cstring>

#include "Runtime/Mono/HostBindings/BindingSupport.h"
#include "Runtime/Mono/HostBindings/InternalCallRegistry.h"
#include "Runtime/Mono/MonoBehaviourCoroutines.h"

namespace
{
void Coroutine_CUSTOM_ReleaseCoroutine(MonoObject* self)
{
    MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(self), "m_NativeRecord");
    if (!field)
        return;
    char* slot = reinterpret_cast<char*>(self) + mono_field_get_offset(field);
    Coroutine* record = nullptr;
    std::memcpy(&record, slot, sizeof(record));
    // A second release (an explicit call, then the finalizer) finds nothing to give back.
    Coroutine* none = nullptr;
    std::memcpy(slot, &none, sizeof(none));
    ReleaseCoroutineFromManaged(record);
}
} // namespace

VANTU_INTERNAL_CALL(VantuEngine_Coroutine_ReleaseCoroutine, "VantuEngine.Coroutine::ReleaseCoroutine",
                    Coroutine_CUSTOM_ReleaseCoroutine)
