#pragma once
// Registers the internal calls of the managed MonoBehaviour (coroutines, the GUI-layout switch)
// and of the managed Coroutine (its release). Called while the runtime starts.
void RegisterMonoBehaviourBindings();
