#pragma once
// The shared window helpers and the plant under the names this area uses.

#include "gui_plant_fixture.h"
#include "gui_support.h"

namespace korva::framework::test {

using korva::testsupport::Answers;
using korva::testsupport::focusAndPress;
using korva::testsupport::press;
using korva::testsupport::pump;
using korva::testsupport::whenShown;
using PlantTest = ::GuiPlantTest;

}  // namespace korva::framework::test
