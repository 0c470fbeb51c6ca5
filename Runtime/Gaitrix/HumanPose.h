#pragma once
// The pose records of a humanoid: the body root, look-at, the four goals (left foot, right foot,
// left hand, right hand), both hands' finger muscles and the 52 body muscles, and the mask that
// selects pose elements.
#include <cstdint>

#include "Runtime/Core/Objects/TransferContainers.h"
#include "Runtime/Core/Objects/TransferFlags.h"
#include "Runtime/Gaitrix/GaitrixMath.h"

namespace gaitrix
{
// A fixed-capacity array kept in place; it stores no size, the capacity is the size. Stored as a
// count and the elements; the writer writes the whole capacity, the reader keeps at most the
// capacity and consumes and drops what is beyond it, so that the stream stays in step.
template <class T, int N> struct staticvector
{
    T data[N] = {};

    T& operator[](int i) { return data[i]; }
    const T& operator[](int i) const { return data[i]; }

    // The array as the transfers see it: always the full capacity when written; when read, the
    // stored elements one by one into place, those past the capacity dropped.
    struct View
    {
        staticvector& owner;
        int32_t cursor = 0;
        T* begin() { return owner.data; }
        T* end() { return owner.data + N; }
        size_t size() const { return N; }
        void clear() { cursor = 0; }
        void push_back(T&& element)
        {
            if (cursor < N)
                owner.data[cursor++] = element;
        }
    };
    static const char* GetTypeString() { return "staticvector"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        if constexpr (TransferFunction::IsReading())
        {
            // In resource-image mode the array stays as it was.
            if (ConsumeResourceImageArray<T>(transfer))
                return;
        }
        View view{*this};
        ArrayFieldNode<View> node(view);
        transfer.Transfer(node, "Array");
    }
};

constexpr int kHumanGoalCount = 4;
constexpr int kHandDoFCount = 20;
constexpr int kHumanMuscleCount = 52;

struct HumanGoal
{
    xform m_X;
    float m_WeightT = 0, m_WeightR = 0;
    static const char* GetTypeString() { return "HumanGoal"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_X);
        TRANSFER(m_WeightT);
        TRANSFER(m_WeightR);
    }
};

struct HandPose
{
    xform m_GrabX;
    staticvector<float, kHandDoFCount> m_DoFArray;
    float m_Override = 0, m_CloseOpen = 0, m_InOut = 0, m_Grab = 0;
    static const char* GetTypeString() { return "HandPose"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_GrabX);
        TRANSFER(m_DoFArray);
        TRANSFER(m_Override);
        TRANSFER(m_CloseOpen);
        TRANSFER(m_InOut);
        TRANSFER(m_Grab);
    }
};

struct HumanPose
{
    xform m_RootX;
    float4 m_LookAtPosition;
    float4 m_LookAtWeight;
    staticvector<HumanGoal, kHumanGoalCount> m_GoalArray;
    HandPose m_LeftHandPose;
    HandPose m_RightHandPose;
    staticvector<float, kHumanMuscleCount> m_DoFArray;
    static const char* GetTypeString() { return "HumanPose"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_RootX);
        TRANSFER(m_LookAtPosition);
        TRANSFER(m_LookAtWeight);
        TRANSFER(m_GoalArray);
        TRANSFER(m_LeftHandPose);
        TRANSFER(m_RightHandPose);
        TRANSFER(m_DoFArray);
    }
};

// Bit 0 the root, 1 to 52 the body muscles, 53 to 56 the goals, 57 and 58 the hands.
struct HumanPoseMask
{
    uint32_t word0 = 0;
    uint32_t word1 = 0;
    static constexpr uint64_t kSerializedSize = 8;
    static const char* GetTypeString() { return "HumanPoseMask"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(word0);
        TRANSFER(word1);
    }
    bool Test(int bit) const { return ((bit < 32 ? word0 >> bit : word1 >> (bit - 32)) & 1) != 0; }
    void Set(int bit, bool on)
    {
        uint32_t& word = bit < 32 ? word0 : word1;
        const uint32_t flag = 1u << (bit & 31);
        word = on ? word | flag : word & ~flag;
    }
};

void InitHandPose(HandPose& hand);
void InitHumanPose(HumanPose& pose);
void ResetHumanPose(HumanPose& pose);
void InitFullHumanPoseMask(HumanPoseMask& mask);
bool HumanPoseMaskHasLegs(const HumanPoseMask& mask);
} // namespace gaitrix
