/*
 * Runs a particle system's modules over its ParticleBuffer: new particles get start values from
 * the Initial module and a place and direction from the Shape module, and the other modules then
 * change a range of them. Gravity clears animatedVelocity and rotationalSpeed, the velocity and
 * rotation modules add to those two, and velocity carries what forces, limits and collisions leave
 * behind. Colour, size and sheet modules write to arrays handed in by the caller. Each particle's
 * stored randomSeed plus an offset per module yields its random factors, so the same particle
 * draws the same factors on each call, and the procedural variants use them to jump straight to a
 * given age. Planes and wind records are prepared in the shared runtime state before the updates
 * that read them.
 */
#include "Runtime/Particles/ParticleSystemModules.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Core/Input/TimeManager.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Simd4f.h"
#include "Runtime/Core/Math/TriangleStrips.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Rendering/GeometryHelpers.h"
#include "Runtime/Rendering/Mesh/Mesh.h"
#include "Runtime/Rendering/WindZone.h"
#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/ModuleInterfaces.h"
#include "Runtime/Particles/ParticleArrayKernels.h"
#include "Runtime/Particles/ParticleSystem.h"

namespace
{
// Seeds of systems whose stored seed is 0; main thread only (reseeding happens at awake and
// restart).
uint32_t g_NextAutomaticSeed = 1;
// Stays null until SetParticleGravityQuery is called; gravity then reads as zero.
ParticleGravityQuery g_GravityQuery = nullptr;

Vector3f RotateByMatrix(const Matrix4x4f& m, const Vector3f& v)
{
    return m.MultiplyVector3(v);
}

// A bounds box given in world space, taken into the emitter's local space: its eight corners go
// through the inverse of the emitter matrix and the box becomes their bounding box.
void MoveBoxIntoEmitterSpace(Vector3f& boxMin, Vector3f& boxMax, const Matrix4x4f& emitter)
{
    // The corners have to go through the inverse because the box comes in world space while the
    // matrix leads from the emitter to the world.
    Matrix4x4f toLocal;
    emitter.Invert(toLocal);
    const AABB moved = TransformAABBByCorners(AABB::FromMinMax(MinMaxAABB(boxMin, boxMax)), toLocal);
    boxMin = moved.GetMin();
    boxMax = moved.GetMax();
}
} // namespace

// Hands out a different number on successive calls, so two systems whose stored seed is 0 don't
// start with the same random sequence.
uint32_t NextAutomaticParticleSeed()
{
    return g_NextAutomaticSeed++;
}

void SetParticleGravityQuery(ParticleGravityQuery query)
{
    g_GravityQuery = query;
}

Vector3f QueryParticleGravity()
{
    // The query fills g and reports whether it did; g is returned only after a true result, since
    // nothing here gives it a value beforehand.
    Vector3f g;
    return g_GravityQuery && g_GravityQuery(g) ? g : Vector3f::zero;
}

// ---------------------------------------------------------------------------------------------
// Initial module

void InitialModule::Reseed(const ParticleSystemMainSettings& settings)
{
    // A non-zero seed restarts the same sequence each time. With 0, each reseed takes a fresh
    // automatic seed, so a restart gives different particles.
    uint32_t s = settings.randomSeed;
    if (s == 0)
        s = NextAutomaticParticleSeed();
    generator.Seed(s);
}

// Gives start values to the slots from first up to the buffer's count, so the caller must have
// grown the buffer already. Each particle uses up two generator steps, one for its start values
// and one for its own seed; adding or moving a draw changes all particles that follow for a given
// seed.
void InitialModule::InitializeParticles(const ParticleSystemMainSettings& settings, ParticleBuffer& particles,
                                        const Matrix4x4f& emitter, size_t first, float cycleTime)
{
    // Start curves are read at the emitter's place in its cycle, not at the particle's age: 2
    // seconds into a 5 second cycle reads them at 0.4.
    const float x = cycleTime / settings.lengthInSec;
    const Vector3f origin = emitter.GetPosition();
    // The emitter's forward axis, carrying any scale of the matrix. Its length becomes the speed
    // that ShapeModule::Start keeps when it turns the velocity.
    const Vector3f forward = RotateByMatrix(emitter, Vector3f(0, 0, 1));
    const size_t n = particles.GetCount();
    for (size_t i = first; i < n; ++i)
    {
        // One draw serves the colour byte as well as the size, lifetime and rotation factor, so
        // these values vary together within a particle.
        const uint32_t r = generator.Next();
        const int b = XorShift128::ToColorByte(r);
        const float u = XorShift128::ToUnit(r);
        particles.color[i] = startColor.Evaluate(x, b);
        const float size = startSize.Evaluate(x, u);
        const float life = startLifetime.Evaluate(x, u);
        particles.rotation[i] = startRotation.Evaluate(x, u);
        particles.position[i] = origin;
        particles.velocity[i] = forward;
        particles.animatedVelocity[i] = Vector3f::zero;
        // Both lifetimes start equal, which makes the age, startLifetime minus lifetime, zero. A
        // negative curve value gives a lifetime of 0.
        particles.lifetime[i] = particles.startLifetime[i] = std::max(0.0f, life);
        particles.size[i] = std::max(0.0f, size);
        // The array for rotational speed exists only in some buffers, as does the one for the
        // rotation axis, so each is tested before it is written.
        if (particles.HasRotationalSpeed())
            particles.rotationalSpeed[i] = 0.0f;
        // This stored seed is what the later modules add their offsets to; it has to stay
        // unchanged for the particle's life if its random factors are to stay the same.
        particles.randomSeed[i] = generator.Next();
        if (particles.HasAxisOfRotation())
            particles.axisOfRotation[i] = Vector3f(0, 0, 1);
        // Sub-emitter remainders start at 0, so a reused slot doesn't pass on the fraction left by
        // its previous particle.
        for (int k = 0; k < particles.GetAccumulatorCount(); ++k)
            particles.emitAccumulator[k][i] = 0.0f;
    }
}

// Rebuilds the particles of one past emission as they stand now, appending only those still alive.
// The first spread particles are staggered in time, and the rest, up to count, share one birth
// time.
void InitialModule::InitializeFromRecord(const ParticleSystemMainSettings& settings,
                                         ParticleBuffer& particles, const Matrix4x4f& emitter,
                                         float cycleTime, float age, float remainder, float spacing,
                                         int count, int spread)
{
    const float x = cycleTime / settings.lengthInSec;
    const Vector3f origin = emitter.GetPosition();
    const Vector3f forward = RotateByMatrix(emitter, Vector3f(0, 0, 1));
    for (int k = 0; k < count; ++k)
    {
        // Drawn before the test for survival, so a dead particle still uses this step. It doesn't
        // take the second step for a seed, so the sequence depends on which particles survive.
        const uint32_t r = generator.Next();
        const int b = XorShift128::ToColorByte(r);
        const float u = XorShift128::ToUnit(r);
        const ColorRGBA color = startColor.Evaluate(x, b);
        const float size = startSize.Evaluate(x, u);
        const float life = std::max(0.0f, startLifetime.Evaluate(x, u));
        const float rotation = startRotation.Evaluate(x, u);
        // Staggers the births: with remainder 0.25 and spacing 0.1 the first particle is offset by
        // 0.025 and the second by 0.125. From index spread onwards the offset is 0.
        const float offset = k < spread ? (float(k) + remainder) * spacing : 0.0f;
        // What is left of the life: a life of 5 with age 1 and offset 0.125 leaves 3.875. A
        // particle with exactly 0 left is still added.
        const float remaining = life - age - offset;
        if (remaining < 0.0f)
            continue;
        const size_t i = particles.GetCount();
        particles.Resize(i + 1);
        particles.position[i] = origin;
        particles.velocity[i] = forward;
        particles.animatedVelocity[i] = Vector3f::zero;
        particles.lifetime[i] = remaining;
        // Keeps the full life, not the remaining one, so the normalized age read by the curves
        // matches the time already passed.
        particles.startLifetime[i] = life;
        particles.size[i] = std::max(0.0f, size);
        particles.rotation[i] = rotation;
        if (particles.HasRotationalSpeed())
            particles.rotationalSpeed[i] = 0.0f;
        particles.color[i] = color;
        particles.randomSeed[i] = generator.Next();
        if (particles.HasAxisOfRotation())
            particles.axisOfRotation[i] = Vector3f(0, 0, 1);
        for (int a = 0; a < particles.GetAccumulatorCount(); ++a)
            particles.emitAccumulator[a][i] = 0.0f;
    }
}

// Gravity in the space the particles are simulated in. With moveWithTransform that is the
// emitter's local space, so the world vector is taken through worldToLocal.
Vector3f InitialModule::ComputeGravity(const ParticleSystemMainSettings& settings,
                                       const ParticleSystemRuntimeState& state) const
{
    Vector3f g = state.physicsGravity * gravityModifier;
    if (settings.moveWithTransform)
        g = state.worldToLocal.MultiplyVector3(g);
    return g;
}

// Has to run before the modules that add to animatedVelocity and rotationalSpeed, because it also
// clears both for the range. Without that reset their contributions would pile up from step to
// step.
void InitialModule::ApplyGravity(const ParticleSystemMainSettings& settings,
                                 const ParticleSystemRuntimeState& state, ParticleBuffer& particles,
                                 size_t first, size_t end, float dt) const
{
    const Vector3f d = ComputeGravity(settings, state) * dt;
    // The change is compared by squared length, so velocity changes shorter than about 0.0001 are
    // skipped and the loop over the particles is saved.
    if (SqrMagnitude(d) >= 9.99999905e-9f)
        AddToParticleVectors(particles.velocity.data(), first, end, d);
    std::fill(particles.animatedVelocity.begin() + first, particles.animatedVelocity.begin() + end,
              Vector3f::zero);
    if (particles.HasRotationalSpeed())
        std::fill(particles.rotationalSpeed.begin() + first, particles.rotationalSpeed.begin() + end, 0.0f);
}

void InitialModule::CheckConsistency()
{
    // The Initial module can't be switched off: it is what gives new particles their start values.
    enabled = true;
    // NaN counts as the lowest value.
    const float life = startLifetime.GetScalar();
    // Holds the lifetime scalar between 0.05 and 100000; 0.01 becomes 0.05.
    startLifetime.SetScalar(life >= 0.05f ? std::min(life, 100000.0f) : 0.05f);
    const float size = startSize.GetScalar();
    startSize.SetScalar(size >= 0.0f ? size : 0.0f);
    maxNumParticles = std::max(maxNumParticles, 0);
}

// ---------------------------------------------------------------------------------------------
// Emission module

void EmissionModule::ComputeEmitCount(EmissionAccumulator& accumulator, const Vector3f& emitterVelocity,
                                      float t0, float t1, float dt, float lengthInSec, int& count,
                                      int& spread) const
{
    count = spread = 0;
    if (!enabled)
        return;
    // The random factor is fixed at 1, so the rate uses no random draw. A negative or not-a-number
    // rate becomes 0, since std::max keeps its first argument when the comparison fails.
    auto rateAt = [this](float x) { return std::max(0.0f, rate.Evaluate(x, 1.0f)); };
    const float a = std::max(0.0f, t0), e = std::max(0.0f, t1);
    float amount;
    if (type == kEmitOverDistance)
        amount = Magnitude(emitterVelocity) * rateAt(t1 / lengthInSec) * dt;
    else if (e >= a)
        amount = rateAt(e / lengthInSec) * (e - a);
    else
        amount = e * rateAt(e / lengthInSec) + (lengthInSec - a) * rateAt(1.0f);
    // Written as a negated comparison so that not-a-number ends up as 0 too.
    if (!(amount >= 0.0f))
        amount = 0.0f;
    // The reciprocal of the amount, for spacing the particles within the step: an amount of 4
    // gives 0.25. Tiny amounts use 1, which avoids a division by zero.
    accumulator.inverse = amount >= 1e-4f ? 1.0f / amount : 1.0f;
    const float total = amount + accumulator.remainder;
    // A hostile rate can make the total huge: the count saturates, the buffer limit cuts it.
    // A remainder read as NaN, or an infinite rate, carries no count: nothing is emitted from it
    // and the remainder starts again at 0.
    const float whole = std::floor(total);
    // An amount of 2.5 with a remainder of 0.7 gives a total of 3.2 and a count of 3. The
    // saturation value is the largest float below 2^31; converting a larger float to int would be
    // undefined. An infinite total saturates in the same way.
    count = !(whole >= 0.0f) ? 0 : whole >= 2147483520.0f ? 2147483520 : int(whole);
    // For a finite total that isn't negative the remainder stays below 1, so slow rates still
    // emit: 0.4 per step gives its first particle on the third step.
    accumulator.remainder = std::isfinite(total) && whole >= 0.0f ? total - whole : 0.0f;
    // Taken before the bursts are added, so that burst particles fall outside the staggered part.
    spread = count;
    if (type == kEmitOverDistance)
        return;
    const int bursts =
        e >= a ? CountBursts(a, e) : CountBursts(0.0f, e) + CountBursts(a, lengthInSec + 1e-4f);
    // Added in 64 bits, because a saturated count plus the bursts could pass the range of int.
    count = int(std::min<int64_t>(int64_t(count) + bursts, 2147483520));
}

