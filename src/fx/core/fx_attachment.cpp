/*
 * Reads effect attachments from definition lists, keeps their bones as pointers into a model or as
 * names, and saves and restores them. ParseList runs Parse on each nested list, Parse gathers the
 * words for Set, and Set takes the library entry and passes the bones to SetBones, where ReadSave
 * ends too. A definition with an entry holds one use of it: Get or AddUse takes it, ReleaseEntry
 * returns it. Bone pointers belong to the model, so KeepBoneNames has to run before that model
 * goes.
 */
#include "fx/core/fx_attachment.h"

#include <cstring>

#include "foundation/formats/chunk.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/formats/chunk_writer.h"
#include "foundation/formats/parcon.h"
#include "fx/core/effect_library.h"
#include "fx/core/fx_rotation.h"
#include "models/skeletal/skeletal_model_instance.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys and flag words of an effect attached to an object.
constexpr auto kFxAttachmentKeys = MakeKeyTable(
    "effect attachment",
    "*.model *.actor *.hero *.helper *.demon *.item *.weapon *.magicitem *.missile *.groundmissile *.dynamic "
    "*.todestroy levels/*",
    "REMOVE_ON_DIE",
    "DONT_SAVE",
    "name",
    "state");
const KeyTableRegistration kFxAttachmentKeysRegistered(kFxAttachmentKeys);

}  // namespace

namespace {

// One flags byte and nine four-byte floats make 37 bytes.
constexpr uint32_t kRotationBytes = 1 + 9 * 4;

// The pointer leads into the stored string and is good only while that optional stays unchanged.
const char* NameOrNull(const std::optional<std::string>& name) { return name ? name->c_str() : nullptr; }

}  // namespace

// Each known word gives one bit, so callers can OR several together; an unknown word adds nothing
// and is not reported.
uint8_t FxStateFromName(const char* word) {
    if (IsKey(word, kFxAttachmentKeys("REMOVE_ON_DIE"))) return kFxRemoveOnDie;
    if (IsKey(word, kFxAttachmentKeys("DONT_SAVE"))) return kFxDontSave;
    return 0;
}

FxAttachment::FxAttachment() = default;

FxAttachment::~FxAttachment() { ReleaseEntry(); }

// Clearing the pointer lets Set and the destructor both call this without giving the same use back
// twice.
void FxAttachment::ReleaseEntry() {
    effectLibrary.Release(libraryEntry);
    libraryEntry = nullptr;
}

void FxAttachment::ParseList(ParconCursor& list, FxAttachmentList& out, SkeletalModelInstance* model,
                             uint8_t extraState) {
    while (list.Next()) {
        ParconList* item = list.CurrentList();
        if (!item) continue;
        auto definition = std::make_unique<FxAttachment>();
        ParconCursor cursor(item);
        // A failed definition is destroyed here, and its destructor gives back an entry Set had
        // already taken, as when only a bone was missing.
        if (!definition->Parse(cursor, model)) continue;
        definition->stateFlags |= extraState;
        out.push_back(std::move(definition));
    }
}

