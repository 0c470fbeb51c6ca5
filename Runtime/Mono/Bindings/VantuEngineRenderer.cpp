// Internal calls of VantuEngine.Renderer: whether it draws, its shadow flags, sorting and
// materials. The shared forms hand out and store the materials themselves; material and
// materials give the renderer its own copies, made once and kept in its slots.
#include "Runtime/Mono/HostBindings/BindingSupport.h"
#include "Runtime/Mono/HostBindings/InternalCallRegistry.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingArrays.h"
#include "Runtime/Mono/ScriptingClassQueries.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Rendering/Renderer.h"
#include "Runtime/Shaders/Material.h"

namespace
{
Renderer& Receiver(MonoObject* self, const char* name)
{
    return GetReceiverOrRaise<Renderer>(self, ClassID_Renderer, name);
}

int32_t InstanceIDOf(MonoObject* wrapper)
{
    return wrapper ? GetInstanceIDFromScriptingWrapper(wrapper) : 0;
}

MonoArray* NewMaterialArray(uint32_t count)
{
    return mono_array_new(mono_domain_get(), GetScriptingClassForClassID(ClassID_Material), count);
}

VANTU_BINDING MonoBoolean Renderer_Get_Custom_PropEnabled(MonoObject* self)
{
    return ToBindingBool(Receiver(self, "get_enabled").GetEnabled());
}

VANTU_BINDING void Renderer_Set_Custom_PropEnabled(MonoObject* self, MonoBoolean value)
{
    Receiver(self, "set_enabled").SetEnabled(BindingBool(value));
}

VANTU_BINDING void Renderer_Set_Custom_PropCastShadows(MonoObject* self, MonoBoolean value)
{
    Receiver(self, "set_castShadows").SetCastShadows(BindingBool(value));
}

VANTU_BINDING void Renderer_Set_Custom_PropReceiveShadows(MonoObject* self, MonoBoolean value)
{
    Receiver(self, "set_receiveShadows").SetReceiveShadows(BindingBool(value));
}

VANTU_BINDING MonoObject* Renderer_Get_Custom_PropMaterial(MonoObject* self)
{
    return GetScriptingWrapper(Receiver(self, "get_material").GetInstantiatedMaterial(0, false));
}

// The first slot takes the material itself (no copy); a renderer without slots gets one, one
// with several keeps them.
void SetFirstMaterial(Renderer& renderer, MonoObject* material)
{
    if (renderer.GetMaterialCount() < 2)
        renderer.SetMaterialCount(1);
    renderer.SetMaterial(PPtr<Vantu::Material>(InstanceIDOf(material)), 0);
}

VANTU_BINDING void Renderer_Set_Custom_PropMaterial(MonoObject* self, MonoObject* material)
{
    SetFirstMaterial(Receiver(self, "set_material"), material);
}

VANTU_BINDING MonoObject* Renderer_Get_Custom_PropSharedMaterial(MonoObject* self)
{
    Renderer& renderer = Receiver(self, "get_sharedMaterial");
    return renderer.GetMaterialCount() ? GetScriptingWrapper(renderer.GetMaterial(0)) : nullptr;
}

VANTU_BINDING void Renderer_Set_Custom_PropSharedMaterial(MonoObject* self, MonoObject* material)
{
    SetFirstMaterial(Receiver(self, "set_sharedMaterial"), material);
}

// A slot whose material is gone reads as null.
VANTU_BINDING MonoArray* Renderer_Get_Custom_PropSharedMaterials(MonoObject* self)
{
    Renderer& renderer = Receiver(self, "get_sharedMaterials");
    const int count = renderer.GetMaterialCount();
    MonoArray* array = NewMaterialArray(uint32_t(count));
    for (int i = 0; i < count; ++i)
        SetScriptingArrayElement(array, uint32_t(i), GetScriptingWrapper(renderer.GetMaterial(i)));
    return array;
}

VANTU_BINDING MonoArray* Renderer_Get_Custom_PropMaterials(MonoObject* self)
{
    Renderer& renderer = Receiver(self, "get_materials");
    const int count = renderer.GetMaterialCount();
    MonoArray* array = NewMaterialArray(uint32_t(count));
    for (int i = 0; i < count; ++i)
        SetScriptingArrayElement(array, uint32_t(i),
                                 GetScriptingWrapper(renderer.GetInstantiatedMaterial(i, false)));
    return array;
}

// The slot count becomes the array's length; destroyed or non-material elements leave their
// slot empty.
void SetAllMaterials(Renderer& renderer, MonoArray* materials)
{
    const uint32_t count = GetScriptingArrayLength(materials);
    renderer.SetMaterialCount(int(count));
    for (uint32_t i = 0; i < count; ++i)
    {
        Object* material =
            TryGetNativeObjectFromScriptingWrapper(GetScriptingArrayElement(materials, i), ClassID_Material);
        renderer.SetMaterial(PPtr<Vantu::Material>(material ? material->GetInstanceID() : 0), int(i));
    }
}

VANTU_BINDING void Renderer_Set_Custom_PropSharedMaterials(MonoObject* self, MonoArray* materials)
{
    Renderer& renderer = Receiver(self, "set_sharedMaterials");
    if (!materials)
        RaiseNullReferenceException("material array is null");
    SetAllMaterials(renderer, materials);
}

VANTU_BINDING void Renderer_Set_Custom_PropMaterials(MonoObject* self, MonoArray* materials)
{
    Renderer& renderer = Receiver(self, "set_materials");
    if (!materials)
        RaiseNullReferenceException("material array is null");
    SetAllMaterials(renderer, materials);
}

VANTU_BINDING void Renderer_Set_Custom_PropSortingLayerID(MonoObject* self, int32_t id)
{
    Receiver(self, "set_sortingLayerID").SetSortingLayerID(uint32_t(id));
}

VANTU_BINDING int32_t Renderer_Get_Custom_PropSortingOrder(MonoObject* self)
{
    return Receiver(self, "get_sortingOrder").GetSortingOrder();
}

// Held in 16 bits: 40000 reads back as -25536.
VANTU_BINDING void Renderer_Set_Custom_PropSortingOrder(MonoObject* self, int32_t order)
{
    Receiver(self, "set_sortingOrder").SetSortingOrder(int16_t(order));
}
} // namespace