// Sums the bursts whose time lies in [from, to). The half-open range means that a burst on the
// border of two consecutive steps is counted in the later one alone.
int EmissionModule::CountBursts(float from, float to) const
{
    int sum = 0;
    const int n = std::min<int>(burstCount, kMaxBursts);
    for (int i = 0; i < n; ++i)
        if (from <= burstTimes[i] && burstTimes[i] < to)
            sum += burstCounts[i];
    return sum;
}

void EmissionModule::CheckConsistency()
{
    const float r = rate.GetScalar();
    // The scalar is kept at 0 or above; the negated form of the test sends not-a-number to 0 as
    // well.
    rate.SetScalar(r >= 0.0f ? r : 0.0f);
    // Four slots exist: a larger stored count is cut to them.
    burstCount = std::min<uint8_t>(burstCount, kMaxBursts);
    // Negative and not-a-number times become 0, so that such bursts fire at the start of the cycle
    // instead of never falling into a searched range.
    for (int i = 0; i < burstCount; ++i)
        burstTimes[i] = burstTimes[i] >= 0.0f ? burstTimes[i] : 0.0f;
}

// ---------------------------------------------------------------------------------------------
// Sub module

int SubModule::GetSubEmitters(int kind, ParticleSystem* out[2]) const
{
    out[0] = out[1] = nullptr;
    if (kind < 0 || kind >= kSubEmitterKindCount)
        return 0;
    int n = 0;
    for (int i = 0; i < 2; ++i)
        if (ParticleSystem* system = emitters[kind][i])
            out[n++] = system;
    return n;
}

int SubModule::GetAllSubEmitters(ParticleSystem* out[6]) const
{
    std::fill(out, out + 6, nullptr);
    int n = 0;
    // Each call first clears the two entries at out + n and then fills them from the front, so the
    // emitters found so far stay and the next kind continues without gaps.
    for (int kind = 0; kind < kSubEmitterKindCount; ++kind)
        n += GetSubEmitters(kind, out + n);
    return n;
}

int SubModule::CountSubEmitters(int kind) const
{
    ParticleSystem* systems[2];
    return GetSubEmitters(kind, systems);
}

// Lets each living particle in the range drive its birth sub-emitters for this step. Each copy has
// its own accumulator array in the buffer, and both are indexed by c; copies beyond the buffer's
// accumulators are skipped.
void SubModule::UpdateBirthEmitters(ParticleSystem& system, ParticleBuffer& particles, size_t first,
                                    size_t end, float dt) const
{
    ParticleSystemRuntimeState& state = system.GetState();
    const dynamic_array<SubEmitterEmissionCopy>& copies = state.subEmitterCopies[kSubEmitterBirth];
    const int accumulators = particles.GetAccumulatorCount();
    for (size_t c = 0; c < copies.size() && int(c) < accumulators; ++c)
    {
        const SubEmitterEmissionCopy& copy = copies[c];
        for (size_t k = first; k < end && k < particles.GetCount(); ++k)
        {
            const float age = particles.startLifetime[k] - particles.lifetime[k];
            // The sub-emitter's time at the start of the step, counted from the particle's birth
            // less the start delay. An age of 1.0 with dt 0.1 and a delay of 0.5 gives 0.4.
            const float t = std::max(age - dt, 0.0f) - copy.startDelay;
            // Outside one cycle nothing is emitted: the delay hasn't passed yet, or the cycle is
            // over. The negated test rejects not-a-number too.
            if (!(t >= 0.0f && t < copy.cycleLength))
                continue;
            EmissionAccumulator accumulator;
            // Only the fraction is kept between steps, per particle and copy. It goes in here and
            // must be written back after the call, or slow sub-emitters would lose it each step.
            accumulator.remainder = particles.emitAccumulator[c][k];
            system.TriggerSubEmitter(accumulator, copy, kSubEmitterBirth, int(c), particles, k, t, dt,
                                     copy.cycleLength);
            particles.emitAccumulator[c][k] = accumulator.remainder;
        }
    }
}

// Tells whether a module's values have to change space before they are added to the particles, and
// gives the matrix for it. Simulation runs in world space unless moveWithTransform is set.
// World-space module values with a local simulation need worldToLocal, and the reverse case needs
// localToWorld.
Matrix4x4f GetModuleToSimulationMatrix(bool moduleInWorldSpace, const ParticleSystemMainSettings& settings,
                                       const ParticleSystemRuntimeState& state, bool& differs)
{
    const bool simulationInWorld = !settings.moveWithTransform;
    differs = simulationInWorld != moduleInWorldSpace;
    if (!differs)
        return Matrix4x4f();
    return simulationInWorld ? state.localToWorld : state.worldToLocal;
}

// For modules that need to go both ways: the second matrix is picked by the opposite rule of the
// first, so that a vector can be taken into module space, changed there and brought back.
void GetModuleToSimulationMatrices(bool moduleInWorldSpace, const ParticleSystemMainSettings& settings,
                                   const ParticleSystemRuntimeState& state, Matrix4x4f& moduleToSimulation,
                                   Matrix4x4f& simulationToModule, bool& differs)
{
    moduleToSimulation = GetModuleToSimulationMatrix(moduleInWorldSpace, settings, state, differs);
    simulationToModule = Matrix4x4f();
    if (differs)
        simulationToModule = !settings.moveWithTransform ? state.worldToLocal : state.localToWorld;
}

// Gives scale and bias so that speed × scale + bias runs from 0 at minSpeed to 1 at maxSpeed. For
// 2 to 6 they are 0.25 and −0.5, and a speed of 3 maps to 0.25.
std::pair<float, float> SpeedRangeScaleBias(float minSpeed, float maxSpeed)
{
    const float width = maxSpeed - minSpeed;
    return {1.0f / width, -minSpeed / width};
}

// ---------------------------------------------------------------------------------------------
// Shape module

namespace
{
constexpr float kTwoPi = 6.28318530717958647692f;

// Advances the generator by exactly one step. The shapes depend on the number and order of these
// draws, so changing either gives other particles for the same seed.
float UnitDraw(XorShift128& g)
{
    return XorShift128::ToUnit(g.Next());
}

// a·u + b·(1 − u) for the next draw u.
float DrawIn(XorShift128& g, float a, float b)
{
    const float u = UnitDraw(g);
    return a * u + b * (1.0f - u);
}

Vector3f NormalizedOrZero(const Vector3f& v)
{
    const float m = Magnitude(v);
    // Vectors this short have no dependable direction; returning zero also avoids a division by
    // zero.
    return m > 0.00001f ? v / m : Vector3f::zero;
}

// cos φ, sin φ made unit length, or left (0, 0) when too short.
void UnitCircle(float phi, float& c, float& s)
{
    c = std::cos(phi);
    s = std::sin(phi);
    const float m = std::sqrt(c * c + s * s);
    if (m > 0.00001f)
    {
        c /= m;
        s /= m;
    }
    else
        c = s = 0.0f;
}

// A random point on a sphere of radius r, or inside it when solid. An evenly drawn height z with
// an evenly drawn angle covers the surface evenly. The solid case takes one draw more than the
// surface case.
Vector3f SpherePoint(XorShift128& g, float r, bool solid)
{
    const float z = DrawIn(g, -1.0f, 1.0f);
    const float phi = DrawIn(g, 0.0f, kTwoPi);
    // The cube root makes up for volume growing with the third power of the radius: a draw of
    // 0.125 lands at half the radius, and an eighth of the points lie within it.
    const float s = solid ? std::cbrt(UnitDraw(g)) : 1.0f;
    // The max guards the square root against a value slightly below 0 from rounding when z is
    // close to 1 or −1.
    const float q = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return Vector3f(q * std::cos(phi), q * std::sin(phi), z) * (r * s);
}

// A direction within a cone around +z. At rho 0 it points straight ahead and at rho 1 it leans by
// the full angle. In between it is shorter than unit length, so callers normalize it.
Vector3f ConeDirection(float sinA, float cosA, float rho, float phi)
{
    return Vector3f(sinA * rho * std::cos(phi), sinA * rho * std::sin(phi), cosA);
}
} // namespace

void ShapeModule::CheckConsistency()
{
    // Start and CalculateBounds treat values outside their named cases as a cone volume type, so a
    // stored type is first brought into the known range.
    type = std::clamp<int32_t>(type, kSphere, kConeSurface);
    placementMode = std::clamp<int32_t>(placementMode, kVertex, kTriangle);
    angle = angle < 0.0f ? 0.0f : std::min(angle, 90.0f);
    // The comparison is written so that not-a-number takes the smallest value; length and the box
    // sides below follow the same pattern with 0.
    radius = radius > 0.01f ? radius : 0.01f;
    length = length > 0.0f ? length : 0.0f;
    boxX = boxX > 0.0f ? boxX : 0.0f;
    boxY = boxY > 0.0f ? boxY : 0.0f;
    boxZ = boxZ > 0.0f ? boxZ : 0.0f;
}

ShapeModule::~ShapeModule()
{
    // The link sits in a list reached through the mesh, so it has to leave that list before this
    // object's memory goes away.
    Unlink();
}

// Copies the settings, the mesh reference and the generator's state. The list link, cachedMesh and
// the arrays built from it are not copied; AwakeFromLoad sets them up from m_Mesh.
ShapeModule& ShapeModule::operator=(const ShapeModule& other)
{
    if (this == &other)
        return *this;
    enabled = other.enabled;
    type = other.type;
    radius = other.radius;
    angle = other.angle;
    length = other.length;
    boxX = other.boxX;
    boxY = other.boxY;
    boxZ = other.boxZ;
    placementMode = other.placementMode;
    m_Mesh = other.m_Mesh;
    randomDirection = other.randomDirection;
    generator = other.generator;
    return *this;
}

void ShapeModule::Unlink()
{
    meshUserLink.RemoveFromList();
}

// Registers the system with the mesh and builds the sampling data. The old link is removed first,
// since it may still sit in the list of a previous mesh, and cachedMesh must be set before
// RebuildMeshCaches reads it.
void ShapeModule::AwakeFromLoad(Object& system, const ParticleSystemMainSettings& settings)
{
    Unlink();
    meshUserLink.SetOwner(&system);
    cachedMesh = m_Mesh;
    if (cachedMesh)
        cachedMesh->AddUser(meshUserLink);
    RebuildMeshCaches();
    ResetSeed(settings);
}

// Drops the pointer so that Start and CalculateBounds no longer use the mesh. The vertex and
// triangle copies may remain, but Start tests the pointer first.
void ShapeModule::DidDeleteMesh()
{
    cachedMesh = nullptr;
}

