#pragma once
// The animator's answers to the script bindings (Animator.Play, GetCurrentAnimatorStateInfo,
// Update and the clip sampling of GameObject.SampleAnimation), installed while the Animator
// class is initialised.
void InstallAnimatorScriptInterface();
void RemoveAnimatorScriptInterface();
