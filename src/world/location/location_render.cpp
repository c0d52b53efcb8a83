// The location's frame drawing: the water-reflection pass and the normal pass in their fixed order
// (sky, fog, objects by pass, terrain, shadows, water, blended and overlay objects, rain), the
// stencil shadow darkening and the 2D overlay after the margin bars.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "app/view/background.h"
#include "app/shell/developer_mode.h"
#include "app/shell/device_surfaces.h"
#include "app/shell/display_mode.h"
#include "app/draw/font.h"
#include "app/shell/frame_loop.h"
#include "app/draw/immediate_draw.h"
#include "app/draw/render_state_string.h"
#include "app/shell/startup.h"
#include "app/draw/text_draw.h"
#include "characters/actor/actor.h"
#include "characters/objects/destructible_object.h"
#include "characters/objects/dynamic_object.h"
#include "characters/objects/object_side.h"
#include "events/behaviour/behaviour_manager.h"
#include "foundation/draw/basic_draw.h"
#include "foundation/text/checked_format.h"
#include "foundation/draw/debug_draw.h"
#include "foundation/math/fast_math.h"
#include "foundation/system/keyboard.h"
#include "foundation/text/localisation.h"
#include "foundation/draw/texture_ref.h"
#include "game/session/game_session.h"
#include "gui/manager/gui_manager.h"
#include "gui/text/screen_text.h"
#include "level/dynamic_object_manager.h"
#include "level/level_object_manager.h"
#include "level/navigation_map.h"
#include "magic/spells/spell.h"
#include "models/objects/level_object.h"
#include "platform/render/direct_draw.h"
#include "platform/render/render_device.h"
#include "platform/render/render_types.h"
#include "world/location/location.h"
#include "world/sky/sky_dome.h"
#include "world/terrain/terrain_node.h"
#include "world/terrain/terrain_texture_library.h"
#include "world/terrain/terrain_vertex.h"