// Copies what SampleMesh needs out of the mesh: the first submesh as a triangle list with areas,
// and positions, normals and colours per vertex. Start then works from these arrays, so it has to
// be called again after the mesh changes. Without a mesh the arrays stay empty.
void ShapeModule::RebuildMeshCaches()
{
    meshVertices.clear();
    meshTriangles.clear();
    totalArea = 0.0f;
    if (!cachedMesh)
        return;
    const Mesh& mesh = *cachedMesh;
    const uint32_t vertexCount = mesh.GetVertexCount();
    const SubMesh* sub = mesh.GetSubMeshCount() > 0 ? &mesh.GetSubMesh(0) : nullptr;
    // Lines, points and other topologies have no area to sample. Dropping the pointer makes Start
    // leave the particles as they are.
    if (sub && sub->topology != kMeshTopologyTriangles && sub->topology != kMeshTopologyTriangleStrip)
    {
        cachedMesh = nullptr;
        return;
    }
    const uint16_t* indices = sub ? mesh.GetSubMeshIndices(0) : nullptr;
    const size_t indexCount = indices ? sub->indexCount : 0;
    dynamic_array<uint16_t> list(kMemTempAlloc);
    // A triangle list uses three indices per triangle; leftover indices at the end are ignored.
    size_t triangles = indexCount / 3;
    if (indices && sub->topology == kMeshTopologyTriangleStrip)
    {
        // A strip is first written out as a plain list, so that the loop below reads both
        // topologies alike. A negative triangle count is taken as 0.
        triangles = size_t(std::max(0, CountTrianglesInStrip(indices, indexCount)));
        list.resize(triangles * 3);
        if (triangles)
            DestripifyIndices(indices, indexCount, list.data());
        // Points into list from here on, so list must not be resized or go out of scope while the
        // triangles are read.
        indices = list.data();
    }
    dynamic_array<Vector3f> positions(kMemTempAlloc);
    positions.resize(vertexCount);
    if (vertexCount)
        mesh.CopyVertices(positions.data());
    meshTriangles.reserve(triangles);
    for (size_t t = 0; t < triangles; ++t)
    {
        ShapeMeshTriangle triangle;
        bool inside = true;
        for (int k = 0; k < 3; ++k)
        {
            triangle.indices[k] = indices[3 * t + size_t(k)];
            inside = inside && triangle.indices[k] < vertexCount;
        }
        // The mesh keeps its indices below its vertex count; a triangle that does not is left out.
        if (!inside)
            continue;
        const Vector3f& p0 = positions[triangle.indices[0]];
        // Half the length of the cross product of two edges: corners (0,0,0), (1,0,0) and (0,1,0)
        // give 0.5. The area is the triangle's weight when SampleMesh picks one.
        triangle.area =
            0.5f * Magnitude(Cross(positions[triangle.indices[1]] - p0, positions[triangle.indices[2]] - p0));
        totalArea += triangle.area;
        meshTriangles.push_back(triangle);
    }
    // Largest first, so that the linear search in SampleMesh usually ends after a few triangles.
    std::sort(meshTriangles.begin(), meshTriangles.end(),
              [](const ShapeMeshTriangle& a, const ShapeMeshTriangle& b) { return a.area > b.area; });
    dynamic_array<Vector3f> normals(kMemTempAlloc);
    dynamic_array<ColorRGBA> colors(kMemTempAlloc);
    const uint32_t channels = mesh.GetAvailableChannels();
    if (vertexCount && (channels & (1u << kShaderChannelNormal)))
    {
        normals.resize(vertexCount);
        mesh.CopyNormals(normals.data());
    }
    if (vertexCount && (channels & (1u << kShaderChannelColor)))
    {
        colors.resize(vertexCount);
        mesh.CopyColors32(colors.data());
    }
    meshVertices.resize(vertexCount);
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        ShapeMeshVertex& out = meshVertices[v];
        out.position = positions[v];
        // Without normals the direction is zero, and Start then sets the velocity to zero unless
        // randomDirection supplies a direction.
        out.normal = normals.empty() ? Vector3f::zero : normals[v];
        // White leaves the particle's colour unchanged when Start multiplies it in.
        out.color = colors.empty() ? ColorRGBA(255, 255, 255, 255) : colors[v];
    }
}

void ShapeModule::ResetSeed(const ParticleSystemMainSettings& settings)
{
    // Follows the same rule as InitialModule::Reseed, but with a draw of its own: with a stored
    // seed of 0 the two generators get different automatic seeds.
    generator.Seed(settings.randomSeed != 0 ? settings.randomSeed : NextAutomaticParticleSeed());
}

// Places the particles from first onwards on the chosen shape and turns their velocity along the
// shape's direction. It must follow InitialModule::InitializeParticles, because it adds to the
// position and keeps the length of the velocity set there.
void ShapeModule::Start(const Vector3f& S, ParticleBuffer& particles, const Matrix4x4f& M, size_t first)
{
    // Without a usable mesh the particles keep what the Initial module gave them.
    if (type == kMesh && (!cachedMesh || meshVertices.empty() || meshTriangles.empty()))
        return;
    const float r = radius, L = length;
    // Degrees to radians: 90 gives about 1.5708.
    const float A = (angle / 360.0f + angle / 360.0f) * 3.14159265358979f;
    const float sinA = std::sin(A), cosA = std::cos(A);
    XorShift128& g = generator;
    const size_t n = particles.GetCount();
    for (size_t i = first; i < n; ++i)
    {
        Vector3f p, d;
        ColorRGBA sampled(255, 255, 255, 255);
        bool random = randomDirection;
        switch (type)
        {
        case kSphere:
        case kSphereSurface:
        case kHemisphere:
        case kHemisphereSurface:
            p = SpherePoint(g, r, type == kSphere || type == kHemisphere);
            // Folding the lower half onto the upper one keeps the points evenly spread and needs
            // no further draw.
            if (type == kHemisphere || type == kHemisphereSurface)
                p.z = std::fabs(p.z);
            // Points outward from the centre; the length is evened out by the normalization after
            // the switch.
            d = p;
            break;
        case kConeBase:
        {
            const float phi = DrawIn(g, 0.0f, kTwoPi);
            // The square root spreads points evenly over the disc, since area grows with the
            // square of the radius: a draw of 0.25 lands at half the radius.
            const float rho = std::sqrt(DrawIn(g, 0.0f, 1.0f));
            p = Vector3f(std::cos(phi), std::sin(phi), 0.0f) * (r * rho);
            // By default the direction follows the place on the base: a particle from the centre
            // flies straight ahead and one from the rim leans by the full angle.
            float rhoD = rho, phiD = phi;
            if (randomDirection)
            {
                phiD = DrawIn(g, 0.0f, kTwoPi);
                rhoD = std::sqrt(DrawIn(g, 0.0f, 1.0f));
            }
            d = ConeDirection(sinA, cosA, rhoD, phiD);
            // The random direction was already drawn within the cone, so the draw over the whole
            // sphere below must not replace it.
            random = false;
            break;
        }
        case kBox:
        {
            const float x = DrawIn(g, -0.5f * boxX, 0.5f * boxX);
            const float y = DrawIn(g, -0.5f * boxY, 0.5f * boxY);
            const float z = DrawIn(g, -0.5f * boxZ, 0.5f * boxZ);
            p = Vector3f(x, y, z);
            d = Vector3f(0, 0, 1);
            break;
        }
        case kConeBaseRim:
        {
            float c, s;
            UnitCircle(DrawIn(g, 0.0f, kTwoPi), c, s);
            p = Vector3f(c, s, 0.0f) * r;
            d = Vector3f(sinA * c, sinA * s, cosA);
            if (randomDirection)
            {
                // Drawn in a statement of its own because C++ leaves the order in which function
                // arguments are evaluated open, and the order of draws decides the result for a
                // seed.
                const float phiD = DrawIn(g, 0.0f, kTwoPi);
                d = ConeDirection(sinA, cosA, std::sqrt(DrawIn(g, 0.0f, 1.0f)), phiD);
            }
            random = false;
            break;
        }
        case kConeVolume:
        {
            const float phi = DrawIn(g, 0.0f, kTwoPi);
            const float rho = std::sqrt(DrawIn(g, 0.0f, 1.0f));
            d = ConeDirection(sinA, cosA, rho, phi);
            // A point on the base disc moved along its own direction by up to L. The distance runs
            // along the slant, so the height reached is at most L times the cosine of the angle.
            p = Vector3f(std::cos(phi), std::sin(phi), 0.0f) * (r * rho) +
                NormalizedOrZero(d) * (L * UnitDraw(g));
            break;
        }
        case kMesh:
            SampleMesh(g, p, d, sampled);
            break;
        default: // kConeSurface
        {
            float c, s;
            UnitCircle(DrawIn(g, 0.0f, kTwoPi), c, s);
            // The direction uses the full lean, so the particles lie on the cone's mantle instead
            // of filling it.
            d = Vector3f(sinA * c, sinA * s, cosA);
            p = Vector3f(c, s, 0.0f) * r + NormalizedOrZero(d) * (L * UnitDraw(g));
            break;
        }
        }
        // An even direction over the whole sphere, drawn in the same way as a point on its
        // surface. It replaces the shape's own direction but leaves the position alone.
        if (random)
        {
            const float z = DrawIn(g, -1.0f, 1.0f);
            const float phi = DrawIn(g, 0.0f, kTwoPi);
            const float q = std::sqrt(std::max(0.0f, 1.0f - z * z));
            d = Vector3f(q * std::cos(phi), q * std::sin(phi), z);
        }
        d = NormalizedOrZero(d);
        // Scaled along the shape's own axes before the matrix turns it. MultiplyVector3 brings no
        // translation, which is right here, as the emitter's position is already in the particle.
        p = M.MultiplyVector3(Vector3f(p.x * S.x, p.y * S.y, p.z * S.z));
        particles.position[i] += p;
        // Keeps the speed the particle came with and changes its direction; a zero direction
        // leaves it at rest.
        particles.velocity[i] = M.MultiplyVector3(d * Magnitude(particles.velocity[i]));
        if (particles.HasAxisOfRotation())
        {
            // An axis at right angles to +z and the direction. When the direction lies nearly
            // along z the product is too short, so the position offset is tried next, and +y is
            // the last resort. The limit of 0.01 is on the squared length, so it means a length of
            // 0.1.
            Vector3f axis = Cross(Vector3f(0, 0, 1), d);
            if (SqrMagnitude(axis) <= 0.01f)
                axis = Cross(Vector3f(0, 0, 1), p);
            if (SqrMagnitude(axis) <= 0.01f)
                axis = Vector3f(0, 1, 0);
            particles.axisOfRotation[i] = Normalize(axis);
        }
        if (type == kMesh)
            particles.color[i] = MultiplyColorByte(particles.color[i], sampled);
    }
}

// Picks one point of the cached mesh with its normal and colour. It needs non-empty vertex and
// triangle arrays, which Start checks before it samples. The normal may come back shorter than
// unit length and is normalized by the caller.
void ShapeModule::SampleMesh(XorShift128& g, Vector3f& p, Vector3f& d, ColorRGBA& color) const
{
    if (placementMode == kVertex)
    {
        // Each vertex is about equally likely, whatever the size of the triangles around it, so
        // densely modelled parts receive more particles.
        const ShapeMeshVertex& v = meshVertices[g.Next() % uint32_t(meshVertices.size())];
        p = v.position;
        d = v.normal;
        color = v.color;
        return;
    }
    // Picks a triangle in proportion to its area by walking the running sum: with areas 3 and 1, a
    // target of 3.5 falls to the second.
    const float target = DrawIn(g, 0.0f, totalArea);
    // The first triangle stands in when rounding keeps the running sum below the target, since
    // totalArea was summed in the order before sorting.
    const ShapeMeshTriangle* chosen = &meshTriangles[0];
    float sum = 0.0f;
    for (const ShapeMeshTriangle& triangle : meshTriangles)
    {
        sum += triangle.area;
        if (sum >= target)
        {
            chosen = &triangle;
            break;
        }
    }
    float w[3];
    w[0] = UnitDraw(g);
    w[1] = UnitDraw(g);
    // Two free draws cover a parallelogram; points in its far half are mirrored back into the
    // triangle. Draws of 0.8 and 0.6 become 0.2 and 0.4, which leaves 0.4 for the third corner.
    if (w[0] + w[1] > 1.0f)
    {
        w[0] = 1.0f - w[0];
        w[1] = 1.0f - w[1];
    }
    w[2] = 1.0f - w[0] - w[1];
    if (placementMode == kEdge)
    {
        // The corner opposite the chosen edge gives its weight half to each of the other two.
        const uint32_t off = g.Next() % 3;
        // With weights 0.2, 0.4, 0.4 and corner 0 left out, the result is 0, 0.5, 0.5. The weights
        // still sum to 1, and the point lies on the edge.
        const float half = 0.5f * w[off];
        w[(off + 1) % 3] += half;
        w[(off + 2) % 3] += half;
        w[off] = 0.0f;
    }
    p = d = Vector3f::zero;
    float channels[4] = {0, 0, 0, 0};
    for (int k = 0; k < 3; ++k)
    {
        const ShapeMeshVertex& v = meshVertices[chosen->indices[k]];
        p += v.position * w[k];
        d += v.normal * w[k];
        const uint8_t bytes[4] = {v.color.r, v.color.g, v.color.b, v.color.a};
        for (int c = 0; c < 4; ++c)
            channels[c] += w[k] * float(bytes[c]) / 255.0f;
    }
    // Clamps before rounding to the nearest byte, as the weighted sum can stray slightly outside 0
    // to 1.
    auto toByte = [](float x) { return uint8_t(std::min(std::max(x, 0.0f), 1.0f) * 255.0f + 0.5f); };
    color = ColorRGBA(toByte(channels[0]), toByte(channels[1]), toByte(channels[2]), toByte(channels[3]));
}

