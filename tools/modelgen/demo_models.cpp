#include "demo_models.h"

const std::vector<DemoModel>& DemoModels() {
    static const std::vector<DemoModel> models = [] {
        std::vector<DemoModel> all = {
            {"models/demo/rock.x", MakeDemoRock},
        };
        all.insert(all.end(), StaticDemoModels().begin(), StaticDemoModels().end());
        return all;
    }();
    return models;
}
