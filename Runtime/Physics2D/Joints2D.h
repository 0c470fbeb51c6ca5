#pragma once
// The concrete 2D joints: distance (rigid or rope), hinge (with motor and angle limits), slider
// (with motor and translation limits), spring (soft distance) and wheel (suspension and
// motor). Angles and motor speeds are kept in degrees and converted for the world; the hinge
// and the slider keep their reference angle across re-creation so the bodies do not jump.
#include "Runtime/Physics2D/Joint2D.h"

class b2World;

struct JointMotor2D
{
    float m_MotorSpeed = 0.0f;            // degrees per second (the slider converts alike)
    float m_MaximumMotorForce = 10000.0f; // torque for the hinge and the wheel, force for the slider

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_MotorSpeed, "m_MotorSpeed");
        transfer.Transfer(m_MaximumMotorForce, "m_MaximumMotorForce");
    }
    static const char* GetTypeString() { return "JointMotor2D"; }
};

struct JointAngleLimit2D
{
    float m_LowerAngle = 0.0f;
    float m_UpperAngle = 359.0f;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_LowerAngle, "m_LowerAngle");
        transfer.Transfer(m_UpperAngle, "m_UpperAngle");
    }
    static const char* GetTypeString() { return "JointAngleLimit2D"; }
};

struct JointTranslationLimits2D
{
    float m_LowerTranslation = 0.0f;
    float m_UpperTranslation = 0.0f;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_LowerTranslation, "m_LowerTranslation");
        transfer.Transfer(m_UpperTranslation, "m_UpperTranslation");
    }
    static const char* GetTypeString() { return "JointTranslationLimits2D"; }
};

struct JointSuspension2D
{
    float m_DampingRatio = 0.7f;
    float m_Frequency = 2.0f;
    float m_Angle = 90.0f; // the suspension axis, degrees

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_DampingRatio, "m_DampingRatio");
        transfer.Transfer(m_Frequency, "m_Frequency");
        transfer.Transfer(m_Angle, "m_Angle");
    }
    static const char* GetTypeString() { return "JointSuspension2D"; }
};

class DistanceJoint2D : public AnchoredJoint2D
{
    VANTU_OBJECT_CLASS(DistanceJoint2D, AnchoredJoint2D)
  public:
    explicit DistanceJoint2D(MemoryLabel label) : AnchoredJoint2D(label) {}
    void Reset() override;
    void CheckConsistency() override;

    float GetDistance() const { return m_Distance; }
    void SetDistance(float distance);
    bool GetMaxDistanceOnly() const { return m_MaxDistanceOnly; }
    void SetMaxDistanceOnly(bool maxOnly);

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        if (transfer.IsRemapPPtrTransfer())
            return;
        transfer.Transfer(m_Distance, "m_Distance");
        transfer.Transfer(m_MaxDistanceOnly, "m_MaxDistanceOnly");
        transfer.Align();
    }

    void CreateJoint() override;

  public:
    // The data model.
    float m_Distance = 1.0f;
    bool m_MaxDistanceOnly = false;
};

class SpringJoint2D : public AnchoredJoint2D
{
    VANTU_OBJECT_CLASS(SpringJoint2D, AnchoredJoint2D)
  public:
    explicit SpringJoint2D(MemoryLabel label) : AnchoredJoint2D(label) {}
    void Reset() override;
    void CheckConsistency() override;

    float GetDistance() const { return m_Distance; }
    float GetDampingRatio() const { return m_DampingRatio; }
    float GetFrequency() const { return m_Frequency; }
    void SetDistance(float distance);
    void SetDampingRatio(float ratio);
    void SetFrequency(float frequency);
    // Turns the frequency into the live joint's stiffness and damping from the mass the
    // spring moves along its axis at the bodies' current pose.
    void UpdateStiffness();

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        if (transfer.IsRemapPPtrTransfer())
            return;
        transfer.Transfer(m_Distance, "m_Distance");
        transfer.Transfer(m_DampingRatio, "m_DampingRatio");
        transfer.Transfer(m_Frequency, "m_Frequency");
    }

    void CreateJoint() override;

  public:
    // The data model.
    float m_Distance = 1.0f;
    float m_DampingRatio = 0.0f;
    float m_Frequency = 1.0f;
};

class HingeJoint2D : public AnchoredJoint2D
{
    VANTU_OBJECT_CLASS(HingeJoint2D, AnchoredJoint2D)
  public:
    explicit HingeJoint2D(MemoryLabel label) : AnchoredJoint2D(label) {}
    void Reset() override;
    void CheckConsistency() override;
    void DestroyJoint(bool keepReferenceAngle) override;