bool FxAttachment::Parse(ParconCursor& definition, SkeletalModelInstance* model) {
    // Lists count as options for as long as they follow one another, so a bone list placed before
    // the effect file would be taken for an option. Options with other names are skipped. A state
    // list with both REMOVE_ON_DIE and DONT_SAVE gives 1 | 2 = 3.
    while (definition.IsNextList()) {
        definition.Next();
        ParconList* option = definition.CurrentList();
        ParconCursor values(option);
        if (IsKey(option->Name(), kFxAttachmentKeys("name"))) {
            name = values.NextString(true, "");
        } else if (IsKey(option->Name(), kFxAttachmentKeys("state"))) {
            while (values.Next()) stateFlags |= FxStateFromName(values.CurrentText());
        }
    }
    if (!definition.IsNextString()) return false;
    const char* file = definition.NextString(true, "");

    const char* firstBone = nullptr;
    const char* secondBone = nullptr;
    int32_t newCount = 0;
    // The list form leaves newCount at 0 and secondBone null, so it attaches to one bone at most.
    if (definition.IsNextList()) {
        definition.Next();
        ParconCursor bone(definition.CurrentList());
        if (bone.IsNextString()) firstBone = bone.NextString(false, nullptr);
        ParseFxRotation(bone, &rotationFlags, &rotation);
    } else if (definition.IsNextString()) {
        definition.Next();
        // A lone 40 becomes the count with no bone. A word that passes as an integer can therefore
        // not serve as a bone name here.
        if (definition.IsInteger()) {
            newCount = definition.AsInt(0);
        } else {
            firstBone = definition.CurrentText();
            // After hand_r, a 2 sets newCount to 2, which makes SetBones look for the bone two
            // places on; any other word names the second bone and newCount stays 0.
            if (definition.IsNextString()) {
                definition.Next();
                if (definition.IsInteger())
                    newCount = definition.AsInt(0);
                else
                    secondBone = definition.CurrentText();
            }
        }
    }
    return Set(file, model, firstBone, secondBone, newCount);
}

bool FxAttachment::Set(const char* effectFile, SkeletalModelInstance* model, const char* firstBone,
                       const char* secondBone, int32_t newCount) {
    // The old entry, bones and count go first, so a failed load leaves none of them behind to be
    // mixed with the new file.
    ReleaseEntry();
    bone1 = bone2 = nullptr;
    count = 0;
    libraryEntry = effectLibrary.Get(effectFile);
    if (!libraryEntry) return false;
    // Stored before SetBones, which reads it to find the second bone. If a bone is missing the
    // entry stays held until the next Set or the destructor.
    count = newCount;
    return SetBones(model, firstBone, secondBone);
}

bool FxAttachment::SetBones(SkeletalModelInstance* model, const char* firstName, const char* secondName) {
    // An attachment without a bone is valid, so this is a success; a second name given without a
    // first is dropped.
    if (!firstName) return true;
    if (!model) {
        // The names are copied, so the definition does not depend on the caller's text. An absent
        // second name stays absent, which ResolveBones relies on to choose its case.
        boneNames = BoneNames{firstName, secondName ? std::optional<std::string>(secondName) : std::nullopt};
        return true;
    }
    // Two names take precedence over the count, which plays no part here. If one bone is missing
    // the other stays set although the result is false.
    if (secondName) {
        bone1 = model->FindBone(firstName);
        bone2 = model->FindBone(secondName);
        return bone1 && bone2;
    }
    CalBone* following = nullptr;
    // With a count of 2, following is the bone two places after the first. Only the first bone
    // decides success; a missing follower just leaves bone2 null.
    bone1 = model->FindBone(firstName, &following, count);
    if (count > 0) bone2 = following;
    return bone1 != nullptr;
}

bool FxAttachment::ResolveBones(SkeletalModelInstance* model, CalBone** first, CalBone** second,
                                CalBone* defaultFirst, CalBone* defaultSecond) const {
    // Bones already resolved are handed over as they are, null included; the model and the
    // defaults are not consulted.
    if (!boneNames) {
        *first = bone1;
        *second = bone2;
        return true;
    }
    if (!model) return false;
    // Each name falls back to its own default, so a missing bone does not make the call fail.
    if (boneNames->first && boneNames->second) {
        CalBone* found = model->FindBone(boneNames->first->c_str());
        *first = found ? found : defaultFirst;
        found = model->FindBone(boneNames->second->c_str());
        *second = found ? found : defaultSecond;
        return true;
    }
    if (count < 1) {
        CalBone* found = model->FindBone(NameOrNull(boneNames->first));
        *first = found ? found : defaultFirst;
        return true;
    }
    // If the first bone is missing both outputs become null, whatever the defaults, and the result
    // is still true; the caller has to test the pointers.
    CalBone* following = nullptr;
    *first = model->FindBone(NameOrNull(boneNames->first), &following, count);
    *second = *first ? following : nullptr;
    return true;
}

