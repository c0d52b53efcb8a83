// The timed states magic and hits put on an actor (poison, stun, the status countdown, the mana
// shield) and what an actor says: a plain text or a voiced line shown above it.

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "app/shell/frame_loop.h"
#include "characters/actor/actor.h"
#include "characters/ai/ai_controller.h"
#include "events/dialogue/dialogue.h"
#include "events/dialogue/notes_manager.h"
#include "foundation/logging/missing_lookup.h"
#include "fx/core/effect_list.h"
#include "game/session/game_config.h"
#include "gui/manager/gui_manager.h"
#include "gui/text/screen_text.h"
#include "platform/render/render_device.h"
#include "items/item.h"

namespace {

constexpr float kVoiceRadius = 600.0f;
constexpr int32_t kVoiceFurtherValue = 5;
// A text without voice stays this long beyond its reading time.
constexpr float kSpeechExtraSeconds = 2.0f;
// Dark, see-through box behind the speech text.
constexpr uint32_t kSpeechBoxColour = 0x66000000u;
constexpr int32_t kSpeechMargin = 2;

}  // namespace

// --- Poison ---

void Actor::SetPoison(float damagePerSecond, float seconds, std::vector<FxAttachment*>* effects) {
    EndPoison();
    poison = std::make_unique<PoisonRecord>();
    poison->damagePerSecond = damagePerSecond;
    poison->timeLeft = seconds;
    if (effects && !effects->empty())
        DynamicObject::StartFxList(*effects, "POISON", 0, nullptr, nullptr, 0, 0, nullptr, nullptr);
}

void Actor::UpdatePoison() {
    if (!poison) return;
    const auto seconds = static_cast<float>(frameTime);
    const float damage = poison->damagePerSecond * seconds;
    poison->timeLeft -= seconds;
    // The frame in which the poison ends still counts whole.
    if (poison->timeLeft <= 0.0f) EndPoison();
    TakeDamage(DamageHit{.amount = damage});
}

void Actor::EndPoison() {
    if (!poison) return;
    poison.reset();
    StopFxByName("POISON");
}

void Actor::StartFxList(const std::vector<std::unique_ptr<FxAttachment>>& list, const char* name) {
    std::vector<FxAttachment*> definitions;
    definitions.reserve(list.size());
    for (const auto& definition : list) definitions.push_back(definition.get());
    DynamicObject::StartFxList(definitions, name, 0, nullptr, nullptr, 0, 0, nullptr, nullptr);
}

// --- Stun and the status countdown ---

void Actor::Stun(float seconds) {
    if (!aiController) return;
    PlayIdle(0.2f, true);
    std::vector<FxAttachment*> effects;
    for (const auto& effect : StunEffects()) effects.push_back(effect.get());
    if (!effects.empty())
        DynamicObject::StartFxList(effects, "STUN", 0, nullptr, nullptr, 0, static_cast<int32_t>(seconds),
                                   headBoneName.empty() ? nullptr : headBoneName.c_str(), nullptr);
    else
        ReportMissing("effect list", "stunFx", "a stun");
    aiController->offTime = seconds;
}

void Actor::StartStatusEffect(float seconds) {
    EndStatusEffect();
    statusActive = 1;
    statusTime = seconds;
}

void Actor::UpdateStatusTimer(float seconds) {
    if (!statusActive) return;
    statusTime -= seconds;
    if (statusTime <= 0.0f) EndStatusEffect();
}

void Actor::EndStatusEffect() {
    statusActive = 0;
    statusTime = 0.0f;
}

// --- Mana shield ---

void Actor::SetShieldHitCallback(ShieldHitFunction function, void* argument, ArgumentDeleter owned) {
    ClearShieldHitCallback();
    shieldHitCallback.function = function;
    if (!function) return;
    shieldHitCallback.argument = argument;
    shieldHitCallback.deleter = owned;
}

void Actor::ClearShieldHitCallback() {
    if (!shieldHitCallback.function) return;
    if (shieldHitCallback.deleter && shieldHitCallback.argument) shieldHitCallback.deleter(shieldHitCallback.argument);
    shieldHitCallback = ShieldHitCallback{};
}

bool Actor::AnswerShieldHit(Actor* attacker) {
    // The answer may end the shield before it returns (a blow thrown back empties the mana, and
    // EndManaShield frees the record), or delete this actor: the record is the call's until it
    // returns, and goes back to the shield only when the same shield still stands.
    ShieldHitCallback held = std::exchange(shieldHitCallback, ShieldHitCallback{});
    const int32_t shield = manaShieldSpellId;
    const WeakRef<Actor> self = this;
    held.function(this, attacker, held.argument);
    const bool stands = self && manaShieldRatio > 0.0f && manaShieldSpellId == shield && !shieldHitCallback.function;
    if (stands) shieldHitCallback = held;
    else if (held.deleter && held.argument) held.deleter(held.argument);
    return self;
}

