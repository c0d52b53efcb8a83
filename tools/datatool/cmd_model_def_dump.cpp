// datatool model-def-dump PATH: a model definition file as the game reads it, as one line of JSON:
//   {"name":N,"totalWeight":W,"definitions":[DEF...]}
// with each DEF
//   {"index":i,"kind":k,"path":P,"weight":w,"scale":[min,max],"overrideFlags":F,"collisionMask":m,
//    "shadowTolerance":t,"colour":C,"realTimeLights":b,"shadow":b,"build":k,"obstructFlags":o,
//    "obstructValue":[A,B]|P|null,"rotToCam":b,"time":m,"camCollide":m,"collide":m,"groundType":g,
//    "area":a,"rig":RIG|null,"subMeshes":[{"index":i,"overrideFlags":F,"colour":C,"default":N|null,
//    "materials":[{"name":N,"overrideFlags":F,"colour":C,"txr":P|null,
//    "txrAnim":{"pattern":P,"first":f,"last":l,"times":[...]}|null,"moveUV":[u,v]|null}]}],
//    "subModels":[DEF...]}
// and RIG {"parentBone":B|null,"mirror":b,"ownBone":B|null,"animations":[{"name":N,"frames":n,
//    "frameTime":t,"duration":d,"updateBox":b,"events":n}]}.
// Flag words and colours as "0x%08X"; the ground type as the stored byte, the area as a signed
// number; ownBone and animations only for their rig kinds. Problems the reader reports go to
// standard error. Exit 2 naming the file when it cannot be opened or a required value is missing.

#include <cstdio>
#include <ostream>
#include <string>

#include "data_roots.h"
#include "datatool.h"
#include "foundation/logging/exception.h"
#include "foundation/math/fast_math.h"
#include "models/mesh/mesh_animation.h"
#include "models/definitions/model_definition_file.h"
#include "problem_capture.h"

