// Writes the seed corpus of the 2D physics readers' fuzz target into a folder: a class byte
// (the index into the target's class list, bit 7 set for joints to connect a second body) and
// the binary form the class itself writes, with defaults and with fields away from them.
#include <cstdio>
#include <string>
#include <vector>

#include "Classes/Registration/RegisterClasses.h"
#include "CorpusWriter.h"
#include "FuzzEngine.h"
#include "Runtime/Physics2D/Physics2D.h"
#include "Runtime/Player/Startup/ClassRegistration.h"

namespace
{
const int32_t kClasses[] = {ClassID_Physics2DSettings, ClassID_PhysicsMaterial2D, ClassID_Rigidbody2D,
                            ClassID_BoxCollider2D,     ClassID_CircleCollider2D,  ClassID_EdgeCollider2D,
                            ClassID_PolygonCollider2D, ClassID_DistanceJoint2D,   ClassID_HingeJoint2D,
                            ClassID_SliderJoint2D,     ClassID_SpringJoint2D,     ClassID_WheelJoint2D};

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
        fprintf(stderr, "usage: Physics2DFuzzCorpus FOLDER\n");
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
        if (object->IsDerivedFrom(ClassID_Joint2D))
            seeds.push_back(std::string(1, char(i | 0x80)) + SerializedObjectBytes(*object));
        Object::Delete(object);
    }
    // Values away from the defaults.
    Physics2DSettings* settings = static_cast<Physics2DSettings*>(Make(ClassID_Physics2DSettings));
    settings->SetIgnoreLayerCollision(2, 9, true);
    settings->SetVelocityIterations(20);
    seeds.push_back(std::string(1, char(0)) + SerializedObjectBytes(*settings));
    Object::Delete(settings);
    PolygonCollider2D* polygon = static_cast<PolygonCollider2D*>(Make(ClassID_PolygonCollider2D));
    polygon->SetPathCount(2);
    const Vector2f shape[] = {{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}};
    const Vector2f hole[] = {{0.2f, 0.2f}, {0.8f, 0.2f}, {0.8f, 0.8f}};
    polygon->SetPath(0, shape, 6);
    polygon->SetPath(1, hole, 3);
    seeds.push_back(std::string(1, char(6)) + SerializedObjectBytes(*polygon));
    Object::Delete(polygon);
    EdgeCollider2D* edge = static_cast<EdgeCollider2D*>(Make(ClassID_EdgeCollider2D));
    const Vector2f points[] = {{-2, 0}, {0, -1}, {2, 0}, {3, 2}};
    edge->SetPoints(points, 4);
    seeds.push_back(std::string(1, char(5)) + SerializedObjectBytes(*edge));
    Object::Delete(edge);
    return WriteSeedFiles(argv[1], seeds) ? 0 : 1;
}
