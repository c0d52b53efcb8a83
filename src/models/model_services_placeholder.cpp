#include "models/model_services_placeholder.h"

ModelEffectLibrary modelEffectLibrary;
SkeletalModelManager* skeletalModelManager = nullptr;

void FreeShadowIndexScratch() {}
