#include "Runtime/Text/TextMesh.h"

#include <algorithm>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Objects/MessageHandler.h"
#include "Runtime/Core/Objects/MessageIdentifiers.h"
#include "Runtime/Core/Objects/ObjectDestruction.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"
#include "Runtime/Rendering/GeometryHelpers.h"
#include "Runtime/Rendering/Mesh/Mesh.h"
#include "Runtime/Rendering/MeshRenderer.h"
#include "Runtime/Text/TextMeshGenerator.h"

namespace
{
// Every text mesh in memory, for the regeneration after a font changes its characters.
std::vector<TextMesh*>& AllTextMeshes()
{
    static std::vector<TextMesh*> meshes;
    return meshes;
}
} // namespace

void RebuildAllTextMeshes()
{
    TextMeshGenerator::Flush();
    // A regeneration may request characters and rebuild again: walk a copy.
    const std::vector<TextMesh*> meshes = AllTextMeshes();
    for (TextMesh* mesh : meshes)
        if (std::find(AllTextMeshes().begin(), AllTextMeshes().end(), mesh) != AllTextMeshes().end())
            mesh->ApplyToMesh();
}

TextMesh::TextMesh(MemoryLabel label) : Vantu::Component(label)
{
    AllTextMeshes().push_back(this);
}

TextMesh::~TextMesh()
{
    std::vector<TextMesh*>& meshes = AllTextMeshes();
    meshes.erase(std::remove(meshes.begin(), meshes.end(), this), meshes.end());
    if (m_Mesh)
        DestroyObjectChecked(m_Mesh, true);
}

void TextMesh::Reset()
{
    Super::Reset();
    m_OffsetZ = 0;
    m_CharacterSize = 1;
    m_Anchor = 0;
    m_Alignment = 0;
    m_LineSpacing = 1;
    m_TabSize = 4;
}

void TextMesh::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    Vantu::GameObject* go = GetGameObject();
    if (go && go->IsActiveInHierarchy())
    {
        SetupMeshRenderer();
        ApplyToMesh();
    }
}

Font* TextMesh::GetFont() const
{
    Font* font = m_Font;
    return font ? font : GetBuiltinFont();
}

Mesh* TextMesh::GetMesh()
{
    if (!m_Mesh)
    {
        m_Mesh = static_cast<Mesh*>(Object::Produce(ClassID_Mesh, 0, kMemGeometry, kCreateObjectDefault));
        if (m_Mesh)
        {
            m_Mesh->Reset();
            m_Mesh->AwakeAfterLoad(4);
            m_Mesh->SetHideFlags(13);
        }
    }
    return m_Mesh;
}

void TextMesh::SetText(const std::string& text)
{
    if (text == m_Text)
        return;
    m_Text = text;
    ApplyToMesh();
}

void TextMesh::SetupMeshRenderer()
{
    Vantu::GameObject* go = GetGameObject();
    if (!go || !go->IsActiveInHierarchy())
        return;
    if (auto* renderer = static_cast<MeshRenderer*>(go->QueryComponentByExactClassID(ClassID_MeshRenderer)))
        renderer->SetSharedMesh(PPtr<Mesh>(GetMesh()));
}

void TextMesh::ApplyToMesh()
{
    Mesh* mesh = GetMesh();
    Font* font = GetFont();
    if (!mesh || !font)
        return;
    ++m_Generations;
    TextMeshGenerator* generator =
        TextMeshGenerator::Get(UTF16String(m_Text), font, m_Anchor, m_Alignment, 0, m_TabSize, m_LineSpacing,
                               m_RichText, false, m_Color, m_FontSize, m_FontStyle);
    if (!generator || !generator->GetMesh())
        return;
    const Rectf& rect = generator->GetTextRect();
    const float w = rect.width, h = rect.height;
    Vector2f offset = generator->GetRawTextOffset(Rectf(0, 0, -w, 2 * h));
    if (m_Alignment == 1)
        offset.x += w / 2;
    else if (m_Alignment == 2)
        offset.x += w;
    const float k = m_CharacterSize * font->GetPixelScale();
    Matrix4x4f matrix;
    matrix.SetTranslate(Vector3f(k * offset.x, k * offset.y, m_OffsetZ));
    matrix.Scale(Vector3f(k, -k, k));
    const Mesh& source = *generator->GetMesh();
    mesh->CopyWithTransform(source, matrix);
    mesh->SetBounds(TransformAABB(source.GetBounds(), matrix));
    Vantu::GameObject* go = GetGameObject();
    if (go)
        if (auto* renderer = static_cast<MeshRenderer*>(go->QueryComponentByExactClassID(ClassID_MeshRenderer)))
            renderer->SetSharedMesh(PPtr<Mesh>(mesh));
}

namespace
{
void HandleAddedComponent(Object* receiver, int32_t, MessageData&)
{
    static_cast<TextMesh*>(receiver)->SetupMeshRenderer();
}

void RegisterTextMeshClass()
{
    RegisterObjectClass<TextMesh>();
    RegisterObjectTransfers<TextMesh>();
}

void InitializeTextMeshClass()
{
    RegisterMessageCallback(ClassID_TextMesh, kOnDidAddComponent, &HandleAddedComponent, 0);
}
} // namespace

void RegisterClass_TextMesh()
{
    RegisterClassCallbacks(ClassID_TextMesh, &RegisterTextMeshClass, &InitializeTextMeshClass, nullptr, nullptr);
}
