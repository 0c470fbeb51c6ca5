using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace VantuEngine
{
    // The scripts' handle on an engine particle system: scripts can only start it, alone or
    // together with the particle systems nested directly beneath it.
    public sealed class ParticleSystem : Component
    {
        public void Play()
        {
            Play(true);
        }

        public void Play(bool withChildren)
        {
            if (!withChildren)
            {
                Internal_Play();
                return;
            }
            // A destroyed system has no hierarchy: the loop over null raises.
            foreach (ParticleSystem system in GetParticleSystems(this))
                system.Internal_Play();
        }

        // A stopped system restarts from its beginning, a paused one resumes; nothing happens
        // while its game object is inactive.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Internal_Play();

        // The root first, then its nested systems depth-first, each before its own children.
        public static ParticleSystem[] GetParticleSystems(ParticleSystem root)
        {
            if (!root)
                return null;
            List<ParticleSystem> systems = new List<ParticleSystem>();
            systems.Add(root);
            GetDirectParticleSystemChildrenRecursive(root.transform, systems);
            return systems.ToArray();
        }

        // A child without a particle system ends the walk on its branch: systems below a plain
        // object are not collected.
        public static void GetDirectParticleSystemChildrenRecursive(Transform transform, List<ParticleSystem> systems)
        {
            foreach (Transform child in transform)
            {
                ParticleSystem system = child.gameObject.GetComponent<ParticleSystem>();
                if (system != null)
                {
                    systems.Add(system);
                    GetDirectParticleSystemChildrenRecursive(child, systems);
                }
            }
        }
    }
}