namespace {

constexpr uint32_t kShadowColour = 0x4F000000u;
// The editor grid shown while a container is open.
constexpr uint32_t kContainerGridColour = 0x4488FF88u;
constexpr int kEditorGridCells = 60;
// Editor tools whose overlay shows the cutscene timelines (besides no tool at all).
constexpr int32_t kTimelineTool = 32;
// The tools with texts of their own, and the keys held to show them: a tool's own letter (the one
// chosen with Alt), and 'l' for the list of the dynamic objects.
constexpr int32_t kRaiseTool = 1, kFlattenTool = 2, kPaintTool = 4, kMarksTool = 16, kZoneTool = 64;
constexpr int kPaintToolKey = 't', kZoneToolKey = 'e', kObjectListKey = 'l';
constexpr uint32_t kEditorTextColour = 0xFFFFFFFFu;
constexpr uint32_t kEditorEnemyColour = 0xFFFF9B9Bu;
// The hero's health bar in the editor: its size on a 1024 x 768 screen, its distance from the corner.
constexpr int32_t kEditorHealthBarWidth = 70, kEditorHealthBarHeight = 14, kEditorHealthBarMargin = 10;
constexpr uint32_t kEditorHealthBarBack = 0x80000000u;
constexpr uint32_t kEditorHealthGreen = 0xFF00FF00u, kEditorHealthYellow = 0xFFFFFF00u, kEditorHealthRed = 0xFFFF0000u;
// The terrain overlay that shows what the editor's tool paints: the navigation marks for the marks
// tool, the environment zones for the zones tool; 0 for none.
int EditorToolOverlay(int32_t tool) {
    switch (tool) {
    case 16: return 8;
    case 64: return 16;
    default: return 0;
    }
}

// The tool's overlay with those the editor panel switches on: the grid lines, centre lines and
// normals (the same bits) and the vertices' markers.
int EditorTerrainOverlay(const Location& location) {
    const uint32_t shown = location.debugDisplayFlags;
    int overlay = EditorToolOverlay(location.editorTool);
    overlay |= static_cast<int>(shown & (Location::kShowGridLines | Location::kShowCentreLines | Location::kShowNormals));
    if (shown & Location::kShowVertices) overlay |= TerrainNode::kOverlayVertices;
    return overlay;
}

uint32_t FloatBits(float f) {
    uint32_t v;
    std::memcpy(&v, &f, sizeof v);
    return v;
}

// A render state, sent only when the device holds another value.
void SetState(RenderDevice& d, uint32_t state, uint32_t value) {
    if (d.GetRenderState(state) != value) d.SetRenderState(state, value);
}

void SetAlphaTest(RenderDevice& d, bool on) { SetState(d, D3DRENDERSTATE_ALPHATESTENABLE, on ? 1u : 0u); }

void SetAlphaTest(RenderDevice& d, bool on, uint32_t reference, uint32_t function) {
    SetAlphaTest(d, on);
    SetState(d, D3DRENDERSTATE_ALPHAREF, reference);
    SetState(d, D3DRENDERSTATE_ALPHAFUNC, function);
}

void SetFogOff(RenderDevice& d) {
    d.SetRenderState(D3DRENDERSTATE_RANGEFOGENABLE, 0);
    d.SetRenderState(D3DRENDERSTATE_FOGENABLE, 0);
}

// The device offers the water's bump mapping: a bump texture exists and the stage can combine it.
bool WaterBumpOffered(const RenderDevice& d) {
    return waterBumpTexture && (d.deviceDesc.textureOpCaps & D3DTEXOPCAPS_BUMPENVMAPLUMINANCE);
}

void BindTexture0(RenderDevice& d, const Texture* texture) { d.SetTexture(0, texture ? texture->handle : 0); }

// The bump-mapped water: the rippling bump map on stage 0 perturbs the reflection on stage 1.
void BeginBumpedWater(RenderDevice& d, float t) {
    SetAlphaTest(d, false, 4, D3DCMP_GREATER);
    ApplyBlendString("sa 1-sa");
    ApplyRenderStateString("zw1");
    InvalidateTextureStage(0, waterBumpTexture);
    const float c = 0.04f * FastCos(4.0f * t), s = 0.04f * FastSin(4.0f * t);
    d.SetTextureStageState(0, D3DTSS_BUMPENVMAT00, FloatBits(c));
    d.SetTextureStageState(0, D3DTSS_BUMPENVMAT01, FloatBits(-s));
    d.SetTextureStageState(0, D3DTSS_BUMPENVMAT10, FloatBits(s));
    d.SetTextureStageState(0, D3DTSS_BUMPENVMAT11, FloatBits(c));
    d.SetTextureStageState(0, D3DTSS_BUMPENVLSCALE, FloatBits(0.9f));
    d.SetTextureStageState(0, D3DTSS_BUMPENVLOFFSET, FloatBits(0.0f));
    d.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_BUMPENVMAPLUMINANCE);
    InvalidateTextureStage(1, waterReflectionTexture);
    d.SetTextureStageState(1, D3DTSS_ADDRESS, D3DTADDRESS_CLAMP);
    d.SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d.SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    d.SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
}

void EndBumpedWater(RenderDevice& d) {
    d.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    d.SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    d.SetTexture(1, 0);
    ApplyRenderStateString("zw0");
    SetAlphaTest(d, true, 2, D3DCMP_GREATER);
    ApplyBlendString("sa 1-sa");
}

}  // namespace

