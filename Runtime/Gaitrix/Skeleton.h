#pragma once
// Skeletons and their poses: the node hierarchy of a rig with the name ID of each node and the
// joint axes, one xform per node (local to the parent or global), the index maps between two
// skeletons by node ID, and the conversions between local and global poses. In a valid skeleton
// node 0 is the root and every other node's parent has a lower index.
#include <cstdint>

#include "Runtime/Gaitrix/ConstantTransfer.h"
#include "Runtime/Gaitrix/GaitrixMath.h"

namespace gaitrix
{
struct Node
{
    static constexpr uint64_t kSerializedSize = 8;
    int32_t m_ParentId = -1;
    int32_t m_AxesId = -1;
    static const char* GetTypeString() { return "Node"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_ParentId);
        TRANSFER(m_AxesId);
    }
};

struct Limit
{
    float4 m_Min{1, 1, 1, 1};
    float4 m_Max{-1, -1, -1, -1};
    static const char* GetTypeString() { return "Limit"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Min);
        TRANSFER(m_Max);
    }
};

struct alignas(16) Axes
{
    static constexpr uint64_t kSerializedSize = 88;
    float4 m_PreQ{0, 0, 0, 1};
    float4 m_PostQ{0, 0, 0, 1};
    float4 m_Sgn{1, 1, 1, 1};
    Limit m_Limit;
    float m_Length = 1;
    uint32_t m_Type = 3;
    static const char* GetTypeString() { return "Axes"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_PreQ);
        TRANSFER(m_PostQ);
        TRANSFER(m_Sgn);
        TRANSFER(m_Limit);
        TRANSFER(m_Length);
        TRANSFER(m_Type);
    }
};

struct Skeleton
{
    uint32_t m_Count = 0; // shared by m_Node and m_ID
    OffsetPtr<Node> m_Node;
    OffsetPtr<uint32_t> m_ID;
    uint32_t m_AxesCount = 0;
    OffsetPtr<Axes> m_AxesArray;

    static const char* GetTypeString() { return "Skeleton"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferCountedArray(transfer, m_Count, m_Node, "m_Node", 4);
        uint32_t idCount = m_Count;
        TransferCountedArray(transfer, idCount, m_ID, "m_ID", 4);
        // The count read last is the skeleton's. Both arrays are indexed by node, so an ID array
        // longer than the node array would index past the nodes: such a skeleton is refused.
        if (TransferFunction::IsReading() && idCount != m_Count)
        {
            if (idCount < m_Count)
                m_Count = idCount;
            else if (!ReadFailed(transfer))
                FailRead(transfer);
        }
        TransferCountedArray(transfer, m_AxesCount, m_AxesArray, "m_AxesArray", 16);
    }
};

struct alignas(16) SkeletonPose
{
    uint32_t m_Count = 0;
    OffsetPtr<xform> m_X;

    static const char* GetTypeString() { return "SkeletonPose"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferCountedArray(transfer, m_Count, m_X, "m_X", 16);
    }
};

SkeletonPose* CreateSkeletonPose(const Skeleton& skeleton, memory::Allocator& allocator);
void DestroySkeletonPose(SkeletonPose* pose, memory::Allocator& allocator);
void SkeletonPoseCopy(const SkeletonPose& source, SkeletonPose& destination);
// destination[indices[i]] = source[i] for i below count; indices outside the destination are
// skipped.
void SkeletonPoseCopyToIndices(const SkeletonPose& source, SkeletonPose& destination, int32_t count,
                               const int32_t* indices);
int32_t SkeletonFindNode(const Skeleton& skeleton, uint32_t id);
// map: one entry per node of a, the node of b with the same ID or -1.
void SkeletonBuildIndexMap(int32_t* map, const Skeleton& a, const Skeleton& b);
// reverse: one entry per node of b, the node of a that the map sends there or -1.
void SkeletonReverseIndexMap(int32_t* reverse, const int32_t* map, const Skeleton& a, const Skeleton& b);
void SkeletonPoseComputeGlobal(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global);
// The chain operations recompute node and its ancestors; a stop node of -1 goes up to the root,
// any other stop node is the last one recomputed.
void SkeletonPoseComputeGlobalChain(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global,
                                    int32_t node, int32_t stop);
void SkeletonPoseComputeGlobalRotationChain(const Skeleton& skeleton, const SkeletonPose& local,
                                            SkeletonPose& global, int32_t node, int32_t stop);
void SkeletonPoseComputeLocalChain(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local,
                                   int32_t node, int32_t stop);
void SkeletonPoseComputeLocalRotationChain(const Skeleton& skeleton, const SkeletonPose& global,
                                           SkeletonPose& local, int32_t node, int32_t stop);
} // namespace gaitrix
