/*
 * Builds one demo plant file on first use and hands each caller a copy of it, so changes made
 * through a copy never reach the template.
 */
#include "demo_plant.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "korva/erp/erp.h"

namespace korva::testsupport {
namespace {

const std::filesystem::path& templateDatabase() {
    // A throw while building leaves the static uninitialised, and the next call starts over.
    static std::filesystem::path path = [] {
        auto p = std::filesystem::temp_directory_path() / ("korva-plant-template-" + std::to_string(getpid()) + ".db");
        std::filesystem::remove(p);
        korva::erp::install();
        korva::erp::createPlantDatabase(p.string(), {kRolePassword, true});
        std::atexit([] { std::filesystem::remove(templateDatabase()); });
        return p;
    }();
    return path;
}

}  // namespace

std::filesystem::path freshDemoPlant(const std::string& prefix) {
    // The folder name takes the running test's name, so call this only while a test is running.
    auto dir =
        std::filesystem::temp_directory_path() / (prefix + "-" + std::to_string(getpid()) + "-" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // copy_file refuses an existing target, so leftovers must go first.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    auto file = dir / "plant.db";
    std::filesystem::copy_file(templateDatabase(), file);
    return file;
}

}  // namespace korva::testsupport