void Location::Render(int passWord) {
    RenderDevice* device = renderDevice;
    if (!device || !background.viewVisible || cellsX <= 0 || cellsZ <= 0) return;
    RenderDevice& d = *device;
    const bool reflection = (passWord & kPassReflection) != 0;
    const bool editing = editMode != 0;
    const float t = static_cast<float>(gameTime);

    // 1. A clean start: no texture, identity world, no alpha test, unlit.
    d.SetTexture(0, 0);
    d.SetWorldMatrix(nullptr);
    SetAlphaTest(d, false, 0, D3DCMP_ALWAYS);
    SetObjectLighting(nullptr);
    SetState(d, D3DRENDERSTATE_LIGHTING, 0);

    // 2. The sky dome stays out of the mirrored view.
    if (!reflection && skyDome) skyDome->Render(camera.Eye(), editing || cutsceneBlend > 0.0f);

    // 3. Distance fog, unless a container or the editor grid is shown.
    if (fogStart > 0.0f && !openContainer && gridColour == 0) {
        d.SetRenderState(D3DRENDERSTATE_RANGEFOGENABLE, 1);
        d.SetRenderState(D3DRENDERSTATE_FOGENABLE, 1);
        d.SetRenderState(D3DRENDERSTATE_FOGCOLOR, fogColour);
        d.SetRenderState(D3DRENDERSTATE_FOGTABLEMODE, D3DFOG_NONE);
        d.SetRenderState(D3DRENDERSTATE_FOGVERTEXMODE, D3DFOG_LINEAR);
        d.SetRenderState(D3DRENDERSTATE_FOGSTART, FloatBits(fogStart));
        d.SetRenderState(D3DRENDERSTATE_FOGEND, FloatBits(fogEnd));
    } else {
        SetFogOff(d);
    }

    // 4. In the reflection the sky shows as a drifting plane above the water.
    if (reflection && IsWaterVisible() && skyTexture && !vertexBlocks.empty()) {
        ApplyBlendString("1 0");
        ApplyRenderStateString("zw0 zf0 cm0");
        BindTexture0(d, skyTexture);
        const Vec3& origin = vertexBlocks[0]->position;
        const float ax = origin.x + static_cast<float>(visibleWaterIndex) * 50.0f;
        const float az = origin.z + static_cast<float>(visibleWaterFirstRow) * 50.0f;
        const float bx = origin.x + static_cast<float>(visibleWaterLastColumn + 1) * 50.0f;
        const float bz = origin.z + static_cast<float>(visibleWaterLastRow + 1) * 50.0f;
        const float du = 0.015f * t, dv = 0.01f * t;
        DrawCellPlane(visibleWaterIndex - 5, visibleWaterLastColumn + 5, visibleWaterFirstRow - 5, visibleWaterLastRow + 5,
                      waterLevel + 100.0f, 0xFFFFFFFFu, (ax - 250.0f) / 2000.0f + du, (az - 250.0f) / 2000.0f + dv,
                      (bx + 250.0f) / 2000.0f + du, (bz + 250.0f) / 2000.0f + dv);
        d.SetTexture(0, 0);
    }

    // 5. Nothing below the water shows in its mirror; the mirrored view sees other objects.
    if (reflection) {
        const float plane[4] = {0.0f, 1.0f, 0.0f, 5.0f - waterLevel};
        d.SetClipPlane(0, plane);
        d.SetRenderState(D3DRENDERSTATE_CLIPPLANEENABLE, 1);
        if (levelObjects) levelObjects->CollectVisible(editing && editorTool != 32 && editorTool != 128);
        if (dynamicObjects) dynamicObjects->CollectVisible();
        terrainRoot.UpdateVisibility();
    }

    // 6.
    BuildDrawLists();
    const int overlayPass = passWord | kPassOverlay;
    const int lowCleared = passWord & ~kPassBits;

    if (openContainer && editing) {
        // 7. Inside an open container: its objects on the editor grid, no terrain.
        ApplyBlendString("1 0");
        ApplyRenderStateString("zw1 zf1 cm1");
        DrawObjectList(drawList, passWord | kPassOpaque, false, false);
        SetAlphaTest(d, true, 127, D3DCMP_GREATER);
        DrawObjectList(laterPassList, passWord | kPassAlphaTested, false, false);
        DrawSelectionAxes(EditorSelection());
        SetAlphaTest(d, true, 2, D3DCMP_GREATER);
        ApplyBlendString("sa 1-sa");
        ApplyRenderStateString("zw0 cm0");
        d.SetTexture(0, 0);
        d.SetWorldMatrix(nullptr);
        DrawEditorGrid(kEditorGridCells, kEditorGridCells, 0.0f, kContainerGridColour, 3);
        DrawObjectList(laterPassList, passWord | kPassBlended, true, false);
        ApplyRenderStateString("zf0");
        DrawObjectList(laterPassList, overlayPass, true, false);
        SetAlphaTest(d, false);
    } else {
        // 8.1 Opaque objects.
        ApplyBlendString("1 0");
        ApplyRenderStateString("zw1 zf1 cm1");
        DrawObjectList(drawList, passWord | kPassOpaque, false, reflection);
        // 8.2 The terrain's ground, and the fog of war over the rects it drew.
        ApplyRenderStateString("cm1");
        if (fogMapTexture2) {
            fogOverlayRects.clear();
            TerrainRect::drawnGround = &fogOverlayRects;
            terrainRoot.Render(passWord | kPassOpaque);
            TerrainRect::drawnGround = nullptr;
            DrawFogOverlay(fogOverlayRects);
        } else {
            terrainRoot.Render(passWord | kPassOpaque);
        }
        // 8.3 The terrain overlays of the editor tool that paints them and of the editor panel.
        if (editing) {
            if (const int overlay = EditorTerrainOverlay(*this)) {
                d.SetTexture(0, 0);
                d.SetWorldMatrix(nullptr);
                terrainRoot.RenderOverlay(overlay);
            }
        }
        // 8.4 Alpha-tested objects.
        SetAlphaTest(d, true, 127, D3DCMP_GREATER);
        DrawObjectList(laterPassList, passWord | kPassAlphaTested, false, reflection);
        // 8.5 The terrain's blended layers, then what draws over them.
        SetAlphaTest(d, true, 2, D3DCMP_GREATER);
        ApplyBlendString("sa 1-sa");
        ApplyRenderStateString("zw0 cm1");
        SetObjectLighting(nullptr);
        if (!reflection) {
            d.SetTextureStageState(0, D3DTSS_ADDRESS, D3DTADDRESS_CLAMP);
            terrainRoot.Render(passWord | kPassBlended);
            d.SetTextureStageState(0, D3DTSS_ADDRESS, D3DTADDRESS_WRAP);
            DrawObjectList(laterPassList, lowCleared | kPassAfterBlendedLayers, true, false);
        }
        // 8.6 Stencil shadow volumes, then the darkening where they marked the stencil.
        if (!reflection && stencilShadows) {
            SetAlphaTest(d, false);
            d.SetWorldMatrix(nullptr);
            d.SetTexture(0, 0);
            ApplyRenderStateString("zf1 zw0 cm1");
            ApplyBlendString("0 1");
            DrawShadowVolumes();
            Begin2D();
            ApplyBlendString("sa 1-sa");
            ApplyRenderStateString("zf0");
            DrawStencilShadowMask();
            End2D();
            ApplyRenderStateString("zw0 zf1");
            SetAlphaTest(d, true, 2, D3DCMP_GREATER);
        }
        // 8.7 The route of the spell the hero holds ready.
        if (spellRange != 0)
            if (Actor* actor = AsActor(hero); actor && actor->activeSpell)
                actor->activeSpell->DrawIndicator(routePoints, routeStart, routeEnd, 0, this);
        // 8.8 Simple shadows without stencil.
        if (!reflection && !stencilShadows) {
            SetObjectLighting(nullptr);
            ApplyBlendString("sa 1-sa");
            d.SetTexture(0, 0);
            d.SetWorldMatrix(nullptr);
            ApplyRenderStateString("cm1");
            DrawSimpleShadows();
        }
        // 8.9 The debug boxes the editor panel switches on.
        if (editing) DrawEditorDebugBoxes();
        // 8.10 The editor overlay in depth, unless Shift asks for it on top.
        if (!keyboard.IsDown(KeyShift)) DrawEditorOverlay(true);
        // 8.11 The editor grid stands in for the water.
        if (editing && gridColour != 0) {
            d.SetTexture(0, 0);
            d.SetWorldMatrix(nullptr);
            DrawEditorGrid(kEditorGridCells, kEditorGridCells, gridHeight, gridColour, gridFlags);
        } else if (IsWaterVisible() && !reflection) {
            const bool bumped = WaterBumpOffered(d);
            if (bumped) BeginBumpedWater(d, t);
            else d.SetTexture(0, 0);  // plain water has no texture, whatever the steps before bound
            terrainRoot.Render(passWord | kPassWater);
            if (bumped) EndBumpedWater(d);
        }
        // 8.12 The selection rectangle.
        ApplyRenderStateString("cm0");
        selectionBox.DrawDebug(static_cast<uint32_t>(passWord | kPassBlended));
        // 8.13 The two blended groups.
        DrawObjectList(laterPassList, lowCleared | kPassBlended, true, reflection);
        DrawObjectList(laterPassList, lowCleared | kPassSecondBlended, true, reflection);
        // 8.14 Environment-mapped surfaces.
        SetAlphaTest(d, false);
        ApplyRenderStateString("cm1");
        DrawEnvironmentMapped(drawList);
        ApplyRenderStateString("cm0");
        // 8.15 Rain.
        if (weather.IsActive() && !reflection) {
            SetObjectLighting(nullptr);
            weather.Render();
        }
        // 8.16 Overlay objects, in front of everything.
        ApplyRenderStateString("zf0");
        DrawObjectList(laterPassList, overlayPass, true, reflection);
    }

    // 9.
    SetObjectLighting(nullptr);
    if (reflection) d.SetRenderState(D3DRENDERSTATE_CLIPPLANEENABLE, 0);
    if (keyboard.IsDown(KeyShift)) DrawEditorOverlay(false);
    // 10. What the rest of the frame expects.
    ApplyBlendString("sa 1-sa");
    ApplyRenderStateString("zw0 zf0 cm1");
    SetFogOff(d);
}

