#pragma once
// A test with a temporary data root and a skeletal model manager: definition and model files go
// into data\models\m\, and the instances made keep their models loaded until the test ends.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/data_folder.h"
#include "models/skeletal/skeletal_model_instance.h"
#include "models/skeletal/skeletal_model_manager.h"

class SkeletalModelTest : public testing::Test {
protected:
    void TearDown() override { instances.clear(); }

    // Writes a file into data\models\m\ and answers its game path.
    std::string Put(const std::string& name, const std::string& bytes) {
        const std::string path = "data\\models\\m\\" + name;
        data.Write(path, bytes);
        return path;
    }
    // An instance of the definition text written as name (null with the reason in error); kept.
    SkeletalModelInstance* Make(const std::string& text, const std::string& name = "m.mdl") {
        instances.push_back(manager.CreateInstance(Put(name, text), &error));
        return instances.back().get();
    }

    DataFolder data;
    SkeletalModelManager manager;
    std::vector<std::unique_ptr<SkeletalModelInstance>> instances;
    std::string error;
};
