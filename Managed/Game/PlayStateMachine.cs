using System;
using System.Collections.Generic;
using VantuEngine;

namespace Game
{
    // One phase of a level's play. The machine it was added to owns it.
    public abstract class PlayState
    {
        private PlayStateMachine m_Owner;

        public PlayStateMachine owner { get { return m_Owner; } set { m_Owner = value; } }

        public abstract string GetName();
        public virtual void Exit(PlayState next) {}
        // Non-zero asks the level flow to change state.
        public virtual int Update() { return 0; }
        public virtual void Enter(PlayState previous) {}
        public virtual void Shutdown() { m_Owner = null; }
        public virtual void Initialize(PlayStateMachine machine) { m_Owner = machine; }
    }

    // Named states, one current, ticked once a frame by the level flow.
    public class PlayStateMachine
    {
        public static bool DebugLog;

        private readonly Dictionary<string, PlayState> m_States = new Dictionary<string, PlayState>();
        private readonly List<string> m_Order = new List<string>();
        private PlayState m_Current;

        public Dictionary<string, PlayState> states { get { return m_States; } }
        public PlayState current { get { return m_Current; } set { m_Current = value; } }

        public void AddState(PlayState state)
        {
            string name = state.GetName();
            m_States.Add(name, state);
            m_Order.Add(name);
            state.Initialize(this);
        }

        // A name that no state has is an error of the map (KeyNotFoundException, or
        // ArgumentNullException for no name), raised before anything changes.
        public void ChangeState(string name)
        {
            PlayState next = m_States[name];
            if (m_Current != null)
                m_Current.Exit(next);
            next.Enter(m_Current);
            if (DebugLog)
                Debug.Log("PlayStateMachine: from " + (m_Current == null ? "no state" : m_Current.GetName()) + " to " +
                          next.GetName());
            m_Current = next;
        }

        public int Update()
        {
            return m_Current == null ? 0 : m_Current.Update();
        }

        public void ShutdownAll()
        {
            foreach (string name in m_Order)
                m_States[name].Shutdown();
        }

        public T GetState<T>(string name) where T : PlayState
        {
            return (T)m_States[name];
        }

        // In the order the states were added.
        public string FindStateName(Type type)
        {
            foreach (string name in m_Order)
                if (m_States[name].GetType() == type)
                    return name;
            return null;
        }

        public T GetState<T>() where T : PlayState
        {
            return GetState<T>(FindStateName(typeof(T)));
        }

        public void ChangeState<T>() where T : PlayState
        {
            ChangeState(FindStateName(typeof(T)));
        }
    }
}