#define RENDERER_CALL(name, function)                                                                        \
    VANTU_INTERNAL_CALL(VantuEngine_Renderer_##name, "VantuEngine.Renderer::" #name, function)
RENDERER_CALL(get_enabled, Renderer_Get_Custom_PropEnabled)
RENDERER_CALL(set_enabled, Renderer_Set_Custom_PropEnabled)
RENDERER_CALL(set_castShadows, Renderer_Set_Custom_PropCastShadows)
RENDERER_CALL(set_receiveShadows, Renderer_Set_Custom_PropReceiveShadows)
RENDERER_CALL(get_material, Renderer_Get_Custom_PropMaterial)
RENDERER_CALL(set_material, Renderer_Set_Custom_PropMaterial)
RENDERER_CALL(get_sharedMaterial, Renderer_Get_Custom_PropSharedMaterial)
RENDERER_CALL(set_sharedMaterial, Renderer_Set_Custom_PropSharedMaterial)
RENDERER_CALL(get_sharedMaterials, Renderer_Get_Custom_PropSharedMaterials)
RENDERER_CALL(set_sharedMaterials, Renderer_Set_Custom_PropSharedMaterials)
RENDERER_CALL(get_materials, Renderer_Get_Custom_PropMaterials)
RENDERER_CALL(set_materials, Renderer_Set_Custom_PropMaterials)
RENDERER_CALL(set_sortingLayerID, Renderer_Set_Custom_PropSortingLayerID)
RENDERER_CALL(get_sortingOrder, Renderer_Get_Custom_PropSortingOrder)
RENDERER_CALL(set_sortingOrder, Renderer_Set_Custom_PropSortingOrder)
