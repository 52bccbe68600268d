#pragma once
// The demo plant of PlantTest for tests that open windows: whatever reaches
// the application's error handler is recorded instead of shown.

#include <string>
#include <vector>

#include "plant_fixture.h"
#include "korva/widgets/application.h"

class GuiPlantTest : public PlantTest {
protected:
    void SetUp() override {
        PlantTest::SetUp();
        korva::widgets::Application::instance().setExceptionHandler(
            [this](const std::exception& e) { errors.emplace_back(e.what()); });
    }
    void TearDown() override {
        korva::widgets::Application::instance().setExceptionHandler(nullptr);
        PlantTest::TearDown();
    }

    std::vector<std::string> errors;  // what reached the application's handler
};