// A box around where particles of this shape can be after travelling between nearDistance and
// farDistance. pmin and pmax hold the start positions, and lo and hi the extremes of the direction
// on each axis. The cases have to stay in step with those in Start.
void ShapeModule::CalculateBounds(Vector3f& boxMin, Vector3f& boxMax, const Vector3f& scale,
                                  float nearDistance, float farDistance) const
{
    const float r = radius;
    const float A = (angle / 360.0f + angle / 360.0f) * 3.14159265358979f;
    const float sinA = std::sin(A);
    Vector3f pmin, pmax, lo(-1, -1, -1), hi(1, 1, 1);
    switch (type)
    {
    case kSphere:
    case kSphereSurface:
        pmin = Vector3f(-r, -r, -r);
        pmax = Vector3f(r, r, r);
        break;
    case kHemisphere:
    case kHemisphereSurface:
        pmin = Vector3f(-r, -r, 0);
        pmax = Vector3f(r, r, r);
        // Directions of a hemisphere never point below its base plane.
        lo.z = 0.0f;
        break;
    case kConeBase:
    case kConeBaseRim:
        pmin = Vector3f(-r, -r, 0);
        pmax = Vector3f(r, r, 0);
        break;
    case kBox:
        pmax = Vector3f(0.5f * boxX, 0.5f * boxY, 0.5f * boxZ);
        pmin = -pmax;
        // Box particles fly along +z, so the box grows on that axis alone.
        lo = Vector3f::zero;
        hi = Vector3f(0, 0, 1);
        break;
    case kMesh:
        pmin = pmax = Vector3f::zero;
        if (cachedMesh && cachedMesh->GetSubMeshCount() > 0)
        {
            // The first submesh, the same one RebuildMeshCaches samples. Without a mesh the start
            // positions shrink to a point.
            const AABB& box = cachedMesh->GetSubMesh(0).localAABB;
            pmin = box.m_Center - box.m_Extent;
            pmax = box.m_Center + box.m_Extent;
        }
        break;
    default: // the two cone volume types
    {
        // The cone is widest at its far end: radius 1, length 2 and an angle of 30 degrees give a
        // half width of 2 and a height of about 1.73.
        const float R = r + length * sinA;
        pmin = Vector3f(-R, -R, 0);
        pmax = Vector3f(R, R, length * std::cos(A));
        break;
    }
    }
    const bool cone =
        type == kConeBase || type == kConeBaseRim || type == kConeVolume || type == kConeSurface;
    if (cone)
    {
        lo = Vector3f(-sinA, -sinA, 0);
        hi = Vector3f(sinA, sinA, 1);
    }
    // The two base types keep the cone's range even with random directions, because Start draws
    // those within the cone. For the other shapes a random direction can point anywhere, so the
    // sign of the distances no longer matters.
    if (randomDirection && type != kConeBase && type != kConeBaseRim)
    {
        lo = Vector3f(-1, -1, -1);
        hi = Vector3f(1, 1, 1);
        nearDistance = std::fabs(nearDistance);
        farDistance = std::fabs(farDistance);
    }
    for (int k = 0; k < 3; ++k)
    {
        const float a = pmin[k] * scale[k], b = pmax[k] * scale[k];
        // The start position itself is among the candidates, so that the box covers particles that
        // haven't moved yet. For a sphere of radius 1 at scale 1, with distances 0 and 5, the box
        // runs from −6 to 6.
        boxMin[k] = std::min({nearDistance * lo[k], nearDistance * hi[k], a + farDistance * lo[k], a});
        boxMax[k] = std::max({nearDistance * lo[k], nearDistance * hi[k], b + farDistance * hi[k], b});
    }
}

// ---------------------------------------------------------------------------------------------
// Colour modules

ColorRGBA EvaluateOptimizedGradient(const OptimizedGradient& table, float x)
{
    const int n = table.count;
    if (n <= 1)
        return ColorRGBA(255, 255, 255, 255);
    // Ordered so that not-a-number fails the first test and reads the start of the gradient.
    x = x > 0.0f ? (x > 1.0f ? 1.0f : x) : 0.0f;
    // Position as a 16-bit number, rounded to nearest: 0.5 becomes 32768.
    uint32_t key = uint32_t(x * 65535.0f + 0.5f);
    // Keeps the key within the table's times. The subtraction below is unsigned and would wrap
    // round for a key before the first time.
    key = std::clamp(key, table.times[0], table.times[n - 1]);
    int k = 1;
    // Stops at the first key at or after the position, or at the last one, so k − 1 and k are both
    // valid entries.
    while (k < n - 1 && table.times[k] < key)
        ++k;
    const int w = int(((key - table.times[k - 1]) * table.factors[k]) >> 16);
    const ColorRGBA a = table.colors[k - 1], b = table.colors[k];
    // An arithmetic shift floors towards minus infinity.
    auto channel = [w](int lo, int hi) { return uint8_t(lo + (((hi - lo) * w) >> 8)); };
    return ColorRGBA(channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), channel(a.a, b.a));
}

// Multiplies byte colours without a division. Adding 1 to the factor makes 255 leave the value as
// it is and 0 give 0; a factor of 127 turns 200 into 100.
ColorRGBA MultiplyColorByte(ColorRGBA c, ColorRGBA g)
{
    auto channel = [](int x, int f) { return uint8_t(((f + 1) * x) >> 8); };
    return ColorRGBA(channel(c.r, g.r), channel(c.g, g.g), channel(c.b, g.b), channel(c.a, g.a));
}

namespace
{
// The colour of a gradient at x per particle i, with the tables built once per call.
template <class X>
void MultiplyByGradient(const MinMaxGradient& gradient, const ParticleBuffer& p, ColorRGBA* colors,
                        size_t first, size_t end, uint32_t offset, X xOf)
{
    OptimizedGradient maxTable, minTable;
    if (gradient.minMaxState == MinMaxGradient::kGradient ||
        gradient.minMaxState == MinMaxGradient::kRandomBetweenGradients)
        gradient.maxGradient.BuildOptimizedGradient(maxTable);
    if (gradient.minMaxState == MinMaxGradient::kRandomBetweenGradients)
        gradient.minGradient.BuildOptimizedGradient(minTable);
    for (size_t i = first; i < end; ++i)
    {
        const float x = xOf(i);
        ColorRGBA g;
        // A single gradient needs no random number, so the particle's generator isn't even seeded.
        if (gradient.minMaxState == MinMaxGradient::kGradient)
            g = EvaluateOptimizedGradient(maxTable, x);
        else
        {
            XorShift128 r;
            // Seeding from the particle's own number on each call gives it the same blend each
            // frame; otherwise its colour would flicker. The offset keeps this factor apart from
            // those of other modules.
            r.Seed(p.randomSeed[i] + offset);
            const int b = XorShift128::ToColorByte(r.Next());
            if (gradient.minMaxState == MinMaxGradient::kRandomBetweenGradients)
                g = LerpColorByte(EvaluateOptimizedGradient(minTable, x),
                                  EvaluateOptimizedGradient(maxTable, x), b);
            else
                g = gradient.Evaluate(x, b);
        }
        colors[i] = MultiplyColorByte(colors[i], g);
    }
}
} // namespace

void ColorModule::Update(const ParticleBuffer& particles, ColorRGBA* colors, size_t first, size_t end) const
{
    MultiplyByGradient(gradient, particles, colors, first, end, kColorRandomOffset,
                       [&particles](size_t i) { return NormalizedAge(particles, i); });
}

void ColorBySpeedModule::Update(const ParticleBuffer& particles, ColorRGBA* colors, size_t first,
                                size_t end) const
{
    // The same scale and bias as SpeedRangeScaleBias, worked out once before the loop.
    const float k = 1.0f / (range.y - range.x), m = -range.x * k;
    MultiplyByGradient(gradient, particles, colors, first, end, kColorBySpeedRandomOffset,
                       [&](size_t i) { return NormalizedSpeed(particles, i, k, m); });
}

// ---------------------------------------------------------------------------------------------
// Size modules

float EvaluateModuleCurve(const MinMaxCurve& curve, float x, float r)
{
    const int16_t state = curve.GetState();
    if (state == MinMaxCurve::kConstant)
        return curve.GetScalar();
    if (!curve.UsesTwoSegmentForms())
    {
        MinMaxCurve& c = const_cast<MinMaxCurve&>(curve); // evaluation fills segment caches only
        const float v = c.GetMaxCurve().Evaluate(x) * curve.GetScalar();
        if (state != MinMaxCurve::kRandomBetweenCurves)
            return v;
        return r * v + (1.0f - r) * (c.GetMinCurve().Evaluate(x) * curve.GetScalar());
    }
    if (state == MinMaxCurve::kRandomBetweenCurves || state == MinMaxCurve::kRandomBetweenConstants)
        return (1.0f - r) * curve.GetMinForm().Evaluate(x) + r * curve.GetMaxForm().Evaluate(x);
    return curve.GetMaxForm().Evaluate(x);
}

// Maps the speed to 0 to 1 for the by-speed modules. It measures the sum of both velocities, so it
// reflects what the velocity module added earlier in the step. Speeds outside the range take the
// nearest end, and not-a-number gives 1.
float NormalizedSpeed(const ParticleBuffer& p, size_t i, float scale, float bias)
{
    const float u = Magnitude(p.velocity[i] + p.animatedVelocity[i]) * scale + bias;
    return u < 0.0f ? 0.0f : std::min(1.0f, u);
}

namespace
{
// Multiplies sizes in place by the curve's value, so the outcome depends on what the caller or an
// earlier size module left in the array.
template <class X>
void MultiplyByCurve(const MinMaxCurve& curve, const ParticleBuffer& p, float* sizes, size_t first,
                     size_t end, uint32_t offset, X xOf)
{
    for (size_t i = first; i < end; ++i)
    {
        const float f = EvaluateModuleCurve(curve, xOf(i), Random01FromSeed(p.randomSeed[i], offset));
        // Not-a-number and negative factors both draw nothing.
        sizes[i] = (f > 0.0f ? f : 0.0f) * sizes[i];
    }
}
} // namespace

void SizeModule::Update(const ParticleBuffer& particles, float* sizes, size_t first, size_t end) const
{
    MultiplyByCurve(curve, particles, sizes, first, end, kSizeRandomOffset,
                    [&particles](size_t i) { return NormalizedAge(particles, i); });
}

void SizeBySpeedModule::Update(const ParticleBuffer& particles, float* sizes, size_t first, size_t end) const
{
    const float k = 1.0f / (range.y - range.x), m = -range.x * k;
    MultiplyByCurve(curve, particles, sizes, first, end, kSizeBySpeedRandomOffset,
                    [&](size_t i) { return NormalizedSpeed(particles, i, k, m); });
}

// ---------------------------------------------------------------------------------------------
// Velocity module

namespace
{
// Three factors in a row from one seeded generator, one for each axis. Update and UpdateProcedural
// of a module pass the same offset and so get the same factors for a particle.
void ThreeRandoms(uint32_t seed, uint32_t offset, float r[3])
{
    XorShift128 g;
    g.Seed(seed + offset);
    for (int a = 0; a < 3; ++a)
        r[a] = XorShift128::ToUnit(g.Next());
}

// Curves of more segments than the polynomial form holds are summed at the midpoints of
// this many steps.
constexpr int kIntegrationSteps = 32;
} // namespace

// Builds the integral anew on each call, which suits single lookups; loops over particles keep one
// ModuleCurveIntegral instead.
float IntegrateModuleCurve(const MinMaxCurve& curve, float x, float r)
{
    return ModuleCurveIntegral(curve, false).Evaluate(x, r);
}

