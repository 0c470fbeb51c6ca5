#pragma once
// The procedural texture kit: packages that describe small image graphs, a linker that joins
// the graphs of several packages, renames identifiers that collide, makes shuffled outputs
// (four channels taken from other outputs) and selects what a link keeps, and handles that
// take linked data, answer their inputs and render their selected outputs into RGBA32 pixels.
//
// A package is text, one statement a line ('#' starts a comment):
//   graph NAME                         starts a graph (a prototype); every line below is its own
//   input ID NAME TYPE                 an input: identifier, name, kit input type 0..10
//   node NAME constant R G B A         one colour everywhere
//   node NAME gradient horizontal|vertical R G B A R G B A
//                                      from the first colour at the left (bottom) pixel centre
//                                      to the second at the right (top) one
//   node NAME noise SEED SCALE         grey value noise on a lattice of SCALE cells
//   node NAME blend NODE NODE FACTOR   the two mixed by the factor (0: the first)
//   output ID NODE                     an output of the graph
// A number in a node may be written $NAME instead: the first component of the input of that
// name. Linked data is the same text, holding only the linked graphs with their renamed
// identifiers, plus "shuffle" and "select" lines.
//
// Every call answers 0 on success and a code of its own otherwise. Not thread-safe: one thread
// uses a linker or a handle at a time.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Platform
{
namespace ProceduralKit
{
enum Result : int
{
    kOK = 0,
    kBadArgument = 1,
    kMalformedPackage = 2,
    kUnknownIdentifier = 3,
    kUnsupportedFormat = 4,
    kNothingSelected = 5,
};

// Output formats a shuffled output may ask for; only RGBA32 is made.
constexpr int kFormatRGBA32 = 0;

// Identifier kinds given to the collision callback.
constexpr int kCollisionOutput = 0;
constexpr int kCollisionInput = 1;
typedef void (*CollisionCallback)(void* user, int kind, uint32_t oldIdentifier, uint32_t newIdentifier);

struct InputDescription
{
    uint32_t identifier = 0;
    std::string name;
    int type = 0;
};

// One destination channel of a shuffled output.
struct ChannelSource
{
    uint32_t output = 0;
    // 0 red, 1 green, 2 blue, 3 alpha.
    int channel = 0;
    // With levels: the value is low + (high - low) * value.
    float low = 0.0f;
    float high = 1.0f;
};

struct Node
{
    enum Kind
    {
        kConstant,
        kGradient,
        kNoise,
        kBlend
    } kind = kConstant;
    bool vertical = false;
    // Each number is a literal or the name of an input.
    float values[8] = {};
    std::string valueInputs[8];
    std::string first, second;
};

struct Graph
{
    std::string name;
    std::map<std::string, Node> nodes;
    // Output identifier to node name.
    std::map<uint32_t, std::string> outputs;
    std::vector<InputDescription> inputs;
};

struct Shuffle
{
    ChannelSource channels[4];
    bool levels = false;
    int format = kFormatRGBA32;
    int mipmaps = 0;
};

// What a package, a link and linked data hold.
struct Model
{
    std::vector<Graph> graphs;
    std::map<uint32_t, Shuffle> shuffles;
    std::vector<uint32_t> selected;
    // Inputs linked as constants: they are no longer inputs of the linked data.
    std::map<uint32_t, std::vector<float>> constants;
};

// Parses package text or linked data; false (with the line's problem in `error`) when malformed.
bool ParseModel(const char* text, size_t size, Model& model, std::string& error);
std::string WriteModel(const Model& model);

class Linker
{
  public:
    Linker(uint32_t apiVersion, uint32_t engineIdentifier);
    void SetCollisionCallback(CollisionCallback callback, void* user);
    // Adds the package's graphs; identifiers already used by the link are renamed.
    int PushAssemblyMemory(const char* data, size_t size);
    // A new output whose channels come from existing outputs.
    int CreateShuffledOutput(const ChannelSource channels[4], bool levels, int format, int mipmaps,
                             uint32_t& newIdentifier);
    // Mode 1 selects the output, mode 2 unselects everything.
    int SelectOutputs(int mode, uint32_t identifier);
    int SetConstantInput(uint32_t identifier, const int values[4]);
    // The linked data of what was pushed and selected.
    int Link(std::string& data);

  private:
    bool HasOutput(uint32_t identifier) const;
    uint32_t NextIdentifier() const;

    Model m_Model;
    CollisionCallback m_Callback = nullptr;
    void* m_User = nullptr;
    bool m_Valid = false;
};

class Handle
{
  public:
    // Takes linked data; the device context is only passed along.
    int Init(void* deviceContext, const char* data, size_t size);
    int GetInputCount() const { return int(m_Inputs.size()); }
    const InputDescription* GetInputDescription(int index) const;
    int SetInput(uint32_t identifier, const float values[4]);
    // RGBA32 pixels of a selected output, rows from the bottom, top level only.
    int Render(uint32_t output, int width, int height, std::vector<uint8_t>& pixels) const;
    const std::vector<uint32_t>& GetSelectedOutputs() const { return m_Model.selected; }

  private:
    bool EvaluateOutput(uint32_t output, float u, float v, float rgba[4], int& budget) const;
    bool EvaluateNode(const Graph& graph, const std::string& node, float u, float v, float rgba[4],
                      int& budget) const;
    float Number(const Graph& graph, const Node& node, int index) const;

    Model m_Model;
    std::vector<InputDescription> m_Inputs;
    // Current values by input identifier.
    std::map<uint32_t, std::vector<float>> m_Values;
    bool m_Ready = false;
};
} // namespace ProceduralKit
} // namespace Platform