void Location::DrawStencilShadowMask() {
    RenderDevice* device = renderDevice;
    if (!device) return;
    RenderDevice& d = *device;
    d.SetRenderState(D3DRENDERSTATE_STENCILENABLE, 1);
    d.SetRenderState(D3DRENDERSTATE_STENCILREF, 1);
    d.SetRenderState(D3DRENDERSTATE_STENCILFUNC, D3DCMP_LESSEQUAL);
    d.SetRenderState(D3DRENDERSTATE_STENCILPASS, D3DSTENCILOP_KEEP);
    d.SetTexture(0, 0);
    // One quad over the whole screen, a little beyond its edges.
    DrawQuad(Vec3{-1.0f, -1.0f, 0.0f}, static_cast<float>(d.width) + 2.0f, static_cast<float>(d.height) + 2.0f, kShadowColour);
    d.SetRenderState(D3DRENDERSTATE_STENCILFUNC, D3DCMP_ALWAYS);
    d.SetRenderState(D3DRENDERSTATE_STENCILFAIL, D3DSTENCILOP_KEEP);
    d.SetRenderState(D3DRENDERSTATE_STENCILZFAIL, D3DSTENCILOP_KEEP);
    d.SetRenderState(D3DRENDERSTATE_STENCILENABLE, 0);
}

