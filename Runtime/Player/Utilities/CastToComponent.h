#pragma once
// A checked cast of an object to a component, by the class registry's derivation test.
namespace Vantu
{
class Component;
}
class Object;

// Null for null and for objects whose class does not derive from Component.
Vantu::Component* CastToComponent(Object* object);