// Prepares the integral of a curve once, so that Evaluate is cheap per particle. It picks the
// cheapest exact form that fits the curve; a curve that fits none is left for Evaluate to sum
// numerically. With formsInEveryState constants go through the forms too.
ModuleCurveIntegral::ModuleCurveIntegral(const MinMaxCurve& curve, bool useTwoSegmentForms,
                                         bool formsInEveryState)
    : m_Curve(curve)
{
    const int16_t state = curve.GetState();
    const bool constants = state == MinMaxCurve::kConstant || state == MinMaxCurve::kRandomBetweenConstants;
    // The polynomial forms hold the min curve in both random states.
    m_Random = state == MinMaxCurve::kRandomBetweenCurves ||
               (formsInEveryState && state == MinMaxCurve::kRandomBetweenConstants);
    if (constants && !formsInEveryState)
        m_Kind = kScalars;
    else if (useTwoSegmentForms)
    {
        m_Kind = kTwoSegment;
        m_Random = true; // the min form equals the max form when the curve is not random
        // Copied first and then integrated in place, so the curve's own forms stay as they are.
        m_MinForm = curve.GetMinForm();
        m_MaxForm = curve.GetMaxForm();
        m_MinForm.Integrate();
        m_MaxForm.Integrate();
    }
    else if (curve.IsPolynomialCompatible())
    {
        m_Kind = kPolynomial;
        curve.BuildPolynomialForms(m_MaxPolynomial, m_MinPolynomial);
        m_MaxPolynomial.Integrate();
        if (m_Random)
            m_MinPolynomial.Integrate();
    }
}

// The integral from 0 to x for random factor r, in units of normalized age. Callers multiply by
// the particle's full lifetime to get a distance or an angle.
float ModuleCurveIntegral::Evaluate(float x, float r) const
{
    switch (m_Kind)
    {
    case kScalars:
        // The integral of a constant is the value times x, and the value can be read at any time,
        // here at 0.
        return m_Curve.Evaluate(0.0f, r) * x;
    case kTwoSegment:
        return (1.0f - r) * m_MinForm.EvaluateIntegral(x) + r * m_MaxForm.EvaluateIntegral(x);
    case kPolynomial:
    {
        const float hi = m_MaxPolynomial.EvaluateIntegral(x);
        return m_Random ? (1.0f - r) * m_MinPolynomial.EvaluateIntegral(x) + r * hi : hi;
    }
    default:
        break;
    }
    float sum = 0.0f;
    // The midpoint rule: for x = 1 the samples lie at 1/64, 3/64 and so on. At x = 0 the step
    // width is 0, and so is the result.
    const float h = x / float(kIntegrationSteps);
    for (int k = 0; k < kIntegrationSteps; ++k)
        sum += m_Curve.Evaluate((float(k) + 0.5f) * h, r);
    return sum * h;
}

// The lowest and highest value the integral can reach over a full life, used for bounds. It
// includes 0 for constants, because the integral starts there: constants 2 and 3 give 0 to 3.
std::pair<float, float> ModuleCurveIntegralRange(const MinMaxCurve& curve)
{
    const int16_t state = curve.GetState();
    if (state == MinMaxCurve::kConstant || state == MinMaxCurve::kRandomBetweenConstants)
    {
        const float a = curve.Evaluate(0.0f, 0.0f), b = curve.Evaluate(0.0f, 1.0f);
        return {std::min({0.0f, a, b}), std::max({0.0f, a, b})};
    }
    if (curve.IsPolynomialCompatible())
    {
        SegmentedPolynomialCurve maxForm, minForm;
        curve.BuildPolynomialForms(maxForm, minForm);
        maxForm.Integrate();
        minForm.Integrate();
        return UniteRanges(maxForm.IntegralRange(), minForm.IntegralRange());
    }
    // The integral never leaves the curve's value range times the time.
    const std::pair<float, float> v = curve.GetRange();
    return {std::min(0.0f, v.first), std::max(0.0f, v.second)};
}

// Adds the curves' velocity to animatedVelocity, which ApplyGravity cleared, so the curves state a
// speed at each age and don't build up over the steps.
void VelocityModule::Update(const ParticleSystemMainSettings& settings,
                            const ParticleSystemRuntimeState& state, ParticleBuffer& particles, size_t first,
                            size_t end) const
{
    bool differs = false;
    const Matrix4x4f M = GetModuleToSimulationMatrix(inWorldSpace, settings, state, differs);
    for (size_t i = first; i < end; ++i)
    {
        float r[3];
        ThreeRandoms(particles.randomSeed[i], kVelocityRandomOffset, r);
        const float t = NormalizedAge(particles, i);
        Vector3f v(x.Evaluate(t, r[0]), y.Evaluate(t, r[1]), z.Evaluate(t, r[2]));
        // The three components are evaluated in the module's space first and turned as one vector,
        // because the axes mix under rotation.
        if (differs)
            v = M.MultiplyVector3(v);
        particles.animatedVelocity[i] += v;
    }
}

// Moves particles in one go by what the velocity curves add up to since birth, instead of step by
// step. It adds to the position, so it must run once per rebuilt particle.
void VelocityModule::UpdateProcedural(const ParticleSystemMainSettings& settings,
                                      const ParticleSystemRuntimeState& state,
                                      ParticleBuffer& particles) const
{
    bool differs = false;
    const Matrix4x4f M = GetModuleToSimulationMatrix(inWorldSpace, settings, state, differs);
    const ModuleCurveIntegral ix(x, false), iy(y, false), iz(z, false);
    for (size_t i = 0; i < particles.GetCount(); ++i)
    {
        float r[3];
        ThreeRandoms(particles.randomSeed[i], kVelocityRandomOffset, r);
        const float t = NormalizedAge(particles, i);
        const float L = particles.startLifetime[i];
        Vector3f d(ix.Evaluate(t, r[0]), iy.Evaluate(t, r[1]), iz.Evaluate(t, r[2]));
        // The integral runs over normalized age, so the lifetime turns it into a distance: a
        // constant 2 at half of a 5 second life gives 2 × 0.5 × 5 = 5.
        d *= L;
        Vector3f v(x.Evaluate(t, r[0]), y.Evaluate(t, r[1]), z.Evaluate(t, r[2]));
        if (differs)
        {
            d = M.MultiplyVector3(d);
            v = M.MultiplyVector3(v);
        }
        particles.position[i] += d;
        particles.animatedVelocity[i] += v;
    }
}

// The extent of what the velocity curves can add over a lifetime, per axis. A module in world
// space has its box taken into the emitter's space.
void VelocityModule::CalculateBounds(Vector3f& boxMin, Vector3f& boxMax, const Matrix4x4f& localToWorld,
                                     float lifetime) const
{
    const MinMaxCurve* curves[3] = {&x, &y, &z};
    for (int a = 0; a < 3; ++a)
    {
        const std::pair<float, float> range = ModuleCurveIntegralRange(*curves[a]);
        boxMin[a] = lifetime * range.first;
        boxMax[a] = lifetime * range.second;
    }
    if (!inWorldSpace)
        return;
    MoveBoxIntoEmitterSpace(boxMin, boxMax, localToWorld);
}

// ---------------------------------------------------------------------------------------------
// Rotation modules

void RotationModule::Update(const ParticleSystemMainSettings&, const ParticleSystemRuntimeState&,
                            ParticleBuffer& particles, size_t first, size_t end) const
{
    if (!particles.HasRotationalSpeed())
        return;
    for (size_t i = first; i < end; ++i)
        particles.rotationalSpeed[i] +=
            EvaluateModuleCurve(curve, NormalizedAge(particles, i),
                                Random01FromSeed(particles.randomSeed[i], kRotationRandomOffset));
}

void RotationModule::UpdateProcedural(const ParticleSystemRuntimeState&, ParticleBuffer& particles) const
{
    // The curve's forms in every state, constants included, so that a rebuilt particle has the
    // angle the steps would have given it.
    const ModuleCurveIntegral integral(curve, curve.UsesTwoSegmentForms(), true);
    for (size_t i = 0; i < particles.GetCount(); ++i)
    {
        const float t = NormalizedAge(particles, i);
        const float r = Random01FromSeed(particles.randomSeed[i], kRotationRandomOffset);
        // Goes straight to the angle, so the array of rotational speeds isn't needed. The lifetime
        // scales the integral from normalized age to seconds.
        particles.rotation[i] += particles.startLifetime[i] * integral.Evaluate(t, r);
    }
}

// Works like RotationModule::Update but reads the curve by speed instead of age. It uses its own
// random offset, so the two modules don't share a factor.
void RotationBySpeedModule::Update(const ParticleSystemMainSettings&, const ParticleSystemRuntimeState&,
                                   ParticleBuffer& particles, size_t first, size_t end) const
{
    if (!particles.HasRotationalSpeed())
        return;
    const float k = 1.0f / (range.y - range.x), m = -range.x * k;
    for (size_t i = first; i < end; ++i)
        particles.rotationalSpeed[i] +=
            EvaluateModuleCurve(curve, NormalizedSpeed(particles, i, k, m),
                                Random01FromSeed(particles.randomSeed[i], kRotationBySpeedRandomOffset));
}

// ---------------------------------------------------------------------------------------------
// Texture-sheet animation module

void UVModule::CheckConsistency()
{
    // tilesY has to be corrected before rowIndex, which is limited by it.
    animationType = std::clamp<int32_t>(animationType, kWholeSheet, kSingleRow);
    tilesX = std::max<int32_t>(tilesX, 1);
    tilesY = std::max<int32_t>(tilesY, 1);
    // Not-a-number runs one cycle.
    const float c = std::trunc(cycles);
    // Cycles are whole numbers of at least 1: 2.7 becomes 2 and 0.4 becomes 1.
    cycles = c > 1.0f ? c : 1.0f;
    rowIndex = rowIndex < 0 ? 0 : std::min(rowIndex, tilesY - 1);
    const float s = frameOverTime.GetScalar();
    // Keeps the scalar within 0 to 1; not-a-number ends up as 1.
    frameOverTime.SetScalar(s < 0.0f ? 0.0f : std::min(1.0f, s));
}

// Writes one number per particle: its place in the sheet from 0 up to 1. In single-row mode the
// animation runs through the share of that range belonging to one row.
void UVModule::Update(const ParticleBuffer& particles, float* sheet, size_t first, size_t end) const
{
    // In floats: a product of two stored tile counts may not fit an int.
    const float rows = float(tilesY);
    // The share of the sheet taken by one row, 0.25 for four rows.
    const float h = float(tilesX) * (1.0f / (float(tilesX) * rows));
    const bool singleRow = animationType == kSingleRow;
    const float fixedStart = h * float(rowIndex);
    // The position within the cycle.
    auto fraction = [this](float value)
    {
        const float x = cycles * value;
        // Drops the whole cycles: 2 cycles at a value of 0.75 give 1.5 and so 0.5. With whole
        // cycles a value of exactly 1 lands on the first frame again.
        const float f = x - std::floor(x);
        // An infinite or not-a-number value shows the first frame; a tiny negative value whose
        // fraction rounds up to 1 is the start of the next cycle.
        return f >= 0.0f && f < 1.0f ? f : 0.0f;
    };
    auto position = [&](uint32_t seed, float f)
    {
        float a = fixedStart;
        // A random factor of 1 would give a row past the last, so the row is limited. The seed
        // keeps a particle on the same row for its whole life.
        if (randomRow)
            a = h * std::min(std::floor(rows * Random01FromSeed(seed, kUVRowRandomOffset)), rows - 1.0f);
        // Moves from the row's start to its end: row 2 of four starts at 0.5, and halfway through
        // its frames the position is 0.625.
        return a * (1.0f - f) + (a + h) * f;
    };
    if (frameOverTime.GetState() == MinMaxCurve::kConstant)
    {
        // A constant frame is the same for every particle: neither its age nor its random is read.
        const float f = fraction(frameOverTime.GetScalar());
        if (!singleRow)
            std::fill(sheet + first, sheet + end, f);
        else if (!randomRow)
            std::fill(sheet + first, sheet + end, position(0, f));
        else
            for (size_t i = first; i < end; ++i)
                sheet[i] = position(particles.randomSeed[i], f);
        return;
    }
    for (size_t i = first; i < end; ++i)
    {
        const uint32_t seed = particles.randomSeed[i];
        const float f = fraction(
            frameOverTime.Evaluate(NormalizedAge(particles, i), Random01FromSeed(seed, kUVRandomOffset)));
        sheet[i] = singleRow ? position(seed, f) : f;
    }
}

