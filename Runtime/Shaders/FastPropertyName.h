#pragma once
// Shader property names turned into 32-bit IDs once, so that sheets, materials and the device
// compare integers. Names the device knows as built-in parameters get tagged IDs (bits 30-31:
// 01 vector, 10 matrix, 11 texture environment) holding their index in the device's table;
// other names get sequence numbers 0, 1, 2 ... in order of first use, never reused in the
// process. The name map owns a copy of every name and lives until Cleanup. The map has no
// lock: main thread.
#include <cstdint>
#include <string>

constexpr int32_t kPropertyTagMask = int32_t(0xC0000000u);
constexpr int32_t kPropertyIndexMask = 0x3FFFFFFF;
constexpr int32_t kPropertyTagVector = 0x40000000;
constexpr int32_t kPropertyTagMatrix = int32_t(0x80000000u);
constexpr int32_t kPropertyTagTexEnv = int32_t(0xC0000000u);

struct FastPropertyName
{
    int32_t index = -1;

    FastPropertyName() = default;
    explicit FastPropertyName(const char* name) { Init(name); }
    void Init(const char* name);
    bool IsValid() const { return index != -1; }
    bool IsBuiltin() const { return index != -1 && (index & kPropertyTagMask) != 0; }
    bool IsBuiltinVector() const { return index != -1 && (index & kPropertyTagMask) == kPropertyTagVector; }
    bool IsBuiltinMatrix() const { return index != -1 && (index & kPropertyTagMask) == kPropertyTagMatrix; }
    bool IsBuiltinTexEnv() const { return index != -1 && (index & kPropertyTagMask) == kPropertyTagTexEnv; }
    int32_t BuiltinIndex() const { return index & kPropertyIndexMask; }
    const char* GetName() const { return GetName(index); }
    bool operator==(const FastPropertyName& other) const { return index == other.index; }
    bool operator<(const FastPropertyName& other) const { return index < other.index; }

    // Stored as its name: the ID is this process's.
    static const char* GetTypeString() { return "FastPropertyName"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        std::string name;
        if (!transfer.IsReading())
            name = GetName();
        transfer.Transfer(name, "name");
        if (transfer.IsReading())
            Init(name.c_str());
    }

    // The name of an ID: "<noninit>" for -1 and for an ordinary ID that no name holds.
    static const char* GetName(int32_t id);
    // Frees the name map and the device's built-in name tables (shutdown). The sequence goes on:
    // a name entered after it gets a number never handed out before.
    static void Cleanup();
};

// CRC-32 of the name's bytes, low 28 bits: how animation bindings store a property as a number.
uint32_t GetPropertyNameHash(const char* name);
// The ID of the last name, in name order, with that hash; -1 when none.
int32_t FindPropertyIDByNameHash(uint32_t hash);
