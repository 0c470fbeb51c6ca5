#include "Platform/Procedural/ProceduralKit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace Platform
{
namespace ProceduralKit
{
namespace
{
// Bounds that keep hostile text from costing more than a small package would.
constexpr size_t kMaxTextSize = 1 << 20;
constexpr size_t kMaxNodes = 1024;
// Node evaluations one pixel may cost: graphs that reuse a node many times over fail.
constexpr int kPixelBudget = 1024;
constexpr int kMaxRenderSize = 4096;

std::vector<std::string> Tokens(const std::string& line)
{
    std::vector<std::string> tokens;
    std::istringstream in(line);
    std::string token;
    while (in >> token)
    {
        if (token[0] == '#')
            break;
        tokens.push_back(token);
    }
    return tokens;
}

bool ParseFloat(const std::string& text, float& value)
{
    char* end = nullptr;
    value = std::strtof(text.c_str(), &end);
    return end && *end == 0 && !text.empty() && std::isfinite(value);
}

bool ParseUInt(const std::string& text, uint32_t& value)
{
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const unsigned long long parsed = std::strtoull(text.c_str(), nullptr, 10);
    if (parsed > 0xFFFFFFFFull)
        return false;
    value = uint32_t(parsed);
    return true;
}

bool ParseInt(const std::string& text, int& value, int low, int high)
{
    uint32_t parsed = 0;
    if (!ParseUInt(text, parsed) || parsed < uint32_t(low) || parsed > uint32_t(high))
        return false;
    value = int(parsed);
    return true;
}

// A literal, or $NAME for an input's value.
bool ParseNumber(const std::string& text, Node& node, int index)
{
    if (text.size() > 1 && text[0] == '$')
    {
        node.valueInputs[index] = text;
        return true;
    }
    return ParseFloat(text, node.values[index]);
}

bool ParseNode(const std::vector<std::string>& t, Node& node)
{
    const std::string& kind = t[2];
    if (kind == "constant" && t.size() == 7)
    {
        node.kind = Node::kConstant;
        for (int i = 0; i < 4; ++i)
            if (!ParseNumber(t[3 + i], node, i))
                return false;
        return true;
    }
    if (kind == "gradient" && t.size() == 12 && (t[3] == "horizontal" || t[3] == "vertical"))
    {
        node.kind = Node::kGradient;
        node.vertical = t[3] == "vertical";
        for (int i = 0; i < 8; ++i)
            if (!ParseNumber(t[4 + i], node, i))
                return false;
        return true;
    }
    if (kind == "noise" && t.size() == 5)
    {
        node.kind = Node::kNoise;
        return ParseNumber(t[3], node, 0) && ParseNumber(t[4], node, 1);
    }
    if (kind == "blend" && t.size() == 6)
    {
        node.kind = Node::kBlend;
        node.first = t[3];
        node.second = t[4];
        return ParseNumber(t[5], node, 0);
    }
    return false;
}

bool ParseShuffle(const std::vector<std::string>& t, Model& model)
{
    uint32_t id = 0;
    Shuffle shuffle;
    int levels = 0;
    if (t.size() != 21 || !ParseUInt(t[1], id) || !ParseInt(t[2], levels, 0, 1) ||
        !ParseInt(t[3], shuffle.format, 0, 255) || !ParseInt(t[4], shuffle.mipmaps, 0, 255))
        return false;
    shuffle.levels = levels != 0;
    for (int c = 0; c < 4; ++c)
    {
        ChannelSource& source = shuffle.channels[c];
        if (!ParseUInt(t[5 + c * 4], source.output) || !ParseInt(t[6 + c * 4], source.channel, 0, 3) ||
            !ParseFloat(t[7 + c * 4], source.low) || !ParseFloat(t[8 + c * 4], source.high))
            return false;
    }
    model.shuffles[id] = shuffle;
    return true;
}

float Hash(uint32_t seed, int x, int y)
{
    uint32_t h = seed * 0x9E3779B9u ^ uint32_t(x) * 0x85EBCA6Bu ^ uint32_t(y) * 0xC2B2AE35u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return float(h & 0xFFFFFF) / float(0xFFFFFF);
}

uint8_t ToByte(float value)
{
    return uint8_t(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
}
} // namespace

bool ParseModel(const char* text, size_t size, Model& model, std::string& error)
{
    model = Model();
    if (!text || size > kMaxTextSize)
    {
        error = "package too large";
        return false;
    }
    std::istringstream in(std::string(text, size));
    std::string line;
    int number = 0;
    size_t nodes = 0;
    while (std::getline(in, line))
    {
        ++number;
        const std::vector<std::string> t = Tokens(line);
        if (t.empty())
            continue;
        Graph* graph = model.graphs.empty() ? nullptr : &model.graphs.back();
        bool ok = false;
        if (t[0] == "graph" && t.size() == 2)
        {
            model.graphs.emplace_back().name = t[1];
            ok = true;
        }
        else if (t[0] == "input" && t.size() == 4 && graph)
        {
            InputDescription input;
            input.name = t[2];
            ok = ParseUInt(t[1], input.identifier) && ParseInt(t[3], input.type, 0, 10);
            graph->inputs.push_back(input);
        }
        else if (t[0] == "node" && t.size() >= 3 && graph && ++nodes <= kMaxNodes)
            ok = !graph->nodes.count(t[1]) && ParseNode(t, graph->nodes[t[1]]);
        else if (t[0] == "output" && t.size() == 3 && graph)
        {
            uint32_t id = 0;
            ok = ParseUInt(t[1], id) && !graph->outputs.count(id);
            graph->outputs[id] = t[2];
        }
        else if (t[0] == "shuffle")
            ok = ParseShuffle(t, model);
        else if (t[0] == "select" && t.size() == 2)
        {
            uint32_t id = 0;
            ok = ParseUInt(t[1], id);
            model.selected.push_back(id);
        }
        else if (t[0] == "constant" && t.size() == 6)
        {
            uint32_t id = 0;
            std::vector<float> values(4);
            ok = ParseUInt(t[1], id);
            for (int i = 0; i < 4 && ok; ++i)
                ok = ParseFloat(t[2 + i], values[i]);
            model.constants[id] = values;
        }
        if (!ok)
        {
            error = "line " + std::to_string(number) + ": cannot read \"" + t[0] + "\"";
            model = Model();
            return false;
        }
    }
    for (const Graph& graph : model.graphs)
        for (const auto& output : graph.outputs)
            if (!graph.nodes.count(output.second))
            {
                error = "output " + std::to_string(output.first) + " names no node";
                model = Model();
                return false;
            }
    return true;
}

std::string WriteModel(const Model& model)
{
    std::ostringstream out;
    out.precision(9);
    auto number = [&out](const Node& node, int i)
    {
        if (!node.valueInputs[i].empty())
            out << ' ' << node.valueInputs[i];
        else
            out << ' ' << node.values[i];
    };
    for (const Graph& graph : model.graphs)
    {
        out << "graph " << graph.name << '\n';
        for (const InputDescription& input : graph.inputs)
            out << "input " << input.identifier << ' ' << input.name << ' ' << input.type << '\n';
        for (const auto& [name, node] : graph.nodes)
        {
            out << "node " << name;
            switch (node.kind)
            {
            case Node::kConstant:
                out << " constant";
                for (int i = 0; i < 4; ++i)
                    number(node, i);
                break;
            case Node::kGradient:
                out << " gradient " << (node.vertical ? "vertical" : "horizontal");
                for (int i = 0; i < 8; ++i)
                    number(node, i);
                break;
            case Node::kNoise:
                out << " noise";
                number(node, 0);
                number(node, 1);
                break;
            case Node::kBlend:
                out << " blend " << node.first << ' ' << node.second;
                number(node, 0);
                break;
            }
            out << '\n';
        }
        for (const auto& [id, node] : graph.outputs)
            out << "output " << id << ' ' << node << '\n';
    }
    for (const auto& [id, shuffle] : model.shuffles)
    {
        out << "shuffle " << id << ' ' << (shuffle.levels ? 1 : 0) << ' ' << shuffle.format << ' '
            << shuffle.mipmaps;
        for (const ChannelSource& c : shuffle.channels)
            out << ' ' << c.output << ' ' << c.channel << ' ' << c.low << ' ' << c.high;
        out << '\n';
    }
    for (const auto& [id, values] : model.constants)
        out << "constant " << id << ' ' << values[0] << ' ' << values[1] << ' ' << values[2] << ' '
            << values[3] << '\n';
    for (uint32_t id : model.selected)
        out << "select " << id << '\n';
    return out.str();
}

Linker::Linker(uint32_t apiVersion, uint32_t engineIdentifier)
{
    // The kit speaks one interface version.
    m_Valid = apiVersion == 65537 && engineIdentifier != 0;
}

void Linker::SetCollisionCallback(CollisionCallback callback, void* user)
{
    m_Callback = callback;
    m_User = user;
}

bool Linker::HasOutput(uint32_t identifier) const
{
    if (m_Model.shuffles.count(identifier))
        return true;
    for (const Graph& graph : m_Model.graphs)
        if (graph.outputs.count(identifier))
            return true;
    return false;
}

uint32_t Linker::NextIdentifier() const
{
    uint32_t next = 1;
    for (const Graph& graph : m_Model.graphs)
    {
        for (const auto& output : graph.outputs)
            next = std::max(next, output.first + 1);
        for (const InputDescription& input : graph.inputs)
            next = std::max(next, input.identifier + 1);
    }
    for (const auto& shuffle : m_Model.shuffles)
        next = std::max(next, shuffle.first + 1);
    return next;
}

int Linker::PushAssemblyMemory(const char* data, size_t size)
{
    if (!m_Valid || !data)
        return kBadArgument;
    Model package;
    std::string error;
    if (!ParseModel(data, size, package, error) || package.graphs.empty())
        return kMalformedPackage;
    for (Graph& graph : package.graphs)
    {
        std::map<uint32_t, std::string> outputs;
        for (const auto& [id, node] : graph.outputs)
        {
            uint32_t assigned = id;
            if (HasOutput(id))
            {
                assigned = NextIdentifier();
                if (m_Callback)
                    m_Callback(m_User, kCollisionOutput, id, assigned);
            }
            outputs[assigned] = node;
            // Reserves the identifier before the next one is chosen.
            m_Model.shuffles[assigned];
        }
        for (InputDescription& input : graph.inputs)
        {
            bool used = false;
            for (const Graph& other : m_Model.graphs)
                for (const InputDescription& existing : other.inputs)
                    used = used || existing.identifier == input.identifier;
            if (used)
            {
                const uint32_t assigned = NextIdentifier();
                if (m_Callback)
                    m_Callback(m_User, kCollisionInput, input.identifier, assigned);
                input.identifier = assigned;
            }
        }
        for (const auto& output : outputs)
            m_Model.shuffles.erase(output.first);
        graph.outputs = outputs;
        m_Model.graphs.push_back(graph);
    }
    return kOK;
}

int Linker::CreateShuffledOutput(const ChannelSource channels[4], bool levels, int format, int mipmaps,
                                 uint32_t& newIdentifier)
{
    if (!m_Valid)
        return kBadArgument;
    if (format != kFormatRGBA32)
        return kUnsupportedFormat;
    Shuffle shuffle;
    for (int c = 0; c < 4; ++c)
    {
        if (!HasOutput(channels[c].output) || channels[c].channel < 0 || channels[c].channel > 3)
            return kUnknownIdentifier;
        shuffle.channels[c] = channels[c];
    }
    shuffle.levels = levels;
    shuffle.format = format;
    shuffle.mipmaps = mipmaps;
    newIdentifier = NextIdentifier();
    m_Model.shuffles[newIdentifier] = shuffle;
    return kOK;
}

int Linker::SelectOutputs(int mode, uint32_t identifier)
{
    if (!m_Valid)
        return kBadArgument;
    if (mode == 2)
    {
        m_Model.selected.clear();
        return kOK;
    }
    if (mode != 1)
        return kBadArgument;
    if (!HasOutput(identifier))
        return kUnknownIdentifier;
    if (std::find(m_Model.selected.begin(), m_Model.selected.end(), identifier) == m_Model.selected.end())
        m_Model.selected.push_back(identifier);
    return kOK;
}

int Linker::SetConstantInput(uint32_t identifier, const int values[4])
{
    for (const Graph& graph : m_Model.graphs)
        for (const InputDescription& input : graph.inputs)
            if (input.identifier == identifier)
            {
                m_Model.constants[identifier] = {float(values[0]), float(values[1]), float(values[2]),
                                                 float(values[3])};
                return kOK;
            }
    return kUnknownIdentifier;
}

int Linker::Link(std::string& data)
{
    if (!m_Valid)
        return kBadArgument;
    if (m_Model.selected.empty())
        return kNothingSelected;
    data = WriteModel(m_Model);
    return kOK;
}

int Handle::Init(void*, const char* data, size_t size)
{
    m_Ready = false;
    m_Inputs.clear();
    m_Values.clear();
    std::string error;
    if (!ParseModel(data, size, m_Model, error))
        return kMalformedPackage;
    for (uint32_t id : m_Model.selected)
    {
        bool found = m_Model.shuffles.count(id) != 0;
        for (const Graph& graph : m_Model.graphs)
            found = found || graph.outputs.count(id);
        if (!found)
            return kUnknownIdentifier;
    }
    for (const Graph& graph : m_Model.graphs)
        for (const InputDescription& input : graph.inputs)
            if (!m_Model.constants.count(input.identifier))
                m_Inputs.push_back(input);
    m_Ready = true;
    return kOK;
}

const InputDescription* Handle::GetInputDescription(int index) const
{
    return index >= 0 && index < int(m_Inputs.size()) ? &m_Inputs[size_t(index)] : nullptr;
}

int Handle::SetInput(uint32_t identifier, const float values[4])
{
    for (const InputDescription& input : m_Inputs)
        if (input.identifier == identifier)
        {
            m_Values[identifier].assign(values, values + 4);
            return kOK;
        }
    return kUnknownIdentifier;
}

float Handle::Number(const Graph& graph, const Node& node, int index) const
{
    const std::string& name = node.valueInputs[index];
    if (name.empty())
        return node.values[index];
    for (const InputDescription& input : graph.inputs)
        if (input.name == name)
        {
            auto constant = m_Model.constants.find(input.identifier);
            if (constant != m_Model.constants.end())
                return constant->second[0];
            auto value = m_Values.find(input.identifier);
            return value != m_Values.end() ? value->second[0] : 0.0f;
        }
    return 0.0f;
}

bool Handle::EvaluateNode(const Graph& graph, const std::string& name, float u, float v, float rgba[4],
                          int& budget) const
{
    auto found = graph.nodes.find(name);
    if (found == graph.nodes.end() || --budget < 0)
        return false;
    const Node& node = found->second;
    switch (node.kind)
    {
    case Node::kConstant:
        for (int i = 0; i < 4; ++i)
            rgba[i] = Number(graph, node, i);
        return true;
    case Node::kGradient:
    {
        const float t = node.vertical ? v : u;
        for (int i = 0; i < 4; ++i)
            rgba[i] = Number(graph, node, i) + (Number(graph, node, 4 + i) - Number(graph, node, i)) * t;
        return true;
    }
    case Node::kNoise:
    {
        const uint32_t seed = uint32_t(int64_t(Number(graph, node, 0)));
        const float scale = std::clamp(Number(graph, node, 1), 1.0f, 256.0f);
        const float x = u * scale, y = v * scale;
        const int ix = int(std::floor(x)), iy = int(std::floor(y));
        const float fx = x - float(ix), fy = y - float(iy);
        const float top = Hash(seed, ix, iy) + (Hash(seed, ix + 1, iy) - Hash(seed, ix, iy)) * fx;
        const float bottom =
            Hash(seed, ix, iy + 1) + (Hash(seed, ix + 1, iy + 1) - Hash(seed, ix, iy + 1)) * fx;
        const float value = top + (bottom - top) * fy;
        rgba[0] = rgba[1] = rgba[2] = value;
        rgba[3] = 1.0f;
        return true;
    }
    case Node::kBlend:
    {
        float a[4], b[4];
        if (!EvaluateNode(graph, node.first, u, v, a, budget) ||
            !EvaluateNode(graph, node.second, u, v, b, budget))
            return false;
        const float f = Number(graph, node, 0);
        for (int i = 0; i < 4; ++i)
            rgba[i] = a[i] + (b[i] - a[i]) * f;
        return true;
    }
    }
    return false;
}

bool Handle::EvaluateOutput(uint32_t output, float u, float v, float rgba[4], int& budget) const
{
    if (--budget < 0)
        return false;
    auto shuffle = m_Model.shuffles.find(output);
    if (shuffle != m_Model.shuffles.end())
    {
        for (int c = 0; c < 4; ++c)
        {
            const ChannelSource& source = shuffle->second.channels[c];
            float sourceRGBA[4];
            if (!EvaluateOutput(source.output, u, v, sourceRGBA, budget))
                return false;
            const float value = sourceRGBA[source.channel];
            rgba[c] = shuffle->second.levels ? source.low + (source.high - source.low) * value : value;
        }
        return true;
    }
    for (const Graph& graph : m_Model.graphs)
    {
        auto found = graph.outputs.find(output);
        if (found != graph.outputs.end())
            return EvaluateNode(graph, found->second, u, v, rgba, budget);
    }
    return false;
}

int Handle::Render(uint32_t output, int width, int height, std::vector<uint8_t>& pixels) const
{
    if (!m_Ready || width < 1 || height < 1 || width > kMaxRenderSize || height > kMaxRenderSize)
        return kBadArgument;
    if (std::find(m_Model.selected.begin(), m_Model.selected.end(), output) == m_Model.selected.end())
        return kUnknownIdentifier;
    pixels.assign(size_t(width) * size_t(height) * 4, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const float u = width > 1 ? float(x) / float(width - 1) : 0.0f;
            const float v = height > 1 ? float(y) / float(height - 1) : 0.0f;
            float rgba[4];
            int budget = kPixelBudget;
            if (!EvaluateOutput(output, u, v, rgba, budget))
                return kMalformedPackage;
            uint8_t* pixel = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
            for (int c = 0; c < 4; ++c)
                pixel[c] = ToByte(rgba[c]);
        }
    return kOK;
}
} // namespace ProceduralKit
} // namespace Platform
