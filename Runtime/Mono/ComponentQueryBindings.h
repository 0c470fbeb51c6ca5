#pragma once
// The internal calls of the managed GameObject and Component classes that find components by
// managed type.
void RegisterComponentQueryBindings();