void Location::DrawOverlay() {
    RenderDevice* device = renderDevice;
    if (!device || !background.viewVisible) return;
    ApplyBlendString("sa 1-sa");
    ApplyRenderStateString("zw0 cm0");
    if (dynamicObjects) dynamicObjects->DrawOverlays();

    if (!editMode) {
        if (!background.widthLeft || !gameSession.IsPaused()) return;
        const char* text = localStrings.Get("msg.pause", true);
        if (!text) return;
        const float textScale = guiManager.holderWindow.scaleY > 0.0f ? guiManager.holderWindow.scaleY : 1.0f;
        const int viewWidth = device->width - background.horizontalMargins;
        const int viewHeight = device->height - background.verticalMargins;
        const int x = background.leftMargin + viewWidth / 2;
        const int y = background.topMargin + viewHeight / 2 - static_cast<int>(30.0f * textScale);
        // The text pulses between 0.4 and 1.0 of full alpha.
        const float pulse = 0.7f + 0.3f * std::sin(7.0f * static_cast<float>(gameTime));
        const uint32_t alpha = static_cast<uint32_t>(std::lround(pulse * 255.0f));
        ScreenText pause;
        pause.scale = 0.65f;
        pause.AddText(text, (alpha << 24) | 0xFFDDAAu);
        pause.Draw(x, y, ScreenText::kAlignCentre, ScreenText::kAlignCentre, 0, 0);
        return;
    }

    DrawEditorHealthBar();
    // The editor's texts.
    if (behaviours && (editorTool == kTimelineTool || editorTool == 0)) {
        behaviours->DrawTimelines();
        // Every event's point ids while no element is chosen; the chosen one's come with the state.
        if (editorTool == kTimelineTool && !behaviours->selected) {
            behaviours->RefreshAllPoints();
            behaviours->DrawAllPointIds();
        }
        behaviours->DrawCutsceneState();
    }
    DrawEditorPanel();
    Font* font = guiFont;
    if (!font) return;
    int32_t vertices = 0, faces = 0;
    CountDrawnPrimitives(vertices, faces);
    const float line = 16.0f;
    float y = static_cast<float>(device->height) - 2.0f * line;
    DrawTextF(font, 10.0f, y, 0.0f, 0.5f, 0.5f, 0.0f, 0xFFFFFFFFu, "f: %d", faces);
    y -= line;
    DrawTextF(font, 10.0f, y, 0.0f, 0.5f, 0.5f, 0.0f, 0xFFFFFFFFu, "v: %d", vertices);
    DrawEditorToolTexts(font, y - line, line);
    DrawHoveredObjectLines(font);
}

