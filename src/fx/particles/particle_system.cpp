// Loading, copying and starting particle chains; stepping and drawing are in
// particle_simulation.cpp.

#include "fx/particles/particle_system.h"

#include <string>

#include "foundation/files/pak_stream.h"
#include "foundation/formats/tokenizer.h"
#include "fx/particles/particle_manager.h"
#include "foundation/formats/key_table.h"

namespace {

// The word that starts each generator of a particle definition.
constexpr auto kParticleSystemWords = MakeKeyTable("particle definition block", "*.par",
    "generator");
const KeyTableRegistration kParticleSystemWordsRegistered(kParticleSystemWords);

}  // namespace

namespace {

constexpr int kLineBuffer = 1024;  // lines up to 1023 characters; the rest of a longer one is skipped

// The emitter with its own fields as a clone takes them: no ring, no particles, no manager entry.
std::unique_ptr<ParticleSystem> CopyEmitter(const ParticleSystem& from) {
    auto copy = std::make_unique<ParticleSystem>();
    copy->emittedTime = from.emittedTime;
    copy->age = from.age;
    copy->emitSwitch = from.emitSwitch;
    copy->gravity = from.gravity;
    copy->floorHeight = from.floorHeight;
    copy->impartFactor = from.impartFactor;
    copy->floorFriction = from.floorFriction;
    copy->bounce = from.bounce;
    copy->speedScale = from.speedScale;
    copy->opacity = from.opacity;
    copy->enabled = from.enabled;
    copy->definition = from.definition;
    return copy;
}

}  // namespace

ParticleSystem::~ParticleSystem() { Destroy(); }

void ParticleSystem::Destroy() {
    // One emitter at a time: a long chain must not recurse through its destructors.
    std::unique_ptr<ParticleSystem> rest = std::move(next);
    while (rest) {
        std::unique_ptr<ParticleSystem> after = std::move(rest->next);
        rest.reset();
        rest = std::move(after);
    }
    definition.reset();
    std::vector<ParticleRecord>().swap(ring);
    liveCount = 0;
    ringIndex = 0;
    emitSwitch = -1;
    gravity = 0.0f;
    floorHeight = kNoFloor;
    impartFactor = 0.0f;
    floorFriction = 1.0f;
    bounce = 0.0f;
    opacity = 1.0f;
    enabled = 1;
}

bool ParticleSystem::Load(const char* path) {
    Destroy();
    auto filling = std::make_shared<ParticleDefinition>();
    definition = filling;
    PakStream stream;  // refuses paths that would leave the data folders
    if (!path || stream.Open(path, 'r') != 0 || stream.status != Stream::kUsable) return false;

    // Key lines before the first "generator", or in a file without one, belong to this emitter as
    // if the file began with "generator". A later "generator" ends the current emitter; the next one
    // starts only when another line follows, so a closing "generator" adds no empty emitter.
    ParticleSystem* emitter = nullptr;
    bool nextPending = false;
    auto startNext = [&] {
        filling = std::make_shared<ParticleDefinition>();
        emitter->next = std::make_unique<ParticleSystem>();
        emitter->next->previous_ = emitter;
        emitter->next->definition = filling;
        emitter = emitter->next.get();
        nextPending = false;
    };
    char buffer[kLineBuffer];
    std::vector<std::string> tokens;
    std::string token;
    int line = 0;
    while (stream.ReadLine(buffer, kLineBuffer)) {
        ++line;
        tokens.clear();
        for (const char* p = buffer; (p = TokenizeConfig(token, p));) tokens.push_back(token);
        if (tokens.empty() || tokens[0][0] == '#') continue;
        if (tokens[0] == kParticleSystemWords("generator")) {
            if (!emitter) {
                emitter = this;
                continue;
            }
            if (nextPending) startNext();
            filling->Complete();
            nextPending = true;
            continue;
        }
        if (!emitter)
            emitter = this;
        else if (nextPending)
            startNext();
        filling->ReadLine(tokens, path, line);
    }
    if (!nextPending) filling->Complete();
    stream.Close();
    return true;
}

std::unique_ptr<ParticleSystem> ParticleSystem::Clone() const {
    std::unique_ptr<ParticleSystem> head = CopyEmitter(*this);
    ParticleSystem* tail = head.get();
    for (const ParticleSystem* from = next.get(); from; from = from->next.get()) {
        tail->next = CopyEmitter(*from);
        tail->next->previous_ = tail;
        tail = tail->next.get();
    }
    if (managerEntry) {
        head->managerEntry = managerEntry;
        ++managerEntry->uses;
    }
    return head;
}

bool ParticleSystem::AllocateParticles() {
    if (!ring.empty()) return true;
    if (!definition || definition->capacity <= 0) return false;
    ring.assign(static_cast<size_t>(definition->capacity), ParticleRecord{});
    liveCount = 0;
    ringIndex = 0;
    return true;
}

int ParticleSystem::Start(int emit) {
    for (ParticleSystem* e = this; e; e = e->next.get()) {
        if (!e->AllocateParticles()) return 0;
        for (ParticleRecord& particle : e->ring) particle.alive = 0;
        e->liveCount = 0;
        e->ringIndex = 0;
        e->emittedTime = 0.0;
        e->age = 0.0;
        e->emitSwitch = emit;
    }
    return 1;
}

void ParticleSystem::Enable(bool on) {
    for (ParticleSystem* e = this; e; e = e->next.get()) {
        e->AllocateParticles();
        e->enabled = on ? 1 : 0;
        if (on) {
            e->emittedTime = 0.0;
            e->age = 0.0;
        }
    }
}

void ParticleSystem::SetGravity(float value) {
    for (ParticleSystem* e = this; e; e = e->next.get()) e->gravity = value;
}

void ParticleSystem::SetFloor(float height, float impart, float friction) {
    for (ParticleSystem* e = this; e; e = e->next.get()) {
        e->floorHeight = height;
        e->impartFactor = impart;
        e->floorFriction = friction;
    }
}

void ParticleSystem::SetBounce(float value) {
    for (ParticleSystem* e = this; e; e = e->next.get()) e->bounce = value;
}

void ParticleSystem::Translate(const Vec3& offset) {
    for (ParticleSystem* e = this; e; e = e->next.get())
        for (ParticleRecord& particle : e->ring)
            if (particle.alive) particle.position.AddInPlace(offset);
}