    void SetUseMotor(bool use);
    void SetMotor(const JointMotor2D& motor);
    void SetUseLimits(bool use);
    void SetLimits(const JointAngleLimit2D& limits);
    const JointMotor2D& GetMotor() const { return m_Motor; }
    const JointAngleLimit2D& GetLimits() const { return m_AngleLimits; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        if (transfer.IsRemapPPtrTransfer())
            return;
        transfer.Transfer(m_UseMotor, "m_UseMotor");
        transfer.Align();
        transfer.Transfer(m_Motor, "m_Motor");
        transfer.Transfer(m_UseLimits, "m_UseLimits");
        transfer.Align();
        transfer.Transfer(m_AngleLimits, "m_AngleLimits");
    }

    void CreateJoint() override;

  public:
    // The data model.
    bool m_UseMotor = false;
    JointMotor2D m_Motor;
    bool m_UseLimits = false;
    JointAngleLimit2D m_AngleLimits;
    bool m_HasStoredReferenceAngle = false;
    float m_StoredReferenceAngle = 0.0f;
};

class SliderJoint2D : public AnchoredJoint2D
{
    VANTU_OBJECT_CLASS(SliderJoint2D, AnchoredJoint2D)
  public:
    explicit SliderJoint2D(MemoryLabel label) : AnchoredJoint2D(label) {}
    void Reset() override;
    void CheckConsistency() override;
    void DestroyJoint(bool keepReferenceAngle) override;

    void SetAngle(float degrees);
    void SetUseMotor(bool use);
    void SetMotor(const JointMotor2D& motor);
    void SetUseLimits(bool use);
    void SetLimits(const JointTranslationLimits2D& limits);
    const JointTranslationLimits2D& GetLimits() const { return m_TranslationLimits; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        Super::Transfer(transfer);
        if (transfer.IsRemapPPtrTransfer())
            return;
        transfer.Transfer(m_Angle, "m_Angle");
        transfer.Transfer(m_UseMotor, "m_UseMotor");
        transfer.Align();
        transfer.Transfer(m_Motor, "m_Motor");
        transfer.Transfer(m_UseLimits, "m_UseLimits");
        transfer.Align();
        transfer.Transfer(m_TranslationLimits, "m_TranslationLimits");
    }

    void CreateJoint() override;

  public:
    // The data model.
    float m_Angle = 0.0f;
    bool m_UseMotor = false;
    JointMotor2D m_Motor;
    bool m_UseLimits = false;
    JointTranslationLimits2D m_TranslationLimits;
    bool m_HasStoredReferenceAngle = false;
    float m_StoredReferenceAngle = 0.0f;
};

class WheelJoint2D : public AnchoredJoint2D
{
    VANTU_OBJECT_CLASS(WheelJoint2D, AnchoredJoint2D)
  public:
    explicit WheelJoint2D(MemoryLabel label) : AnchoredJoint2D(label) {}
    void Reset() override;
    void CheckConsistency() override;

    void SetSuspension(const JointSuspension2D& suspension);
    void SetUseMotor(bool use);
    void SetMotor(const JointMotor2D& motor);
    const JointSuspension2D& GetSuspension() const { return m_Suspension; }

    // Turns the suspension frequency into the live joint's stiffness and damping from the
    // mass the suspension moves along its axis at the bodies' current pose.
    void UpdateStiffness();

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        if (transfer.IsRemapPPtrTransfer())
            return;
        transfer.Transfer(m_Suspension, "m_Suspension");
        transfer.Transfer(m_UseMotor, "m_UseMotor");
        transfer.Align();
        transfer.Transfer(m_Motor, "m_Motor");
    }

    void CreateJoint() override;

  public:
    // The data model.
    JointSuspension2D m_Suspension;
    bool m_UseMotor = false;
    JointMotor2D m_Motor;
};

// Brings the stiffness of every spring and wheel joint attached to the body in line with the
// masses they move; called whenever the body's mass data changes.
void UpdateJointStiffness2D(b2Body* body);
// The same for every spring and wheel joint in the world at its current pose; called before
// each step.
void UpdateJointStiffness2D(b2World& world);

void RegisterClass_DistanceJoint2D();
void RegisterClass_SpringJoint2D();
void RegisterClass_HingeJoint2D();
void RegisterClass_SliderJoint2D();
void RegisterClass_WheelJoint2D();
