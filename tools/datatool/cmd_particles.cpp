// datatool particles PATH: a particle definition file as the game loads it, one line of JSON:
//   {"emitters":[E,...]}
// in chain order, each E
//   {"blend":B,"period":P,"life":L,"capacity":C,"accel":A,
//    "keys":{"alpha":n,"color":n,"radius":n,"flow":n,"angle":n,"initvel":n}}
// B is the blend key (unsigned decimal), P and L are milliseconds, A the stored acceleration
// [x,y,z] (the file lists x, z, y) or null without "genaccel", and each n a track's key count.
// Exit 2 when the file cannot be opened.

#include <ostream>
#include <string>

#include "data_roots.h"
#include "datatool.h"
#include "fx/particles/particle_system.h"

namespace {

constexpr int kCannotOpen = 2;

std::string EmitterJson(const ParticleDefinition& d) {
    std::string out = "{\"blend\":" + std::to_string(d.blendKey) + ",\"period\":" + std::to_string(d.generatorPeriod) +
                      ",\"life\":" + std::to_string(d.particleLife) + ",\"capacity\":" + std::to_string(d.capacity) +
                      ",\"accel\":";
    if (d.hasAcceleration) {
        out += '[';
        AppendJsonFloat(out, d.acceleration.x);
        out += ',';
        AppendJsonFloat(out, d.acceleration.y);
        out += ',';
        AppendJsonFloat(out, d.acceleration.z);
        out += ']';
    } else {
        out += "null";
    }
    out += ",\"keys\":{\"alpha\":" + std::to_string(d.alpha.numNodes) + ",\"color\":" + std::to_string(d.colour.numNodes) +
           ",\"radius\":" + std::to_string(d.radius.numNodes) + ",\"flow\":" + std::to_string(d.flow.numNodes) +
           ",\"angle\":" + std::to_string(d.angle.numNodes) + ",\"initvel\":" + std::to_string(d.initvel.numNodes) + "}}";
    return out;
}

int ParticlesCommand(DatatoolContext& context) {
    if (context.args.size() != 1) {
        context.err << "usage: datatool [--root DIR] [--cd DIR] particles PATH\n";
        return kDatatoolUsageError;
    }
    ApplyDataRoots(context);
    const std::string& path = context.args[0];
    ParticleSystem system;
    if (!system.Load(path.c_str())) {
        context.err << "datatool particles: cannot open \"" << path << "\"\n";
        return kCannotOpen;
    }
    std::string json = "{\"emitters\":[";
    for (const ParticleSystem* e = &system; e; e = e->next.get()) {
        if (e != &system) json += ',';
        json += EmitterJson(*e->definition);
    }
    context.out << json << "]}\n";
    return 0;
}

}  // namespace

DATATOOL_COMMAND("particles", "PATH", ParticlesCommand);