void FxAttachment::KeepBoneNames() {
    // Without resolved bones, names kept earlier stay as they are.
    if (!bone1 && !bone2) return;
    BoneNames names;
    if (bone1) names.first = BoneName(bone1);
    if (bone2) names.second = BoneName(bone2);
    // ResolveBones looks at the names first, so from now on they decide. A second bone once found
    // by count is now kept under its own name, and the count no longer matters for finding it.
    boneNames = std::move(names);
    bone1 = bone2 = nullptr;
}

std::unique_ptr<FxAttachment> FxAttachment::Clone(SkeletalModelInstance* model) const {
    auto copy = std::make_unique<FxAttachment>();
    copy->libraryEntry = libraryEntry;
    // The copy shares the entry and will release it in its own destructor, so it needs a use of
    // its own.
    if (libraryEntry) libraryEntry->AddUse();
    // Has to be copied before SetBones below, which needs it when only one name was kept.
    copy->count = count;
    copy->stateFlags = stateFlags;
    copy->name = name;
    copy->rotationFlags = rotationFlags;
    copy->rotation = rotation;
    if (boneNames) {
        // The result is ignored: a bone the model lacks leaves a null pointer, and the clone is
        // returned all the same.
        copy->SetBones(model, NameOrNull(boneNames->first), NameOrNull(boneNames->second));
    } else if (model) {
        // The source's pointers belong to its own model, so the bones are looked up again by name.
        // With neither kept names nor a model, the copy gets no bones.
        if (bone1) copy->bone1 = model->FindBone(BoneName(bone1).c_str());
        if (bone2) copy->bone2 = model->FindBone(BoneName(bone2).c_str());
    }
    return copy;
}

// Appends in the source's order; what the output list already holds stays.
void FxAttachment::CopyList(FxAttachmentList& out, const FxAttachmentList& source, SkeletalModelInstance* model) {
    for (const auto& definition : source) out.push_back(definition->Clone(model));
}

void FxAttachment::WriteSave(ChunkWriter& writer) const {
    if (!libraryEntry) return;
    // Has to come first: ReadSave takes the file from the first child and starts its loop after
    // it.
    writer.AddString("file", libraryEntry->name.c_str());
    const char* first = bone1 ? BoneName(bone1).c_str() : boneNames ? NameOrNull(boneNames->first) : nullptr;
    const char* second = bone2 ? BoneName(bone2).c_str() : boneNames ? NameOrNull(boneNames->second) : nullptr;
    if (first) writer.AddString("bon1", first);
    if (second) writer.AddString("bon2", second);
    // Zero and empty values are left out because a fresh definition already has them when it is
    // read back.
    if (count != 0) writer.AddInt("par", count);
    if (stateFlags != 0) writer.AddChar("stat", stateFlags);
    if (rotationFlags != 0) WriteFxRotation(writer, rotationFlags, rotation);
    if (!name.empty()) writer.AddString("name", name.c_str());
}

std::unique_ptr<FxAttachment> FxAttachment::ReadSave(Chunk* list, SkeletalModelInstance* model) {
    const char* file = SavedEffectFile(list);
    if (!file) return nullptr;
    auto definition = std::make_unique<FxAttachment>();
    definition->libraryEntry = effectLibrary.Get(file);
    if (!definition->libraryEntry) return nullptr;
    // Bone names wait here until the loop ends, because SetBones needs the count and "par" is
    // written after them.
    std::string first, second;
    bool hasFirst = false, hasSecond = false;
    ChunkReader reader(list);
    for (reader.Next(); !reader.AtEnd(); reader.Next()) {
        if (reader.tag == MakeTag("bon1")) {
            if (const char* text = reader.GetString(nullptr, false)) first = text, hasFirst = true;
        } else if (reader.tag == MakeTag("bon2")) {
            if (const char* text = reader.GetString(nullptr, false)) second = text, hasSecond = true;
        } else if (reader.tag == MakeTag("par")) {
            definition->count = reader.GetInt(0, false);
        } else if (reader.tag == MakeTag("stat")) {
            definition->stateFlags = static_cast<uint8_t>(reader.GetInt(0, false));
        } else if (reader.tag == MakeTag("rot")) {
            ReadFxRotation(reader.Current(), &definition->rotationFlags, &definition->rotation);
        } else if (reader.tag == MakeTag("name")) {
            definition->name = reader.GetString("", false);
        }
    }
    // Unlike Parse, a bone missing on the model does not reject the definition; its pointer stays
    // null.
    definition->SetBones(model, hasFirst ? first.c_str() : nullptr, hasSecond ? second.c_str() : nullptr);
    return definition;
}