// ---------------------------------------------------------------------------------------------
// Limit-velocity module

void ClampVelocityModule::CheckConsistency()
{
    dampen = dampen < 0.0f ? 0.0f : std::min(1.0f, dampen);
    // Limits are lengths and so can't be negative; the test also turns not-a-number into 0.
    for (MinMaxCurve* c : {&x, &y, &z, &magnitude})
        c->SetScalar(c->GetScalar() > 0.0f ? c->GetScalar() : 0.0f);
}

namespace
{
// The limit of one magnitude for four particles at once: lane by lane the operations of the
// one-particle loop in its order, so the results are the same to the bit. The sums and the
// products by each particle's factors work on the twelve packed floats as they lie; only the
// squares are regrouped by axis for the lengths, and the lengths and limited speeds spread
// back over each particle's three floats.
void ClampSpeedsBy4(Vector3f* velocity, const Vector3f* animated, size_t first, size_t end, float limit,
                    float dampen, float keep)
{
    static_assert(sizeof(Vector3f) == 3 * sizeof(float), "vectors are packed");
    for (size_t i = first; i < end; i += 4)
    {
        float* v = &velocity[i].x;
        const float* a = &animated[i].x;
        // Four packed vectors fill three registers as x0 y0 z0 x1, y1 z1 x2 y2 and z2 x3 y3 z3.
        // The shuffles below repeat each particle's speed to match that layout.
        const Simd4f a0 = LoadSimd4f(a), a1 = LoadSimd4f(a + 4), a2 = LoadSimd4f(a + 8);
        const Simd4f t0 = LoadSimd4f(v) + a0, t1 = LoadSimd4f(v + 4) + a1, t2 = LoadSimd4f(v + 8) + a2;
        const Simd4f s = SqrtSimd4f(SumComponentsOfFour(t0 * t0, t1 * t1, t2 * t2));
        const Simd4f limited = SelectSimd4f(s > limit, limit * dampen + s * keep, s);
        const Simd4f s0 = __builtin_shufflevector(s, s, 0, 0, 0, 1),
                     s1 = __builtin_shufflevector(s, s, 1, 1, 2, 2),
                     s2 = __builtin_shufflevector(s, s, 2, 3, 3, 3);
        const Simd4f l0 = __builtin_shufflevector(limited, limited, 0, 0, 0, 1),
                     l1 = __builtin_shufflevector(limited, limited, 1, 1, 2, 2),
                     l2 = __builtin_shufflevector(limited, limited, 2, 3, 3, 3);
        const Simd4f zero = SplatSimd4f(0.0f);
        // The division runs in all lanes, even for a speed of 0; the select then replaces those
        // lanes with zero.
        const Simd4f n0 = SelectSimd4f(s0 > 0.00001f, t0 / s0, zero),
                     n1 = SelectSimd4f(s1 > 0.00001f, t1 / s1, zero),
                     n2 = SelectSimd4f(s2 > 0.00001f, t2 / s2, zero);
        // The limit applies to the total velocity, but only the particle's own part is stored, so
        // the animated part is taken off again.
        StoreSimd4f(v, n0 * l0 - a0);
        StoreSimd4f(v + 4, n1 * l1 - a1);
        StoreSimd4f(v + 8, n2 * l2 - a2);
    }
}
} // namespace

// Slows particles that move faster than the limit, measured on velocity plus animatedVelocity. It
// should follow the modules that add to either, or their share goes unlimited in this step. The
// limit is on the speed as a whole or, with separateAxis, on each component.
void ClampVelocityModule::Update(const ParticleSystemMainSettings& settings,
                                 const ParticleSystemRuntimeState& state, ParticleBuffer& particles,
                                 size_t first, size_t end) const
{
    const float keep = 1.0f - dampen;
    if (!separateAxis)
    {
        // A constant limit is the same for every particle: neither its age nor its random is read.
        const bool constant = magnitude.GetState() == MinMaxCurve::kConstant;
        const float constantLimit = magnitude.GetScalar();
        if (constant && end > first)
        {
            // Rounds the range down to groups of four: from 3 to 14 the fast path covers 3 to 10,
            // and the loop below does the last three.
            const size_t whole = first + (end - first) / 4 * 4;
            ClampSpeedsBy4(particles.velocity.data(), particles.animatedVelocity.data(), first, whole,
                           constantLimit, dampen, keep);
            first = whole;
        }
        for (size_t i = first; i < end; ++i)
        {
            const float limit = constant ? constantLimit
                                         : EvaluateModuleCurve(magnitude, NormalizedAge(particles, i),
                                                               Random01FromSeed(particles.randomSeed[i],
                                                                                kClampVelocityRandomOffset));
            const Vector3f& animated = particles.animatedVelocity[i];
            const Vector3f total = particles.velocity[i] + animated;
            float s = Magnitude(total);
            const Vector3f n = s > 0.00001f ? total / s : Vector3f::zero;
            if (s > limit)
                s = limit * dampen + s * keep;
            particles.velocity[i] = n * s - animated;
        }
        return;
    }
    Matrix4x4f toSimulation, toLimits;
    bool differs = false;
    GetModuleToSimulationMatrices(inWorldSpace, settings, state, toSimulation, toLimits, differs);
    const MinMaxCurve* curves[3] = {&x, &y, &z};
    for (size_t i = first; i < end; ++i)
    {
        float r[3];
        ThreeRandoms(particles.randomSeed[i], kClampVelocityRandomOffset, r);
        const float t = NormalizedAge(particles, i);
        const Vector3f& animated = particles.animatedVelocity[i];
        Vector3f total = particles.velocity[i] + animated;
        if (differs)
            total = toLimits.MultiplyVector3(total);
        for (int a = 0; a < 3; ++a)
        {
            const float limit = curves[a]->Evaluate(t, r[a]);
            const float m = std::fabs(total[a]);
            // Limits the amount and restores the sign: −9 with limit 5 and dampen 1 becomes −5.
            if (m > limit)
                total[a] = std::copysign(limit * dampen + m * keep, total[a]);
        }
        if (differs)
            total = toSimulation.MultiplyVector3(total);
        particles.velocity[i] = total - animated;
    }
}

// ---------------------------------------------------------------------------------------------
// Force module

namespace
{
// How the three force curves are read in one call, chosen once for all particles.
enum ForceLoop
{
    kForceScalars,
    kForceBlendedForms,
    kForceMaxForms,
    kForceCurves,
};

// Starts from the assumption that each shortcut holds and lets each axis rule it out. Constants
// win over the forms, and blending needs a random state on each of the three axes.
ForceLoop ChooseForceLoop(const MinMaxCurve* const c[3])
{
    bool constants = true, forms = true, random = true;
    for (int a = 0; a < 3; ++a)
    {
        const int16_t s = c[a]->GetState();
        constants = constants && s == MinMaxCurve::kConstant;
        forms = forms && c[a]->UsesTwoSegmentForms();
        random =
            random && (s == MinMaxCurve::kRandomBetweenCurves || s == MinMaxCurve::kRandomBetweenConstants);
    }
    if (constants)
        return kForceScalars;
    if (forms)
        return random ? kForceBlendedForms : kForceMaxForms;
    return kForceCurves;
}

// One force component at age t. The forms blend from min at r = 0 to max at r = 1, as
// EvaluateModuleCurve does; the scalar and max-form cases don't use r.
float ForceAxis(ForceLoop loop, const MinMaxCurve& c, float t, float r)
{
    switch (loop)
    {
    case kForceScalars:
        return c.GetScalar();
    case kForceBlendedForms:
        return (1.0f - r) * c.GetMinForm().Evaluate(t) + r * c.GetMaxForm().Evaluate(t);
    case kForceMaxForms:
        return c.GetMaxForm().Evaluate(t);
    default:
    {
        MinMaxCurve& m = const_cast<MinMaxCurve&>(c); // evaluation fills segment caches only
        const float v = m.GetMaxCurve().Evaluate(t) * c.GetScalar();
        if (c.GetState() != MinMaxCurve::kRandomBetweenCurves)
            return v;
        return r * v + (1.0f - r) * (m.GetMinCurve().Evaluate(t) * c.GetScalar());
    }
    }
}

// The once and twice integrated forms of one force axis at t with random factor r, from
// either form family.
struct ForceAxisIntegrals
{
    bool twoSegment = false;
    bool polynomial = false;
    TwoSegmentCurve once[2], twice[2]; // min, max
    SegmentedPolynomialCurve onceP[2], twiceP[2];

    void Build(const MinMaxCurve& c, bool useTwoSegment)
    {
        twoSegment = useTwoSegment;
        if (twoSegment)
        {
            // Each pair starts as a copy of the untouched form, because Integrate and
            // DoubleIntegrate change a form in place.
            once[0] = twice[0] = c.GetMinForm();
            once[1] = twice[1] = c.GetMaxForm();
            for (int k = 0; k < 2; ++k)
            {
                once[k].Integrate();
                twice[k].DoubleIntegrate();
            }
            return;
        }
        polynomial = c.IsPolynomialCompatible();
        if (!polynomial)
            return;
        // The function fills the max form first, so the arguments are swapped to match the
        // min-then-max order of the arrays.
        c.BuildPolynomialForms(onceP[1], onceP[0]);
        for (int k = 0; k < 2; ++k)
        {
            // The copy has to be taken before onceP is integrated, or the double integral would
            // start from an already integrated curve.
            twiceP[k] = onceP[k];
            onceP[k].Integrate();
            twiceP[k].DoubleIntegrate();
        }
    }
    float Once(const MinMaxCurve& c, float t, float r) const
    {
        if (twoSegment)
            return (1.0f - r) * once[0].EvaluateIntegral(t) + r * once[1].EvaluateIntegral(t);
        if (polynomial)
            return (1.0f - r) * onceP[0].EvaluateIntegral(t) + r * onceP[1].EvaluateIntegral(t);
        return IntegrateModuleCurve(c, t, r);
    }
    float Twice(const MinMaxCurve& c, float t, float r) const
    {
        if (twoSegment)
            return (1.0f - r) * twice[0].EvaluateDoubleIntegral(t) + r * twice[1].EvaluateDoubleIntegral(t);
        if (polynomial)
            return (1.0f - r) * twiceP[0].EvaluateDoubleIntegral(t) + r * twiceP[1].EvaluateDoubleIntegral(t);
        // Curves of more segments than the polynomial form holds: the integral of (t − s)·f(s)
        // summed at midpoints.
        constexpr int kSteps = 32;
        // The double integral up to t equals the single integral of (t − s)·f(s), so one sum is
        // enough. For a constant 2 at t = 1 the result is 1.
        const float h = t / float(kSteps);
        float sum = 0.0f;
        for (int k = 0; k < kSteps; ++k)
        {
            const float s = (float(k) + 0.5f) * h;
            sum += (t - s) * c.Evaluate(s, r);
        }
        return sum * h;
    }
};
} // namespace

// The lowest and highest value of the double integral over a life, uniting the ranges of the min
// and max forms. It serves the bounds of forces, as ModuleCurveIntegralRange does those of
// velocities.
std::pair<float, float> ModuleCurveDoubleIntegralRange(const MinMaxCurve& curve)
{
    if (curve.UsesTwoSegmentForms())
    {
        TwoSegmentCurve lo = curve.GetMinForm(), hi = curve.GetMaxForm();
        lo.DoubleIntegrate();
        hi.DoubleIntegrate();
        return UniteRanges(lo.DoubleIntegralRange(), hi.DoubleIntegralRange());
    }
    if (curve.IsPolynomialCompatible())
    {
        SegmentedPolynomialCurve maxForm, minForm;
        curve.BuildPolynomialForms(maxForm, minForm);
        maxForm.DoubleIntegrate();
        minForm.DoubleIntegrate();
        return UniteRanges(maxForm.DoubleIntegralRange(), minForm.DoubleIntegralRange());
    }
    // Twice integrated over [0, 1] the curve gains at most half its value range.
    const std::pair<float, float> v = curve.GetRange();
    return {std::min(0.0f, 0.5f * v.first), std::max(0.0f, 0.5f * v.second)};
}

