// The deployment settings reader with any file text. Checks: no crash; values
// carry no line break and no blank at either end; with the secrets left out
// no password is read, and the other settings are the same.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "korva/session/deployment_settings.h"

using korva::session::DeploymentSettings;

namespace {

[[noreturn]] void fault(const char* what, const std::string& text) {
    std::fprintf(stderr, "%s: [%s]\n", what, text.c_str());
    std::abort();
}

void checkValue(const std::string& v, const std::string& text) {
    if (v.find('\n') != std::string::npos || v.find('\r') != std::string::npos) fault("line break in a value", text);
    if (!v.empty() && (v.front() == ' ' || v.front() == '\t' || v.back() == ' ' || v.back() == '\t'))
        fault("blank around a value", text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto all = DeploymentSettings::parse(text, DeploymentSettings::Secrets::Read);
    const auto open = DeploymentSettings::parse(text, DeploymentSettings::Secrets::Leave);
    for (const std::string* v : {&all.serverName, &all.userName, &all.password, &all.rolePassword})
        checkValue(*v, text);
    if (!open.password.empty() || !open.rolePassword.empty()) fault("a secret read while secrets are left out", text);
    if (open.serverName != all.serverName || open.userName != all.userName)
        fault("leaving the secrets out changed the other settings", text);
    return 0;
}
