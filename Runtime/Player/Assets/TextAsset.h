#pragma once
// A text or bytes asset (class 49): its name, the text itself and the path it came from. It is
// also the base of script assets and shader sources.
#include <string>

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/NamedObject.h"

class TextAsset : public NamedObject
{
    VANTU_OBJECT_CLASS(TextAsset, NamedObject)
  public:
    explicit TextAsset(MemoryLabel label) : NamedObject(label) {}
    ~TextAsset() override = default;

    // Text that is not valid UTF-8 keeps only its bytes 0 to 126 unless keepRaw is set, so
    // that scripts always receive a string.
    // Shaders override it to parse what they store.
    virtual bool SetScriptText(const std::string& text, bool keepRaw = false);
    // Stores without any test (shader sources).
    void SetScriptTextRaw(const std::string& text) { m_Script = text; }
    const std::string& GetScriptText() const { return m_Script; }
    const std::string& GetPathName() const { return m_PathName; }
    void SetPathName(const std::string& path) { m_PathName = path; }
    // Empty for a plain text asset; script assets answer their class name.
    virtual std::string GetScriptClassName() const { return std::string(); }

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

  protected:
    std::string m_Script;
    std::string m_PathName;
};

template <class TransferFunction> void TextAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if (transfer.IsRemapPPtrTransfer())
        return; // the texts hold no references
    transfer.Transfer(m_Script, "m_Script");
    transfer.Transfer(m_PathName, "m_PathName");
}

void RegisterClass_TextAsset();