bool Actor::EndManaShield() {
    if (manaShieldRatio == 0.0f) return false;
    manaShieldRatio = 0.0f;
    manaShieldSpellId = 0;
    StopFxByName("MANA_SHIELD");
    ClearShieldHitCallback();
    return true;
}

// The mask holds item type bits (the armour group): an item's kind mask carries class and side bits.
void Actor::ApplyEffectToArmour(const char* name, uint32_t typeMask) {
    for (Item* item : equippedItems)
        if (item && (item->typeMask & typeMask)) item->ApplyModelEffect(model, name);
}

// --- Dialogues and speech ---

void Actor::AddDialogue(Dialogue* entry) {
    if (!entry) return;
    for (const Dialogue* held : dialogues)
        if (held == entry || held->name == entry->name) return;
    // Kept in priority order (the dialogue's id, its creation order): the first talk dialogue is the
    // one told first. Among equals the one added first stays first.
    int32_t at = dialogues.count;
    while (at > 0 && dialogues[at - 1]->id > entry->id) --at;
    dialogues.Insert(at, &entry, 1);
}

void Actor::AddDialogueByName(const char* name) {
    if (!name || !*name) return;
    if (Dialogue* entry = notesManager.GetOrAddNote(name, false)) AddDialogue(entry);
}

void Actor::Say(const char* key) {
    if (IsDead()) return;
    StopSpeech();
    if (!key || !*key) return;
    DialogueEntry* line = notesManager.FindDialogue(key);
    if (!line) return;
    const std::string voiceKey = line->BuildTextKey();
    speechVoice = PlayVoice(voiceKey.c_str());
    speechText = new ScreenText();
    speechText->SetTextList(line->TextForHero());
    // A voiced line goes when its voice stops, a silent one after its reading time.
    speechTimeLeft = speechVoice != 0 ? 0.0f : speechText->GetReadingTime(readSpeed) + kSpeechExtraSeconds;
    speechKey = key;
    showOverlay = 1;
}


void Actor::SayText(const char* text) {
    if (IsDead()) return;
    StopSpeech();
    if (!text) return;
    speechText = new ScreenText();
    speechText->SetText(text);
    speechTimeLeft = speechText->GetReadingTime(readSpeed) + kSpeechExtraSeconds;
    showOverlay = 1;
}

int32_t Actor::PlayVoice(const char* name) {
    if (!name || !*name) return 0;
    const char* folder = HeadSpeaksDir();
    if (!folder) ReportMissing("voice", name, "a line spoken without headSpeaksDir");
    std::string file = folder ? folder : "";
    file += '\\';
    file += name;
    file += ".wav";
    // The sound stream refuses a path that leaves the data folders.
    return PlaySound3D(file.c_str(), false, kVoiceRadius, 1.0f, 0, kVoiceFurtherValue, true);
}

void Actor::UpdateSpeech() {
    if (!speechText) return;
    if (speechVoice != 0) {
        if (!IsSoundPlaying(speechVoice)) StopSpeech();
        return;
    }
    speechTimeLeft -= static_cast<float>(realFrameTime);
    if (speechTimeLeft < 0.0f) StopSpeech();
}

void Actor::StopSpeech() {
    if (speechVoice != 0) StopSound3D(speechVoice);
    speechVoice = 0;
    delete speechText;
    speechText = nullptr;
    speechTimeLeft = 0.0f;
    speechKey.clear();
}

void Actor::DrawSpeech(float raise) {
    if (!speechText) return;
    // The raise is in units of the GUI's text scale, so the gap grows with the screen.
    const float textScale = guiManager.holderWindow.scaleY > 0.0f ? guiManager.holderWindow.scaleY : 1.0f;
    // screenY counts up from the bottom; the text's y counts down from the top.
    const float top = static_cast<float>(renderDevice ? renderDevice->height : 0) - screenY;
    const int32_t x = static_cast<int32_t>(screenX);
    const int32_t y = static_cast<int32_t>(top - raise * textScale);
    speechText->Draw(x, y, ScreenText::kAlignCentre, ScreenText::kAlignBottom, kSpeechBoxColour, kSpeechMargin);
}

bool Actor::IsSaying(const char* key) const {
    if (!speechText) return false;
    if (!key || !*key) return true;
    return speechKey == key;
}