namespace {

// Loads a model definition file and prints it as one line of JSON, with the reader's problem
// reports kept apart on the error stream. Each level of the definition has a function that returns
// its own complete JSON value, and Array joins those values for a list. The definition function
// calls itself through Array for sub-models, so nesting in the output follows nesting in the file.
// Optional parts become null, and which keys are filled for rigs and textures depends on the
// object's run-time type.
std::string QuotedOrNull(const std::string& text) { return text.empty() ? "null" : JsonQuoted(text); }
std::string Bool(bool value) { return value ? "true" : "false"; }

// Returns the number as a string, so that it can be used inside a + chain, which AppendJsonFloat
// with its output argument cannot.
std::string Float(double value) {
    std::string out;
    AppendJsonFloat(out, value);
    return out;
}

// Items must be a container of pointers or smart pointers, none of them null, because each element
// is dereferenced before json gets it. Json must return a std::string. An empty container gives
// "[]".
template <typename Items, typename Json>
std::string Array(const Items& items, Json&& json) {
    std::string out = "[";
    for (size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + json(*items[i]);
    return out + "]";
}

// Both casts are tried because the rig kinds add different fields: a skeletal rig fills ownBone, a
// mesh rig fills animations. The keys are written for every rig, so a skeletal rig has
// "animations":[] and a mesh rig has "ownBone":null. A new rig kind with fields of its own needs
// another cast here.
std::string RigJson(const ModelRig* rig) {
    if (!rig) return "null";
    const auto* skeletal = dynamic_cast<const SkeletalModelRig*>(rig);
    const auto* mesh = dynamic_cast<const MeshModelRig*>(rig);
    // ownBone is null in two cases: the rig is not skeletal, or it is but the name is empty.
    std::string out = "{\"parentBone\":" + QuotedOrNull(rig->parentBone) + ",\"mirror\":" + Bool(rig->mirror) +
                      ",\"ownBone\":" + (skeletal ? QuotedOrNull(skeletal->ownBone) : "null") + ",\"animations\":";
    if (!mesh) return out + "[]}";
    return out + Array(mesh->animations, [](const MeshAnimation& a) {
               return "{\"name\":" + JsonQuoted(a.name) + ",\"frames\":" + std::to_string(a.frames.size()) +
                      ",\"frameTime\":" + Float(a.frameTime) + ",\"duration\":" + Float(a.duration) +
                      ",\"updateBox\":" + Bool(a.updateBox) + ",\"events\":" + std::to_string(a.events.size()) + "}";
           }) + "}";
}

// The texture decides between two keys. A plain texture gives "txr" its path and leaves "txrAnim"
// null, a sequence does the reverse, and a material without a texture has null in both.
std::string MaterialJson(const ModelMaterial& m) {
    std::string out = "{\"name\":" + JsonQuoted(m.name) + ",\"overrideFlags\":" + JsonHex(m.overrideFlags) +
                      ",\"colour\":" + JsonHex(m.colour) + ",\"txr\":";
    // The cast gives null both for a missing texture and for a plain one, which is why the next
    // line tests m.texture as well.
    const auto* sequence = dynamic_cast<const MaterialTextureAnim*>(m.texture.get());
    out += m.texture && !sequence ? JsonQuoted(m.texture->path) : "null";
    out += ",\"txrAnim\":";
    if (sequence) {
        // A sequence's path is written as "pattern", so that it is not taken for the name of a
        // single texture.
        out += "{\"pattern\":" + JsonQuoted(sequence->path) + ",\"first\":" + std::to_string(sequence->first) +
               ",\"last\":" + std::to_string(sequence->last) + ",\"times\":";
        AppendJsonFloats(out, sequence->frameTimes.data(), sequence->frameTimes.size());
        out += "}";
    } else {
        out += "null";
    }
    out += ",\"moveUV\":";
    // Null means that no speed is set, which differs from a stored speed of [0,0].
    if (m.uvSpeed)
        AppendJsonFloats(out, m.uvSpeed->data(), 2);
    else
        out += "null";
    return out + "}";
}

// The default material is written by name only; the full materials are in the array after it.
std::string MaterialSetJson(const SubMeshMaterials& set) {
    return "{\"index\":" + std::to_string(set.subMeshIndex) + ",\"overrideFlags\":" + JsonHex(set.overrideFlags) +
           ",\"colour\":" + JsonHex(set.colour) +
           ",\"default\":" + (set.defaultMaterial ? JsonQuoted(set.defaultMaterial->name) : "null") +
           ",\"materials\":" + Array(set.materials, MaterialJson) + "}";
}

// The value has three forms, tried in this order: a model path as a string, an alpha pair as an
// array, else null. The path comes first, so a definition that gives one is written as a path even
// if its alpha flag is set.
std::string ObstructValueJson(const ModelDefinition& d) {
    if (const char* path = d.ObstructModelPath()) return JsonQuoted(path);
    if (!(d.obstructFlags & kObstructAlpha)) return "null";
    const uint32_t value = d.ObstructAlphaValue();
    // The two numbers are packed in one 32-bit word, the first in the low half and the second in
    // the high half: 0x00030010 gives [16,3].
    return "[" + std::to_string(value & 0xFFFF) + "," + std::to_string(value >> 16) + "]";
}

// Also writes the sub-models, by passing itself to Array, so a sub-model has the same keys as a
// top-level definition. The recursion ends at definitions whose subModels list is empty.
std::string ModelDefinitionJson(const ModelDefinition& d) {
    std::string out = "{\"index\":" + std::to_string(d.index) + ",\"kind\":" + std::to_string(d.modelKind) +
                      ",\"path\":" + JsonQuoted(d.modelPath) + ",\"weight\":" + Float(d.weight) + ",\"scale\":";
    AppendJsonFloats(out, {d.scaleMin, d.scaleMax});
    out += ",\"overrideFlags\":" + JsonHex(d.overrideFlags) + ",\"collisionMask\":" + std::to_string(d.collisionMask) +
           ",\"shadowTolerance\":" + Float(d.shadowTolerance) + ",\"colour\":" + JsonHex(d.colour) +
           ",\"realTimeLights\":" + Bool(d.realTimeLights) + ",\"shadow\":" + Bool(d.shadow) +
           ",\"build\":" + std::to_string(d.buildKind) + ",\"obstructFlags\":" + std::to_string(d.obstructFlags) +
           ",\"obstructValue\":" + ObstructValueJson(d) + ",\"rotToCam\":" + Bool(d.rotateToCamera) +
           ",\"time\":" + std::to_string(d.timeMask) + ",\"camCollide\":" + std::to_string(d.camCollideMode) +
           ",\"collide\":" + std::to_string(d.collideFlags) + ",\"groundType\":" + std::to_string(d.groundType) +
           ",\"area\":" + std::to_string(d.areaSubMesh) + ",\"rig\":" + RigJson(d.rig.get()) +
           ",\"subMeshes\":" + Array(d.materialSets, MaterialSetJson) + ",\"subModels\":" + Array(d.subModels, ModelDefinitionJson);
    return out + "}";
}

// Exits early on bad usage or a failed load; the JSON is written only after the whole file has
// loaded, so a failure leaves standard output empty.
int ModelDefDump(DatatoolContext& context) {
    if (context.args.size() != 1) {
        context.err << "usage: datatool [--root DIR] [--cd DIR] model-def-dump PATH\n";
        return kDatatoolUsageError;
    }
    ApplyDataRoots(context);
    InitMathTables();  // key frames are mesh models, whose loader scales normals with the table root
    const std::string& path = context.args[0];
    ModelDefinitionFile file;
    // Declared outside the try, so the text collected before an exception can still be read in the
    // handler.
    std::string problems;
    try {
        // Lives only inside the try block, so capturing has ended before either the handler or the
        // code after it prints the text.
        ProblemCapture capture(problems);
        if (!file.Load(path.c_str())) {
            context.err << "datatool model-def-dump: \"" << path << "\": cannot open the file\n";
            return kDatatoolUnreadable;
        }
    } catch (const Exception& e) {
        // The collected problems go first, as they were reported before the error that stopped the
        // load.
        context.err << problems << "datatool model-def-dump: " << e.text << "\n";
        return kDatatoolUnreadable;
    }
    // A file can load and still have problems; they are printed here and the exit code stays 0.
    context.err << problems;
    context.out << "{\"name\":" << JsonQuoted(file.name) << ",\"totalWeight\":" << Float(file.totalWeight)
                << ",\"definitions\":" << Array(file.definitions, ModelDefinitionJson) << "}\n";
    return 0;
}

}  // namespace

DATATOOL_COMMAND("model-def-dump", "PATH", ModelDefDump);