void Location::DrawEditorHealthBar() {
    auto* heroObject = dynamic_cast<DestructibleObject*>(hero);
    if (!heroObject || !renderDevice) return;
    const int32_t screenWidth = renderDevice->width, screenHeight = renderDevice->height;
    // 70 x 14 on a 1024 x 768 screen, in the top right corner.
    const int32_t width = std::max(screenWidth * kEditorHealthBarWidth / 1024, 3);
    const int32_t height = std::max(screenHeight * kEditorHealthBarHeight / 768, 3);
    // Columns left .. right and rows bottom .. top - 1 (the 2D pass counts y upwards), with the margin
    // clear beyond them.
    const int32_t right = screenWidth - kEditorHealthBarMargin - 1, left = right - width + 1;
    const int32_t top = screenHeight - kEditorHealthBarMargin, bottom = top - height;
    const float full = heroObject->maxHitPoints;
    const float part = full > 0.0f ? std::clamp(heroObject->hitPoints / full, 0.0f, 1.0f) : 0.0f;
    const uint32_t colour = EditorHealthColour(part);
    renderDevice->SetTexture(0, 0);
    renderDevice->SetWorldMatrix(identityMatrix);
    DrawScreenRect({left, bottom, right, top}, kEditorHealthBarBack, nullptr, 0.0f);
    const int32_t filled = static_cast<int32_t>(std::lround(part * static_cast<float>(width)));
    if (filled > 0) DrawScreenRect({left, bottom, left + filled - 1, top}, colour, nullptr, 0.0f);
    DrawRectOutline({left, bottom, right + 1, top}, colour, false);
}

