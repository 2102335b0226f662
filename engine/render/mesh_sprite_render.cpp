// Drawing a mesh sprite: skinning into the shared buffers, lighting, both
// shadow kinds.
#include "engine/render/graphics_host.h"
#include "engine/render/kestrune_graphics.h"
#include "engine/render/kestrune_mesh_sprite.h"
#include "engine/render/kestrune_sprites.h"
#include "platform/granny/granny.h"

#include <cstdio>
#include <exception>

namespace {

// Bytes per vertex in both the record's own vertex buffer and the shared skin buffers. Every
// SetStreamSource call here passes it, so it has to agree with the layout kMeshFvf describes and
// with what GrannyDeformVertices writes.
constexpr UINT kVertexStride = 32;

// Sets up a lit, alpha-tested, alpha-blended textured draw. Stage 0 colour is texture times
// diffuse, stage 0 alpha is the texture's alone, and stage 1 is switched off so no earlier second
// stage carries over. Antialiasing is only ever turned on here, never off: DrawMesh turns it off
// after its lit draw when it was on.
void SetMeshStates(IDirect3DDevice8* device, bool multisampled)
{
    if (multisampled)
        device->SetRenderState(D3DRS_MULTISAMPLEANTIALIAS, TRUE);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    // The FVF is set last and unconditionally, so the lit pass draws with the mesh's vertex format
    // whatever the shadow pass left behind.
    device->SetVertexShader(kMeshFvf);
}

} // namespace

// Draws the mesh's triangle groups from the index buffer and stream the caller has already set.
// The texture changes only for a group whose material index lies inside the record's table and
// maps to an entry of 0 or more. Any other group keeps whatever texture was bound last, from the
// previous group or an earlier draw.
void cKestruneMeshSprite::DrawGroups(const MeshRecord& record)
{
    IDirect3DDevice8* device = SpriteDevice();
    const int32_t groupCount = GrannyGetMeshTriangleGroupCount(record.mesh);
    const granny_tri_material_group* groups = GrannyGetMeshTriangleGroups(record.mesh);
    const UINT vertexCount = static_cast<UINT>(GrannyGetMeshVertexCount(record.mesh));
    for (int32_t g = 0; g < groupCount; ++g) {
        const granny_tri_material_group& group = groups[g];
        if (group.MaterialIndex >= 0 && group.MaterialIndex < record.materialCount &&
            record.materials[group.MaterialIndex] >= 0)
            device->SetTexture(0, textures.At(record.materials[group.MaterialIndex]).texture);
        // TriFirst counts triangles, so times 3 gives the first index: TriFirst 10 starts at index
        // 30. The vertex range is always the whole mesh, from 0 to the vertex count.
        device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, vertexCount, static_cast<UINT>(group.TriFirst) * 3,
                                     static_cast<UINT>(group.TriCount));
    }
}

