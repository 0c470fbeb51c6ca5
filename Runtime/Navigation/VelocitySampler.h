#pragma once
// Velocity sampling avoidance: candidate velocities around an agent's desired velocity, scored
// against nearby agents and obstacles (moving circles) and walls (segments). One sampler per
// thread: it holds the obstacles of the agent being sampled.
#include <cstdint>

struct AvoidanceSettings
{
    float velocityBias = 0.7f;
    float desiredVelocityWeight = 0.2f;
    float currentVelocityWeight = 0.1f;
    float sideWeight = 0.8f;
    float impactTimeWeight = 1.0f;
    float horizonTime = 2.0f;
    uint8_t adaptiveDivisions = 7;
    uint8_t adaptiveRings = 3;
    uint8_t adaptiveDepth = 3;
};

class VelocitySampler
{
  public:
    static constexpr int kMaxCircles = 8;
    static constexpr int kMaxSegments = 8;

    struct Circle
    {
        float position[3];
        float velocity[3];
        float radius;
        // The share of the avoidance this agent takes.
        float weight;
        float desiredVelocity[3];
        float direction[3];
        float sideNormal[3];
    };
    struct Segment
    {
        float points[6];
        uint8_t touching;
    };

    void resetSampler() { m_CircleCount = m_SegmentCount = 0; }
    void addCircle(const float* position, float radius, float weight, const float* velocity,
                   const float* desiredVelocity);
    void addSegment(const float* start, const float* end);
    // The number of candidates scored.
    int32_t sampleVelocity(const float* position, float radius, float maxSpeed, const float* velocity,
                           const float* desiredVelocity, float* outVelocity,
                           const AvoidanceSettings& settings);

    int32_t circleCount() const { return m_CircleCount; }
    int32_t segmentCount() const { return m_SegmentCount; }

  private:
    float scoreCandidate(const float* candidate, const float* position, float radius, const float* velocity,
                         const float* desiredVelocity) const;

    AvoidanceSettings m_Settings;
    float m_InvHorizonTime = 0;
    float m_InvMaxSpeed = 0;
    Circle m_Circles[kMaxCircles];
    Segment m_Segments[kMaxSegments];
    int32_t m_CircleCount = 0;
    int32_t m_SegmentCount = 0;
};