// Adds force × dt to velocity, which carries over from step to step, unlike animatedVelocity. It
// isn't const because randomizePerFrame advances the module's generator.
void ForceModule::Update(const ParticleSystemMainSettings& settings, const ParticleSystemRuntimeState& state,
                         ParticleBuffer& particles, size_t first, size_t end, float dt)
{
    bool differs = false;
    const Matrix4x4f M = GetModuleToSimulationMatrix(inWorldSpace, settings, state, differs);
    const MinMaxCurve* curves[3] = {&x, &y, &z};
    const ForceLoop loop = ChooseForceLoop(curves);
    // With randomizePerFrame even constant curves go through the loop, so the generator advances
    // by three draws per particle whatever the curves are.
    if (loop == kForceScalars && !randomizePerFrame)
    {
        // Constant forces: one change of velocity for every particle, worked out once as each
        // particle's would be.
        Vector3f f(x.GetScalar(), y.GetScalar(), z.GetScalar());
        if (differs)
            f = M.MultiplyVector3(f);
        AddToParticleVectors(particles.velocity.data(), first, end, f * dt);
        return;
    }
    for (size_t i = first; i < end; ++i)
    {
        const float t = NormalizedAge(particles, i);
        Vector3f f;
        if (randomizePerFrame)
        {
            for (int a = 0; a < 3; ++a)
                f[a] = curves[a]->Evaluate(t, XorShift128::ToUnit(generator.Next()));
        }
        else
        {
            float r[3];
            ThreeRandoms(particles.randomSeed[i], kForceRandomOffset, r);
            for (int a = 0; a < 3; ++a)
                f[a] = ForceAxis(loop, *curves[a], t, r[a]);
        }
        if (differs)
            f = M.MultiplyVector3(f);
        particles.velocity[i] += f * dt;
    }
}

// Applies the whole effect of the forces since birth at once: the single integral to the velocity
// and the double one to the position.
void ForceModule::UpdateProcedural(const ParticleSystemMainSettings& settings,
                                   const ParticleSystemRuntimeState& state, ParticleBuffer& particles) const
{
    bool differs = false;
    const Matrix4x4f M = GetModuleToSimulationMatrix(inWorldSpace, settings, state, differs);
    const MinMaxCurve* curves[3] = {&x, &y, &z};
    // The two-segment forms are used for the three axes together or not at all.
    const bool twoSegment = x.UsesTwoSegmentForms() && y.UsesTwoSegmentForms() && z.UsesTwoSegmentForms();
    ForceAxisIntegrals forms[3];
    for (int a = 0; a < 3; ++a)
        forms[a].Build(*curves[a], twoSegment);
    for (size_t i = 0; i < particles.GetCount(); ++i)
    {
        float r[3];
        ThreeRandoms(particles.randomSeed[i], kForceRandomOffset, r);
        const float t = NormalizedAge(particles, i);
        const float L = particles.startLifetime[i];
        Vector3f dv, dp;
        for (int a = 0; a < 3; ++a)
        {
            // One factor of the lifetime for each integration over normalized age. A constant
            // force 2 at half of a 4 second life gives 4 × 1 = 4 for the velocity and 16 × 0.25 =
            // 4 for the position, the same as 2 seconds of steady acceleration.
            dv[a] = L * forms[a].Once(*curves[a], t, r[a]);
            dp[a] = L * L * forms[a].Twice(*curves[a], t, r[a]);
        }
        if (differs)
        {
            dv = M.MultiplyVector3(dv);
            dp = M.MultiplyVector3(dp);
        }
        particles.position[i] += dp;
        particles.velocity[i] += dv;
    }
}

// How far the forces alone can carry a particle over a lifetime, growing with its square because a
// force is integrated twice.
void ForceModule::CalculateProceduralBounds(Vector3f& boxMin, Vector3f& boxMax, const Matrix4x4f& emitter,
                                            float lifetime) const
{
    const MinMaxCurve* curves[3] = {&x, &y, &z};
    const float L2 = lifetime * lifetime;
    for (int a = 0; a < 3; ++a)
    {
        const std::pair<float, float> range = ModuleCurveDoubleIntegralRange(*curves[a]);
        boxMin[a] = L2 * range.first;
        boxMax[a] = L2 * range.second;
    }
    if (!inWorldSpace)
        return;
    MoveBoxIntoEmitterSpace(boxMin, boxMax, emitter);
}

// ---------------------------------------------------------------------------------------------
// Collision module

void CollisionModule::CheckConsistency()
{
    dampen = dampen < 0.0f ? 0.0f : std::min(dampen, 1.0f);
    bounce = bounce < 0.0f ? 0.0f : std::min(bounce, 2.0f);
    energyLossOnCollision = energyLossOnCollision < 0.0f ? 0.0f : std::min(energyLossOnCollision, 1.0f);
    // Not-a-number takes the smallest radius.
    particleRadius = particleRadius >= 0.01f ? particleRadius : 0.01f;
}

// Turns the referenced transforms into planes in simulation space. It has to run before Update
// reads state.collisionPlanes, and again when a transform moves. Empty references are skipped, so
// positions in the two lists may differ.
void CollisionModule::PreparePlanes(const ParticleSystemMainSettings& settings,
                                    ParticleSystemRuntimeState& state) const
{
    state.collisionPlanes.clear();
    for (const PPtr<Transform>& reference : planes)
    {
        Transform* transform = reference;
        if (!transform)
            continue;
        if (Vantu::GameObject* go = transform->GetGameObject())
            if (Vantu::Component* own = go->QueryComponentByExactClassID(ClassID_Transform))
                transform = static_cast<Transform*>(own);
        // The plane faces along the transform's own +y axis and passes through its position.
        Vector3f n = RotateVectorByQuat(transform->GetRotation(), Vector3f(0, 1, 0));
        Vector3f point = transform->GetPosition();
        if (settings.moveWithTransform)
        {
            n = state.worldToLocal.MultiplyVector3(n);
            point = state.worldToLocal.MultiplyPoint3(point);
        }
        float inverseLength = 1.0f;
        ParticleCollisionPlane plane;
        plane.normal = NormalizeRobust(n, inverseLength);
        // Scales the distance along with the normal, which worldToLocal may have stretched: a
        // normal of (0,2,0) through y = 3 gives −6 × 0.5 = −3. The signed distance of a point is
        // then Dot(normal, x) + distance.
        plane.distance = -Dot(n, point) * inverseLength;
        state.collisionPlanes.push_back(plane);
    }
}

void CollisionModule::ReleasePlanes(ParticleSystemRuntimeState& state)
{
    state.collisionPlanes.clear_dealloc();
}

namespace
{
// As a plane distance this means that nothing was hit; Update skips such records before Respond
// sees them.
constexpr float kNoCandidate = std::numeric_limits<float>::max();

// The id goes into both instance fields. Plane collisions pass 0, which makes Respond send no
// collision event for them.
void ResetHit(CollisionHitRecord& h, bool exact, int32_t id)
{
    h.distance = kNoCandidate;
    h.exact = exact;
    h.colliderInstanceID = h.bodyInstanceID = id;
}
} // namespace

// Finds for each particle from first onwards the surface it may have hit and writes it to hits[i −
// first], which must hold count − first records. Above kHigh quality only the window gets rays and
// the rest ask the plane cache; otherwise each gets its own ray. windowStart must not lie before
// first. Returns the number of rays, which Update takes off the budget.
size_t CollisionModule::WorldTest(bool local, const ParticleSystemRuntimeState& state,
                                  const ParticleBuffer& p, size_t first, size_t windowStart, size_t budget,
                                  float dt, IRaycast& raycast, CollisionHitRecord* hits)
{
    const size_t count = p.GetCount();
    const bool cached = quality > kHigh;
    const size_t rayFirst = cached ? windowStart : first;
    // The budget is cut to the particle count before the addition, which keeps the sum from
    // overflowing.
    const size_t rayEnd = cached ? std::min(count, windowStart + std::min(budget, count)) : count;
    const float rayLength = std::max(voxelSize, 4.0f * voxelSize);
    auto toWorldPoint = [&](const Vector3f& x) { return local ? state.localToWorld.MultiplyPoint3(x) : x; };
    auto toWorldVector = [&](const Vector3f& x) { return local ? state.localToWorld.MultiplyVector3(x) : x; };
    const size_t rays = rayEnd > rayFirst ? rayEnd - rayFirst : 0;
    dynamic_array<RaycastBatchSegment> segments(kMemTempAlloc);
    dynamic_array<RaycastBatchHit> found(kMemTempAlloc);
    segments.resize(rays);
    found.resize(rays);
    for (size_t i = rayFirst; i < rayEnd; ++i)
    {
        ResetHit(hits[i - first], !cached, -1);
        const Vector3f step = (p.velocity[i] + p.animatedVelocity[i]) * dt;
        // The position already includes this step's movement, so going back by one step gives the
        // start of the path.
        const Vector3f p0 = p.position[i] - step;
        // A cached ray looks further ahead than the step, so the plane it finds can serve later
        // steps and nearby particles. An exact ray ends where the particle is now.
        const Vector3f end = cached ? p0 + NormalizedOrZero(step) * rayLength : p.position[i];
        RaycastBatchSegment& segment = segments[i - rayFirst];
        // Carries the particle's index through the batch, because hits come back by segment and
        // misses have no entry.
        segment.userWord = uint32_t(i);
        segment.start = toWorldPoint(p0);
        segment.end = toWorldPoint(end);
    }
    const size_t hitCount = rays ? std::min(rays, raycast.BatchIntersect(segments.data(), rays, found.data(),
                                                                         collidesWith, cached))
                                 : 0;
    for (size_t k = 0; k < hitCount; ++k)
    {
        const RaycastBatchHit& hit = found[k];
        if (hit.segmentIndex < 0 || size_t(hit.segmentIndex) >= rays)
            continue;
        const RaycastBatchSegment& segment = segments[size_t(hit.segmentIndex)];
        Vector3f point = hit.hit.point, normal = hit.hit.normal;
        if (local)
        {
            point = state.worldToLocal.MultiplyPoint3(point);
            normal = state.worldToLocal.MultiplyVector3(normal);
        }
        CollisionHitRecord& h = hits[segment.userWord - first];
        h.normal = normal;
        // Stores the surface as a plane, so that Respond handles rays, cached planes and plane
        // transforms in the same form.
        h.distance = -Dot(point, normal);
        h.colliderInstanceID = hit.hit.colliderInstanceID;
        h.bodyInstanceID = hit.hit.bodyOrColliderInstanceID;
        if (cached)
        {
            const float plane[4] = {normal.x, normal.y, normal.z, h.distance};
            planeCache.Insert(segment.start, segment.end - segment.start, plane, h.colliderInstanceID,
                              h.bodyInstanceID, voxelSize);
        }
    }
    if (!cached)
        return rays;
    // The particles outside the window reuse what the cache knows of their voxel and direction.
    for (size_t i = first; i < count; ++i)
    {
        if (i >= rayFirst && i < rayEnd)
            continue;
        CollisionHitRecord& h = hits[i - first];
        // Marked as not exact: the plane was found by another ray, so Respond has to check that
        // this particle really crosses it.
        ResetHit(h, false, -1);
        const Vector3f step = (p.velocity[i] + p.animatedVelocity[i]) * dt;
        float plane[4];
        int32_t collider, body;
        if (planeCache.Lookup(toWorldPoint(p.position[i] - step), toWorldVector(step), voxelSize, plane,
                              collider, body))
        {
            h.normal = Vector3f(plane[0], plane[1], plane[2]);
            h.distance = plane[3];
            h.colliderInstanceID = collider;
            h.bodyInstanceID = body;
        }
    }
    return rays;
}

