#include "korva/session/deployment_settings.h"

#include <openssl/rand.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace korva::session {
namespace {

std::string trim(const std::string& s) {
    auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

void fromEnv(const char* name, std::string& target) {
    if (const char* v = std::getenv(name); v && *v) target = v;
}

}  // namespace

std::string DeploymentSettings::defaultPath() {
    if (const char* p = std::getenv("KORVA_SETTINGS"); p && *p) return p;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) return std::string(x) + "/korva/deployment.ini";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.config/korva/deployment.ini";
}

DeploymentSettings DeploymentSettings::load() {
    DeploymentSettings s;
    s.path = defaultPath();
    std::ifstream in(s.path);
    std::string line;
    while (std::getline(in, line)) {
        line = trim(line);
        if (line.empty() || line[0] == '#' || line[0] == ';' || line[0] == '[') continue;
        auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = upper(trim(line.substr(0, eq)));
        const std::string value = trim(line.substr(eq + 1));
        if (key == "SERVER NAME") s.serverName = value;
        else if (key == "USER NAME") s.userName = value;
        else if (key == "PASSWORD") s.password = value;
        else if (key == "ROLE PASSWORD") s.rolePassword = value;
    }
    fromEnv("KORVA_SERVER_NAME", s.serverName);
    fromEnv("KORVA_USER_NAME", s.userName);
    fromEnv("KORVA_PASSWORD", s.password);
    fromEnv("KORVA_ROLE_PASSWORD", s.rolePassword);
    return s;
}

void DeploymentSettings::ensureRolePassword() {
    if (!rolePassword.empty()) return;
    // Same shape as the plants' own: 29 upper-case letters and digits.
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char bytes[29];
    if (RAND_bytes(bytes, sizeof bytes) != 1) throw std::runtime_error("Could not generate a role password");
    std::string pw;
    for (unsigned char b : bytes) pw += alphabet[b % 36];

    std::filesystem::path file(path.empty() ? defaultPath() : path);
    std::filesystem::create_directories(file.parent_path().empty() ? "." : file.parent_path());
    std::stringstream existing;
    if (std::ifstream in(file); in) existing << in.rdbuf();
    std::string text = existing.str();
    if (!text.empty() && text.back() != '\n') text += '\n';
    text += "ROLE PASSWORD=" + pw + "\n";
    // Owner-only from the first byte: the file holds a secret.
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) throw std::runtime_error("Cannot write the deployment settings file " + file.string());
    ::fchmod(fd, S_IRUSR | S_IWUSR);
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    if (!ok) throw std::runtime_error("Cannot write the deployment settings file " + file.string());
    rolePassword = pw;
    path = file.string();
}

}  // namespace korva::session
