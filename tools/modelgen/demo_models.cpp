#include "demo_models.h"

const std::vector<DemoModel>& DemoModels() {
    static const std::vector<DemoModel> models = {
        {"models/demo/rock.x", MakeDemoRock},
    };
    return models;
}
