// What a placed model carries besides its looks: the walkable area made from its paths sub-mesh,
// which moves and turns with it; segment tests of its special parts; its stored vertex colours in
// the level's colour file and the location's colour sets; and the editor's material stepping.

#include <cstdio>
#include <vector>

#include "foundation/files/stream.h"
#include "foundation/math/vector.h"
#include "level/area.h"
#include "models/placed/animated_model.h"
#include "models/mesh/material_state.h"
#include "models/definitions/model_definition.h"
#include "models/placed/placed_model.h"
#include "models/mesh/sub_mesh_materials.h"

namespace {
constexpr uint32_t kAreaColours[3] = {0x509696FFu, 0x5096FF96u, 0x9664FF64u};

// Area::Build takes triangle 0 in place of every unsound triangle and refuses an unsound
// triangle 0; a model whose paths start with one (or that is turned upside down) keeps its area
// unbuilt rather than stopping the level.
bool FirstTriangleSound(const Area& area) {
    if (area.triangles.count == 0) return false;
    const AreaTriangle& t = area.triangles[0];
    const Vec3 &p0 = area.Corner(t, 0), &p1 = area.Corner(t, 1), &p2 = area.Corner(t, 2);
    auto same = [](const Vec3& a, const Vec3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
    if (same(p0, p1) || same(p1, p2) || same(p2, p0)) return false;
    Vec3 e0, e1, normal;
    // Corners (0,0,0), (0,0,1), (1,0,0) give a normal with y = 1 and pass; the reverse order gives
    // -1 and fails. Three different corners on one line give 0 and fail as well.
    Vec3Cross(&normal, *Vec3Sub(&e0, p1, p0), *Vec3Sub(&e1, p2, p1));
    return normal.y > 0.0f;
}
}  // namespace

// --- Walkable area ---

bool PlacedModel::BuildPathArea() {
    // An area that already exists also gives false, so the answer means "built now", not "has an
    // area".
    if (pathArea || !definition || !instance || !instance->First()) return false;
    if (definition->areaSubMesh < 0) return false;
    SubMesh* part = instance->GetAt(definition->areaSubMesh);
    if (!part || part->indexCount < 3) return false;
    // Built in a local pointer, so each early return below discards the half-made area and leaves
    // pathArea null.
    auto area = std::make_unique<Area>(kAreaColours[0], kAreaColours[1], kAreaColours[2]);
    area->vertices.Resize(part->vertexCount);
    for (int32_t i = 0; i < part->vertexCount; ++i) {
        const MeshVertex& v = part->vertices[i];
        area->vertices[i] = {v.x, v.y, v.z};
    }
    // Leftover indices are dropped: 10 indices make 3 triangles.
    const int32_t triangleCount = part->indexCount / 3;
    area->triangles.Resize(triangleCount);
    for (int32_t i = 0; i < triangleCount; ++i) {
        const uint16_t* corner = part->indices + 3 * i;
        // Checked before Init, since a corner past the vertices would make later lookups read
        // outside the array.
        if (corner[0] >= part->vertexCount || corner[1] >= part->vertexCount || corner[2] >= part->vertexCount)
            return false;
        area->triangles[i].Init(corner[0], corner[1], corner[2], 0, 0, area.get());
    }
    if (!FirstTriangleSound(*area)) return false;
    area->Build();
    // The corners are still in the model's own space. Bit 1 makes the next UpdatePathArea take
    // them from the world copies and bit 2 makes it build again from those.
    area->dirty = 3;
    area->carrier = this;
    pathArea = std::move(area);
    // Points into the instance, so it must not outlive it.
    pathsPart = part;
    return true;
}

// Bit 1 of dirty refreshes the corners and bit 2 rebuilds the area, in that order, because Build
// has to work on the new corners. All marks are cleared at the end, even if a step could not be
// done.
void PlacedModel::UpdatePathArea() {
    if (!pathArea || pathArea->dirty == 0) return;
    if ((pathArea->dirty & 1) && pathsPart && pathsPart->worldCopy && instance) {
        // Must come first, as the loop below copies what this call brings up to date.
        instance->UpdateWorldVertices(*WorldMatrixOf(this));
        const int32_t n = std::min(pathsPart->vertexCount, pathArea->vertices.count);
        for (int32_t i = 0; i < n; ++i) pathArea->vertices[i] = pathsPart->worldCopy[i].position;
    }
    // Tested again because turning the model can leave triangle 0 facing down, though it was sound
    // when the area was made.
    if ((pathArea->dirty & 2) && FirstTriangleSound(*pathArea)) pathArea->Build();
    pathArea->dirty = 0;
}

void PlacedModel::DrawPathArea() {
    UpdatePathArea();
    if (pathArea) pathArea->DrawDebug();
}

void PlacedModel::OnMovedBy(const Vec3& displacement) {
    if (!pathArea) return;
    // Shifted at once, so the area is in place before the next UpdatePathArea, which then takes
    // the corners afresh from the world copies.
    pathArea->Translate(displacement);
    pathArea->dirty = 1;
}

void PlacedModel::OnMoveStarted() {
    if (pathArea) pathArea->spare = 1;
}

void PlacedModel::OnMoveStopped() {
    if (pathArea) pathArea->spare = 0;
}

void PlacedModel::OnPlaced() {
    if (instance) contentFlags = static_cast<int16_t>(instance->RefreshContentFlags(false));
    ForEachChild([](PlacedModel& child) {
        if (child.instance) child.contentFlags = static_cast<int16_t>(child.instance->RefreshContentFlags(false));
    });
    // Needed here for models without a walkable area too, since UpdatePathArea refreshes the
    // copies only for a dirty one.
    if (instance) instance->UpdateWorldVertices(*WorldMatrixOf(this));
    UpdatePathArea();
}

// --- Segment tests ---

int PlacedModel::RayPick(Vec3& hit, const Vec3& from, const Vec3& to, float* squaredDistance, bool visibleOnly,
                         int contentMask) {
    if (!instance) return 0;
    // Visibility is that of the current render pass, as CheckVisible last stored it.
    if (visibleOnly && !visibleInPass[CurrentRenderPass()]) return 0;
    // The answer names the piece hit, as the place in the drawn chain plus one: the editor keeps it
    // as the hovered part to highlight and to step.
    const SubMesh* piece = instance->SegmentTest(from, to, &hit, squaredDistance, contentMask);
    // Render and StepPart take the one off again, so 0 stays free to mean that nothing was hit.
    return piece && instance->First() ? instance->First()->IndexOf(piece) + 1 : 0;
}

// Unlike RayPick with visibleOnly, this test and the three after it ignore visibility, so a model
// out of view can still be hit.
bool PlacedModel::HitCollisionMesh(Vec3& hit, const Vec3& from, const Vec3& to, float* squaredDistance) {
    return instance && instance->SegmentTestCollision(from, to, &hit, squaredDistance);
}

bool PlacedModel::HitCutPaths(Vec3& hit, const Vec3& from, const Vec3& to, float* squaredDistance) {
    return instance && instance->SegmentTestCutPaths(from, to, &hit, squaredDistance);
}

bool PlacedModel::HitPaths(Vec3& hit, const Vec3& from, const Vec3& to, float* squaredDistance) {
    return instance && instance->SegmentTestPaths(from, to, &hit, squaredDistance);
}

bool PlacedModel::HitWallPart(Vec3& hit, const Vec3& from, const Vec3& to, float* squaredDistance) {
    return instance && instance->SegmentTestWall(from, to, &hit, squaredDistance);
}

int PlacedModel::GetPathMeshFlags() { return instance ? instance->SpecialMask() : 0; }

// --- Stored colours ---

bool PlacedModel::HasColourBlock() const { return instance && !(definition && definition->realTimeLights); }

// Writes this object's block and then its children's, depth first, with nothing between them to
// tell them apart. Storing, reading and locating walk in the same order; changing it in one alone
// would give blocks to the wrong models.
void PlacedModel::WriteVertexColours(FILE* file) {
    if (!file) return;
    if (HasColourBlock()) {
        std::vector<uint8_t> block(static_cast<size_t>(instance->GetColoursSize()));
        int32_t at = 0;
        instance->StoreColours(block.data(), &at);
        std::fwrite(block.data(), 1, static_cast<size_t>(at), file);
    }
    ForEachChild([&](PlacedModel& child) { child.WriteVertexColours(file); });
}

// The buffer needs room for GetVertexColoursSize bytes from position on; nothing here checks it.
void PlacedModel::StoreVertexColours(uint8_t* buffer, int& position) {
    if (HasColourBlock()) instance->StoreColours(buffer, &position);
    ForEachChild([&](PlacedModel& child) { child.StoreVertexColours(buffer, position); });
}

bool PlacedModel::ReadVertexColours(Stream* stream) {
    if (!stream) return false;
    if (HasColourBlock()) instance->ReadColoursFromStream(*stream);
    ForEachChild([&](PlacedModel& child) { child.ReadVertexColours(stream); });
    // True says only that there was a stream; the children's answers are not looked at.
    return true;
}

void PlacedModel::LocateVertexColours(const uint8_t* buffer, int& position, int end) {
    if (HasColourBlock()) instance->LocateColours(buffer, &position, end);
    else if (instance) instance->colourOffset = -1;
    ForEachChild([&](PlacedModel& child) { child.LocateVertexColours(buffer, position, end); });
}

// Uses the places found by LocateVertexColours, which has to run first on the same buffer. It
// covers this object alone and does not go on to the children.
void PlacedModel::ApplyVertexColours(const uint8_t* buffer, VertexColourCallback callback, void* user) {
    if (instance) instance->ApplyLocatedColours(buffer, callback, user);
}

// An own block of 400 bytes with children of 100 and 60 gives 560; a child lit in real time adds
// only what its own children need.
int PlacedModel::GetVertexColoursSize() {
    int size = HasColourBlock() ? instance->GetColoursSize() : 0;
    ForEachChild([&](PlacedModel& child) { size += child.GetVertexColoursSize(); });
    return size;
}

// --- Editor ---

void PlacedModel::StepPart(int32_t part, bool forward) {
    if (part > 0 && instance && instance->First())
        if (SubMesh* piece = instance->GetAt(part - 1)) CycleSubMeshMaterial(piece, forward);
}

void PlacedModel::CycleSubMeshMaterial(SubMesh* subMesh, bool forward) {
    if (!instance || !subMesh || !subMesh->materialSet) return;
    const ModelMaterial* current = subMesh->materialState ? subMesh->materialState->material : nullptr;
    std::unique_ptr<MaterialState> state = forward ? subMesh->materialSet->CreateNextInstance(current)
                                                   : subMesh->materialSet->CreatePreviousInstance(current);
    // Taken before the release below, which leaves state empty.
    const ModelMaterial* chosen = state ? state->material : nullptr;
    subMesh->SetMaterialState(state.release());
    // The new material may blend where the old one did not, and TestContentFlags answers from
    // these flags.
    contentFlags = static_cast<int16_t>(instance->RefreshContentFlags(false));
    // The replacement is shown while the object hides the hero, so its matching piece gets the
    // same material, or the look would jump back.
    if (!replacement || !replacement->First()) return;
    const char* own = subMesh->material.name;
    const bool named = own && own[0];
    // An unnamed piece is looked up by its texture alone.
    SubMesh* twin = replacement->FindByName(named ? own : nullptr,
                                            subMesh->material.texture ? subMesh->material.texture->name.c_str() : nullptr);
    if (!twin || !chosen) return;
    // The twin gets a state of its own, because the first one has already been handed to subMesh.
    auto twinState = std::make_unique<MaterialState>();
    chosen->Apply(*twinState);
    twin->SetMaterialState(twinState.release());
}