// Picks a vertex source and its world transform first, then optionally draws the projected shadow,
// then the lit pass. A record with its own vertex buffer is rigid and is placed by one bone's
// composite matrix. Otherwise the vertices are skinned on the CPU into a shared buffer, and the
// sprite's matrix alone places them.
void cKestruneMeshSprite::DrawMesh(const MeshRecord& record, const D3DXMATRIX& matrix, uint8_t withShadow)
{
    IDirect3DDevice8* device = SpriteDevice();
    cKestruneSprites* sprites = cKestruneSprites::Current();
    cKestruneGraphics* graphics = cKestruneGraphics::Current();
    const ModelRecord& model = models.At(record.model);
    const granny_real32* composite = GrannyGetWorldPoseComposite4x4Array(model.worldPose);
    device->SetIndices(record.indexBuffer, 0);
    const granny_int32* boneIndices = GrannyGetMeshBindingToBoneIndices(record.binding);
    const int32_t vertexCount = GrannyGetMeshVertexCount(record.mesh);

    IDirect3DVertexBuffer8* stream = nullptr;
    if (record.vertexBuffer) {
        stream = record.vertexBuffer;
        device->SetStreamSource(0, stream, kVertexStride);
        // The first bone binding picks the bone for a rigid mesh. With no binding table, or no
        // bindings, bone 0 is used.
        const int32_t bone = boneIndices && record.mesh->BoneBindingCount > 0 ? boneIndices[0] : 0;
        D3DXMATRIX boneWorld;
        // Each composite entry is 16 floats (a 4x4), so bone 5 starts at float 80. An index
        // outside the model's bone count falls back to identity instead of reading past the array.
        const granny_real32* boneMatrix = bone >= 0 && bone < model.boneCount ? composite + 16 * bone : nullptr;
        if (boneMatrix)
            boneWorld = D3DXMATRIX(boneMatrix);
        else
            D3DXMatrixIdentity(&boneWorld);
        // In D3DX row-vector order, the bone's transform applies first and the sprite's matrix
        // second.
        const D3DXMATRIX meshWorld = boneWorld * matrix;
        device->SetTransform(D3DTS_WORLD, &meshWorld);
    } else if (record.deformer && sprites) {
        // Lock with offset and size 0 locks the whole buffer. Skinning then writes every vertex
        // into it anew for this draw.
        stream = sprites->NextSkinBuffer();
        BYTE* bits = nullptr;
        // A buffer that could not be made (or locked) leaves the mesh undrawn.
        if (!stream || FAILED(stream->Lock(0, 0, &bits, 0)))
            return;
        GrannyDeformVertices(record.deformer, boneIndices, composite, vertexCount, GrannyGetMeshVertices(record.mesh),
                             bits);
        stream->Unlock();
        device->SetStreamSource(0, stream, kVertexStride);
        // The deformed vertices are already posed by the composite matrices, so only the sprite's
        // matrix is left for the world transform.
        device->SetTransform(D3DTS_WORLD, &matrix);
    } else {
        // A mesh with neither a buffer nor a deformer is not drawn, and neither is a skinned mesh
        // when no sprite system is current.
        return;
    }

    // With simple shadows on, this projected pass is skipped, and Render draws one simple shadow
    // for the whole sprite instead.
    const bool simpleShadows = GraphicsHost().SimpleShadows() != 0;
    // The device state after EndShadow is not relied on. The FVF and stream are set again, and so
    // is the world transform for a skinned mesh, before the lit pass.
    if (withShadow && !noShadow && !simpleShadows && sprites) {
        sprites->BeginShadow(world);
        DrawGroups(record);
        sprites->EndShadow();
        device->SetVertexShader(kMeshFvf);
        device->SetStreamSource(0, stream, kVertexStride);
        if (!record.vertexBuffer)
            device->SetTransform(D3DTS_WORLD, &matrix);
    }

    const bool multisampled = graphics && graphics->multisampleType != 0;
    SetMeshStates(device, multisampled);
    // A nonzero fixedAmbient replaces the sprite system's lighting. Otherwise the lighting is
    // chosen at the sprite's world x and z (_41, _43).
    if (fixedAmbient != 0)
        device->SetRenderState(D3DRS_AMBIENT, fixedAmbient);
    else if (sprites)
        sprites->ApplyLighting(world._41, world._43);
    DrawGroups(record);
    // Restores antialiasing to off, so that later draws start from the state SetMeshStates
    // assumes.
    if (multisampled)
        device->SetRenderState(D3DRS_MULTISAMPLEANTIALIAS, FALSE);
}

// Always returns 0. A std::exception thrown by any step is printed and swallowed.
int32_t cKestruneMeshSprite::Render(D3DXMATRIX matrix, uint8_t withShadow)
{
    try {
        // A linked object is drawn with what carries it in the main pass
        // only: mirror passes (withShadow 0) leave it out.
        if (parent && !withShadow)
            return 0;
        IDirect3DDevice8* device = SpriteDevice();
        if (!device)
            return 0;
        D3DXMATRIX saved;
        // The caller's world transform is saved here and put back at the end, because each mesh
        // sets its own.
        device->GetTransform(D3DTS_WORLD, &saved);
        // Set once before the loop, for the first mesh. DrawMesh sets it again through
        // SetMeshStates and after a shadow pass.
        device->SetVertexShader(kMeshFvf);
        for (int32_t i = 0; i < meshes.count; ++i)
            DrawMesh(meshes.data[i], matrix, withShadow);
        // Lighting is turned off after the meshes so that later sprite draws are not lit.
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        cKestruneSprites* sprites = cKestruneSprites::Current();
        // Uses the same conditions as the projected shadow in DrawMesh, but with SimpleShadows on,
        // so at most one of the two shadow kinds is drawn.
        if (withShadow && !noShadow && GraphicsHost().SimpleShadows() != 0 && sprites) {
            device->SetTransform(D3DTS_WORLD, &matrix);
            sprites->DrawSimpleShadow(world, 0.3f, 0.4f);
        }
        device->SetTransform(D3DTS_WORLD, &saved);
    } catch (const std::exception&) {
        std::printf("Handled exception in cKestruneMeshSprite::Render.\n");
    }
    return 0;
}