uint32_t Location::EditorHealthColour(float part) {
    if (part > 0.45f) return kEditorHealthGreen;
    if (part > 0.22f) return kEditorHealthYellow;
    return kEditorHealthRed;
}

void Location::DrawEditorToolTexts(Font* font, float y, float line) {
    const auto text = [&](uint32_t colour, const std::string& content) {
        DrawTextLine(font, 10.0f, y, 0.0f, 0.5f, 0.5f, 0.0f, colour, content.c_str());
        y -= line;
    };
    if (editorTool == kMarksTool) {
        const float area = navigationMap ? navigationMap->WalkableSurface(0.0f) : 0.0f;
        const int32_t enemies = CountEditorEnemies();
        text(kEditorTextColour, CheckedFormat(64, "Area: %.0f", area));
        if (enemies > 0) text(kEditorTextColour, CheckedFormat(64, "Area / Enemy: %.1f", area / static_cast<float>(enemies)));
    }
    if (cursorPatch) {
        if (editorTool == kPaintTool && keyboard.IsDown(kPaintToolKey)) {
            const TileTexture* base = cursorPatch->layers[0];
            text(kEditorTextColour, CheckedFormat(64, "[x=%d, z=%d],    ", static_cast<int>(cursorPatch->column), static_cast<int>(cursorPatch->row)) +
                                        (base ? base->name : std::string()));
        }
        if (editorTool == kZoneTool && keyboard.IsDown(kZoneToolKey)) {
            const int zone = cursorPatch->QuarterZone(cursorCorner);
            const char* presetName = zone > 0 && zone <= EnviroPresetTable::kPresets ? enviroPresets.presets[zone - 1].Name() : nullptr;
            text(kEditorTextColour, CheckedFormat(128, "<%d> [%s]", zone, presetName ? presetName : ""));
        }
        if ((editorTool == kRaiseTool || editorTool == kFlattenTool) && cursorVertex) {
            const Vec3& p = cursorVertex->position;
            text(kEditorTextColour, CheckedFormat(128, "[x=%d, z=%d], (%.0f, %.0f, %.0f)", static_cast<int>(cursorVertex->column),
                                                  static_cast<int>(cursorVertex->row), p.x, p.y, p.z));
        }
    }
    if (!keyboard.IsDown(kObjectListKey) || !dynamicObjects) return;
    // Name order within each group: the listing does not depend on where the objects lie in memory.
    std::map<std::string, int32_t> enemies, others;
    int32_t enemyTotal = 0;
    for (DynamicObject* object : dynamicObjects->objects) {
        if (!object) continue;
        const char* objectName = object->GetName();
        if (!objectName) objectName = object->RawName();
        const std::string key = objectName ? objectName : "";
        if (IsEditorEnemy(*object)) {
            ++enemies[key];
            ++enemyTotal;
        } else {
            ++others[key];
        }
    }
    for (const auto& [objectName, count] : enemies)
        text(kEditorEnemyColour, CheckedFormat(160, "%d (%.0f%%): %s", count,
                                               100.0f * static_cast<float>(count) / static_cast<float>(enemyTotal),
                                               objectName.c_str()));
    for (const auto& [objectName, count] : others)
        text(kEditorTextColour, CheckedFormat(160, "%d %s", count, objectName.c_str()));
}

bool Location::IsEditorEnemy(const DynamicObject& object) const { return (object.kindMask & kKindActorBit) != 0; }

int32_t Location::CountEditorEnemies() const {
    int32_t count = 0;
    if (dynamicObjects)
        for (DynamicObject* object : dynamicObjects->objects)
            if (object && IsEditorEnemy(*object)) ++count;
    return count;
}
