#pragma once
// Stand-in until the skill logic lands: the shared list the hero fills with its skills of one hook
// kind (Location::ForwardToHero answers how many).

class Skill;

inline constexpr int kSkillScratchSize = 8;
inline Skill* SkillScratch[kSkillScratchSize] = {};