void FxAttachment::WriteList(ChunkWriter& writer, const FxAttachmentList& list, const char* tag) {
    if (list.empty()) return;
    writer.BeginList(tag, static_cast<uint32_t>(list.size()));
    for (const auto& definition : list) {
        // A definition without an entry still gets a list, an empty one, so the number of lists
        // matches the size announced above; ReadList drops it.
        writer.BeginList("fxT", 0);
        definition->WriteSave(writer);
        writer.EndList();
    }
    writer.EndList();
}

void FxAttachment::ReadList(Chunk* list, FxAttachmentList& out, SkeletalModelInstance* model) {
    for (ChunkReader reader(list); !reader.AtEnd(); reader.Next()) {
        Chunk* child = reader.Current();
        // Only the chunk type is tested, not the tag, so each nested list is tried as a
        // definition.
        if (child->type != 'L') continue;
        if (auto definition = ReadSave(child, model)) out.push_back(std::move(definition));
    }
}

int FxAttachment::CompareByName(const FxAttachment* a, const FxAttachment* b) { return a->name.compare(b->name); }

// Orders bytes as CompareByName does, so a list sorted with that one can be searched by name with
// this one.
int FxAttachment::CompareNameKey(const char* name, const FxAttachment* definition) {
    return std::strcmp(name, definition->name.c_str());
}

void WriteFxRotation(ChunkWriter& writer, uint8_t flags, const Mat3& rotation) {
    uint8_t bytes[kRotationBytes];
    bytes[0] = flags;
    uint32_t size = 1;
    // Without this bit the chunk is the flags byte alone.
    if (flags & kFxApplyRotation) {
        for (float value : rotation.m) {
            uint32_t bits;
            std::memcpy(&bits, &value, 4);
            // Low byte first on every machine: 1.0f has the bits 3F800000 and is written as 00 00
            // 80 3F.
            for (int b = 0; b < 4; ++b) bytes[size++] = static_cast<uint8_t>(bits >> (8 * b));
        }
    }
    writer.AddRaw(static_cast<int>(size), "rot", bytes);
}

void ReadFxRotation(Chunk* chunk, uint8_t* flags, Mat3* rotation) {
    int elementSize = 0;
    uint32_t valueCount = 0;
    const auto* bytes = static_cast<const uint8_t*>(chunk->Data(&elementSize, &valueCount));
    const uint32_t size = static_cast<uint32_t>(elementSize) * valueCount;
    // An empty chunk leaves both outputs as the caller had them.
    if (!bytes || size == 0) return;
    *flags = bytes[0];
    // A chunk of the wrong size can still set the apply bit; the matrix then stays the caller's,
    // which is the identity in a fresh definition.
    if (!(*flags & kFxApplyRotation) || size != kRotationBytes) return;
    for (int i = 0; i < 9; ++i) {
        uint32_t bits = 0;
        for (int b = 0; b < 4; ++b) bits |= static_cast<uint32_t>(bytes[1 + i * 4 + b]) << (8 * b);
        std::memcpy(&rotation->m[i], &bits, 4);
    }
}

SharedNameList* SharedNameList::Create(std::vector<std::string> names) { return new SharedNameList(std::move(names)); }

SharedNameList* SharedNameList::AddRef(SharedNameList* list) {
    if (list) ++list->uses;
    return list;
}

// The list deletes itself, so it has to come from Create. The count is a plain integer, so uses
// must not change on two threads at once.
void SharedNameList::Release(SharedNameList* list) {
    if (list && --list->uses <= 0) delete list;
}
