// Writes the seed corpus of the 3D joints' fuzz target into a folder: a class byte (the index
// into the target's class list, bit 7 set to connect a second body) and the binary form the
// joint itself writes, with defaults and with limits, motors and drives switched on.
#include <cstdio>
#include <string>
#include <vector>

#include "Classes/Registration/RegisterClasses.h"
#include "CorpusWriter.h"
#include "FuzzEngine.h"
#include "Runtime/Physics/CharacterAndConfigurableJoints.h"
#include "Runtime/Physics/Joints.h"
#include "Runtime/Player/Startup/ClassRegistration.h"

namespace
{
const int32_t kClasses[] = {ClassID_FixedJoint, ClassID_HingeJoint, ClassID_SpringJoint,
                            ClassID_CharacterJoint, ClassID_ConfigurableJoint};

Object* Make(int32_t classID)
{
    Object* object = Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault);
    if (object)
        object->Reset();
    return object;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        fprintf(stderr, "usage: JointFuzzCorpus FOLDER\n");
        return 2;
    }
    StartFuzzEngineOnce();
    InitializeEngineClasses(RegisterAllClasses);
    std::vector<std::string> seeds;
    for (size_t i = 0; i < sizeof(kClasses) / sizeof(kClasses[0]); ++i)
    {
        Object* object = Make(kClasses[i]);
        if (!object)
            return 1;
        seeds.push_back(std::string(1, char(i)) + SerializedObjectBytes(*object));
        seeds.push_back(std::string(1, char(i | 0x80)) + SerializedObjectBytes(*object));
        Object::Delete(object);
    }
    // Values away from the defaults.
    Vantu::HingeJoint* hinge = static_cast<Vantu::HingeJoint*>(Make(ClassID_HingeJoint));
    hinge->m_UseLimits = hinge->m_UseMotor = hinge->m_UseSpring = true;
    hinge->m_Limits.min = -400;
    hinge->m_Limits.max = 45;
    hinge->m_Motor = JointMotor{90, 10, 1};
    hinge->m_Spring = JointSpring{5, 1, 30};
    hinge->SetBreakForce(5);
    seeds.push_back(std::string(1, char(1 | 0x80)) + SerializedObjectBytes(*hinge));
    Object::Delete(hinge);
    Vantu::ConfigurableJoint* configurable =
        static_cast<Vantu::ConfigurableJoint*>(Make(ClassID_ConfigurableJoint));
    configurable->m_XMotion = 1;
    configurable->m_AngularXMotion = 1;
    configurable->m_LowAngularXLimit.limit = 30;
    configurable->m_HighAngularXLimit.limit = -30;
    configurable->m_SlerpDrive = JointDrive{3, 10, 1, 100};
    configurable->m_RotationDriveMode = 1;
    configurable->m_SwapBodies = true;
    seeds.push_back(std::string(1, char(4 | 0x80)) + SerializedObjectBytes(*configurable));
    Object::Delete(configurable);
    return WriteSeedFiles(argv[1], seeds) ? 0 : 1;
}