// Bounces particle i off the plane in h, starts its collision sub-emitters, takes its loss of life
// and kills it if it is spent. Returns true when the particle was killed, in which case slot i
// holds another particle and the caller must not step past it.
bool CollisionModule::Respond(ParticleSystem& system, size_t i, const CollisionHitRecord& h, float dt)
{
    ParticleBuffer& p = system.GetParticles();
    const ParticleSystemRuntimeState& state = system.GetState();
    const bool local = system.GetSettings().moveWithTransform;
    const float B = 1.0f - bounce, D = 1.0f - dampen, E = energyLossOnCollision;
    const float K = minKillSpeed * minKillSpeed, r = particleRadius;
    const Vector3f n = h.normal;
    const Vector3f& animated = p.animatedVelocity[i];
    const Vector3f v = p.velocity[i] + animated;
    const Vector3f x = p.position[i];
    Vector3f c;
    if (type == kWorld)
    {
        const Vector3f step = v * dt;
        const Vector3f p0 = x - step;
        const float a = Dot(n, step);
        // A step along the plane never crosses it, even when the ray touched it.
        if ((!h.exact && a >= 0.0f) || a == 0.0f)
            return false;
        // The share of the step at which the path meets the plane. From height 1 with a step of −2
        // onto the plane y = 0 it is 0.5.
        const float t = -(Dot(n, p0) + h.distance) / a;
        if (!h.exact && !(t >= 0.0f && t <= 1.0f))
            return false;
        // The tiny shift along the normal puts the contact point just in front of the surface
        // instead of on it.
        c = p0 + step * t + n * 0.00001f;
    }
    else
    {
        const float s = Dot(n, x) + h.distance;
        const float w = Dot(n, v);
        // No contact while the centre is further from the plane than the radius. A velocity along
        // the plane gives no point to go back to and would divide by zero.
        if (s > r || w == 0.0f)
            return false;
        // Moves along the velocity to where the centre is one radius from the plane. With s =
        // −0.5, r = 0.5 and w = −2 it goes back by half a second.
        c = x + v * ((r - s) / w);
    }
    const Vector3f q = x - c;
    // q is the path past the contact point. It is mirrored at the plane and shortened by dampen,
    // and then its normal part is scaled by bounce. With n = (0,1), q = (1,−1), dampen 0.2 and
    // bounce 0.5 it becomes (0.8, 0.8) and then (0.8, 0.4).
    const Vector3f reflected = (q - n * (2.0f * Dot(q, n))) * D;
    p.position[i] = c + reflected - n * (B * Dot(reflected, n));
    const Vector3f u = (v - n * (2.0f * Dot(v, n))) * D;
    // The velocity gets the same treatment as the path. The animated part is taken off, so that
    // the sum of the two is the bounced velocity.
    p.velocity[i] = u - n * (B * Dot(u, n)) - animated;
    const dynamic_array<SubEmitterEmissionCopy>& subs = state.subEmitterCopies[kSubEmitterCollision];
    for (size_t k = 0; k < subs.size(); ++k)
    {
        // A new accumulator per collision: no fraction is carried from one hit to the next. This
        // runs before the kill below, so a particle that dies on impact still triggers its
        // sub-emitters.
        EmissionAccumulator fresh;
        system.TriggerSubEmitter(fresh, subs[k], kSubEmitterCollision, int(k), p, i, 0.0f, 0.0001f, 1.0f);
    }
    // The loss is a share of the full lifetime, not of what is left: 0.25 of a 4 second life costs
    // 1 second at each hit.
    p.lifetime[i] -= E * p.startLifetime[i];
    if (p.GetCollisionEventsEnabled() && h.colliderInstanceID != 0)
    {
        // Events are reported in world space, with the velocity from before the bounce.
        Vector3f point = c, normal = n, velocity = v;
        if (local)
        {
            point = state.localToWorld.MultiplyPoint3(point);
            normal = state.localToWorld.MultiplyVector3(normal);
            velocity = state.localToWorld.MultiplyVector3(velocity);
        }
        p.collisionEvents.Add(
            ParticleCollisionEvent(point, normal, velocity, h.colliderInstanceID, h.bodyInstanceID));
    }
    // Compared with the squared kill speed, which saves a square root. The speed is the one after
    // the bounce.
    if (p.lifetime[i] < 0.0f || SqrMagnitude(p.velocity[i] + p.animatedVelocity[i]) < K)
    {
        system.KillParticle(p, i);
        return true;
    }
    return false;
}

// Collides the particles from first onwards, with the prepared planes or with the world through
// rays. It reads positions after this step's movement. The ray window and budget in the runtime
// state carry over, so that successive calls cast rays for different particles.
void CollisionModule::Update(ParticleSystem& system, size_t first, float dt)
{
    ParticleBuffer& p = system.GetParticles();
    ParticleSystemRuntimeState& state = system.GetState();
    const bool local = system.GetSettings().moveWithTransform;
    const size_t count = p.GetCount();
    if (first >= count)
        return;
    p.SetCollisionEventsEnabled(collisionMessages);
    IRaycast* raycast = GetRaycastInterface();
    const size_t budget = size_t(std::max(0, state.raycastBudget));
    size_t window = first;
    // The saved window may lie past the end after particles have died, and then it starts again at
    // first.
    if (state.raycastWindowStart >= 0 && size_t(state.raycastWindowStart) < count)
        window = std::max(first, size_t(state.raycastWindowStart));
    if (type == kPlanes)
    {
        state.raycastWindowStart = int32_t(std::min<size_t>(window + budget, size_t(INT32_MAX)));
        state.raycastBudget = int32_t(budget);
        // Each particle is tested and answered in turn: a plane test reads only the particle's own
        // position, and a killed particle's slot takes the last one, not yet tested, which is
        // tested there next. The particles that touch no plane are passed over in a tight loop.
        const ParticleCollisionPlane* planes = state.collisionPlanes.data();
        const size_t planeCount = state.collisionPlanes.size();
        const float radius = particleRadius;
        // Returns the first plane in the list that the particle touches, so a particle near two
        // planes is answered by one of them per step.
        auto touched = [planes, planeCount, radius](const Vector3f& x) -> const ParticleCollisionPlane*
        {
            for (size_t k = 0; k < planeCount; ++k)
                if (Dot(planes[k].normal, x) + planes[k].distance <= radius)
                    return planes + k;
            return nullptr;
        };
        for (size_t i = first; i < p.GetCount();)
        {
            // Read anew in each round, because Respond may kill a particle and so change the
            // count.
            const Vector3f* position = p.position.data();
            const size_t n = p.GetCount();
            const ParticleCollisionPlane* plane = nullptr;
            if (planeCount == 1)
            {
                // One plane, its values held in registers, four particles tested at a time until
                // the four hold one that touches it (each sum in the order of Dot's).
                const Vector3f normal = planes[0].normal;
                const float distance = planes[0].distance;
                const Vector3fPattern pattern(normal);
                for (; i + 4 <= n; i += 4)
                {
                    const float* f = &position[i].x;
                    const Simd4i touches =
                        SumComponentsOfFour(LoadSimd4f(f) * pattern.a, LoadSimd4f(f + 4) * pattern.b,
                                            LoadSimd4f(f + 8) * pattern.c) +
                            distance <=
                        radius;
                    if (touches[0] | touches[1] | touches[2] | touches[3])
                        break;
                }
                // Finds the exact particle within the group that stopped the loop above, and also
                // tests the last few that don't fill a group of four. A position that is not a
                // number counts as not touching.
                while (i < n && !(Dot(normal, position[i]) + distance <= radius))
                    ++i;
                plane = i < n ? planes : nullptr;
            }
            else
                while (i < n && !(plane = touched(position[i])))
                    ++i;
            if (!plane)
                break;
            CollisionHitRecord h;
            ResetHit(h, false, 0);
            h.normal = plane->normal;
            h.distance = plane->distance;
            // After a kill i stays, as the slot now holds a particle that hasn't been tested.
            if (h.distance == kNoCandidate || !Respond(system, i, h, dt))
                ++i;
        }
    }
    else
    {
        dynamic_array<CollisionHitRecord> hits(kMemTempAlloc);
        hits.resize(count - first);
        size_t rays = 0;
        if (raycast)
            rays = WorldTest(local, state, p, first, window, budget, dt, *raycast, hits.data());
        else
            for (CollisionHitRecord& h : hits)
                ResetHit(h, false, -1);
        state.raycastWindowStart = int32_t(std::min<size_t>(window + budget, size_t(INT32_MAX)));
        // What this system leaves of the budget: 100 with 30 rays cast leaves 70. It never goes
        // below 0, although uncached rays may number more than the budget.
        state.raycastBudget = rays >= budget ? 0 : int32_t(budget - rays);
        if (raycast)
        {
            for (size_t i = first; i < p.GetCount();)
            {
                const CollisionHitRecord& h = hits[i - first];
                if (h.distance == kNoCandidate || !Respond(system, i, h, dt))
                {
                    ++i;
                    continue;
                }
                // The last particle moved into slot i and is collided next.
                hits[i - first] = hits[p.GetCount() - first];
            }
            p.Resize(p.GetCount());
        }
    }
    if (p.GetCollisionEventsEnabled())
        p.collisionEvents.SortCurrent();
}

// ---------------------------------------------------------------------------------------------
// External forces module

void ExternalForcesModule::BeginUpdate(const ParticleSystemMainSettings&,
                                       ParticleSystemRuntimeState& state) const
{
    state.windRecords.clear();
    TimeManager* time = GetTimeManager();
    // Without a time manager the time is 0 and the pulse stands still.
    const float now = time ? float(time->GetTimeSinceLevelLoad()) : 0.0f;
    for (const WindSourceNode* node = GetWindSourceList().GetHead(); node; node = node->next)
    {
        const WindSource* source = node->source;
        ParticleWindRecord record;
        record.direction = Vector3f(0, 0, 1);
        if (source->transform)
        {
            record.position = source->transform->GetPosition();
            const Matrix4x4f m = source->transform->GetLocalToWorldMatrix();
            // The third column of the matrix is the transform's z axis in world space, the
            // direction its wind blows.
            record.direction = Vector3f(m.Get(0, 2), m.Get(1, 2), m.Get(2, 2));
        }
        record.mode = source->mode;
        record.radius = source->radius;
        const float theta = now * 3.1415927f * source->windPulseFrequency;
        // Three cosines of different speed make a pulse that doesn't repeat quickly. Their sum
        // times 0.333 stays within about −1 to 1, so the strength varies around windMain by the
        // pulse magnitude. At time 0, with main 2 and magnitude 0.5, it is about 3.
        record.strength = source->windMain *
                          (1.0f + source->windPulseMagnitude * 0.333f *
                                      (std::cos(theta) + std::cos(0.375f * theta) + std::cos(0.05f * theta)));
        state.windRecords.push_back(record);
    }
}

void ExternalForcesModule::EndUpdate(ParticleSystemRuntimeState& state) const
{
    state.windRecords.clear_dealloc();
}

// Adds the wind's push to the velocities. Mode 0 is the same everywhere, mode 1 works within a
// radius, and records of another mode are skipped. The bounds in the state must be in the same
// space as the particles, since the zone's centre is compared with them there.
void ExternalForcesModule::Update(const ParticleSystemMainSettings& settings,
                                  const ParticleSystemRuntimeState& state, ParticleBuffer& particles,
                                  size_t first, size_t end, float dt) const
{
    const Matrix4x4f M = settings.moveWithTransform ? state.worldToLocal : Matrix4x4f();
    const Vector3f centre = (state.boundsMin + state.boundsMax) * 0.5f;
    const Vector3f extent = (state.boundsMax - state.boundsMin) * 0.5f;
    for (const ParticleWindRecord& record : state.windRecords)
    {
        const float s = record.strength * multiplier;
        if (record.mode == 0)
        {
            // Worked out once per record, since direction and strength don't depend on the
            // particle.
            const Vector3f push = M.MultiplyVector3(record.direction) * s * dt;
            for (size_t i = first; i < end; ++i)
                particles.velocity[i] += push;
            continue;
        }
        if (record.mode != 1)
            continue;
        const Vector3f c = M.MultiplyPoint3(record.position);
        // Squared distance from the centre to the bounds box: the zone reaches none of the
        // particles when it misses the box.
        float distance2 = 0.0f;
        for (int a = 0; a < 3; ++a)
        {
            const float outside = std::fabs(c[a] - centre[a]) - extent[a];
            if (outside > 0.0f)
                distance2 += outside * outside;
        }
        // The negated test also skips a radius of 0, which would otherwise be a divisor below.
        if (!(distance2 < record.radius * record.radius))
            continue;
        for (size_t i = first; i < end; ++i)
        {
            // Runs from the particle to the zone's centre, so a positive strength pulls inwards. A
            // particle at the centre itself gets no push.
            const Vector3f v = c - particles.position[i];
            const float length = Magnitude(v);
            const Vector3f n = length > 0.00001f ? v / length : Vector3f::zero;
            float g = length / record.radius;
            g = g < 0.0f ? 0.0f : std::min(g, 1.0f);
            // The effect fades with the square of the distance: full near the centre, 0.75 at half
            // the radius and 0 from the radius outwards.
            particles.velocity[i] += n * s * (1.0f - g * g) * dt;
        }
    }
}
