#pragma once
// DEV_FX: the editor's effect emitter. It shows the fx marker model and owns a list of visual
// effects (fires, smoke, glows, damage and healing fields) that it keeps at its position and
// orientation, updates, draws in their render groups and saves with its entry; a level file may
// override each effect file's keys inside the entry.

#include <memory>
#include <vector>

#include "models/objects/model_object.h"

class Effect;

class DevFx : public ModelObject {
public:
    DevFx();
    // Deletes the effects before the model part goes.
    ~DevFx() override;

    // A new effect of the file's kind, owned by this object, loaded from the file (whose name is
    // kept even when it cannot be read, so the entry is written back unchanged) and started when
    // asked; null, with nothing added, when the extension names no effect kind.
    Effect* AddEffect(const char* fileName, bool start);
    // contentFlags = 1 | every effect's render groups; an implicit time mask follows the effects.
    void RefreshFlags();
    void PlaceEffects();
    // The world rotation with the world scale taken out of each row.
    void OrientEffects();

    void OnPositionChanged(int) override;
    void OnScaleChanged(int) override;
    void OnAnglesChanged(int) override;
    // The marker model, then every effect whose render groups meet passBits.
    void Render(int passBits, int colour, int arg2, int arg3) override;
    void Update() override;
    void Animate() override {}
    GameObject* Clone() override;
    // Tells every effect whether its host is in view this pass.
    bool CheckVisible() override;
    void PrepareRender(const Vec3& cameraPosition) override;
    // Line 0 the id, then one line per effect file.
    const char* DebugText(int line, char* buffer, GameObject* context) override;
    const char* GetResourceName() override;
    const char* GetTypeName(char* buffer) override;
    void OnDayTimeChanged() override;
    uint8_t GetDefaultTimeMask() override;
    void AddGeometryCounts(int& vertices, int& faces) override;
    // The model part, then started clones of the other emitter's effects.
    void CopyFrom(const LevelObject& other) override;
    void WriteText(FILE* file, int) override;
    bool ReadKey(ParconCursor& key, Stream* colours) override;
    void BeginRead() override { LoadDefaultModel(); }
    void EndRead() override;
    void OnPlaced() override;
    // The fx marker, drawn at scale 50.
    bool LoadDefaultModel() override;

    std::vector<std::unique_ptr<Effect>> effects;
    uint8_t startEffects = 1;  // effects start when added by reading or copied
};
