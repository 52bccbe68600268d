/*
 * Reads and writes the deployment's settings. Loading goes from the default path through the
 * file's text to the parser, and the environment is laid over the result, so it wins over the
 * file. Generating a role password goes the other way: the file's text is read again, a line is
 * appended, and the whole is written back through a temporary file and a rename. Buffers that held
 * secrets are wiped with OPENSSL_cleanse at several points, because freeing a string does not
 * clear its memory.
 */
#include "korva/session/deployment_settings.h"

#include "korva/sql/ascii.h"
#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace korva::session {
namespace {

std::string trim(std::string_view s) {
    auto b = s.find_first_not_of(" \t\r");
    if (b == std::string_view::npos) return {};
    auto e = s.find_last_not_of(" \t\r");
    return std::string(s.substr(b, e - b + 1));
}

// A variable that is set but empty counts as not set, so the environment can replace a value from
// the file but cannot blank it.
void fromEnv(const char* name, std::string& target) {
    if (const char* v = std::getenv(name); v && *v) target = v;
}

// A file that is missing or cannot be opened gives an empty text, not an error; load then goes on
// with the environment alone.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    if (in) text << in.rdbuf();
    return text.str();
}

// Takes the error number as an argument, so callers pass errno before another call can change it.
std::runtime_error cannotWrite(const std::filesystem::path& file, int error) {
    return std::runtime_error("Cannot write the deployment settings file " + file.string() + ": " +
                              std::strerror(error));
}

// Closes the descriptor and removes the temporary file unless it was renamed.
struct TemporaryFile {
    std::string path;
    int fd = -1;
    bool renamed = false;
    // Runs on each exit from writeSettingsFile. An fd of -1 means there is nothing to close, and
    // an empty path means no temporary file was made.
    ~TemporaryFile() {
        if (fd >= 0) ::close(fd);
        if (!renamed && !path.empty()) ::unlink(path.c_str());
    }
};

}  // namespace

// An empty variable counts as not set and the next choice is tried. Without HOME the path is
// relative to the working directory: ./.config/korva/deployment.ini.
std::string DeploymentSettings::defaultPath() {
    if (const char* p = std::getenv("KORVA_SETTINGS"); p && *p) return p;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) return std::string(x) + "/korva/deployment.ini";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.config/korva/deployment.ini";
}

// When a name occurs twice the later line wins; ensureRolePassword relies on this when it appends
// its line. Unknown names are ignored.
DeploymentSettings DeploymentSettings::parse(std::string_view text, Secrets secrets) {
    DeploymentSettings s;
    std::size_t start = 0;
    while (start < text.size()) {
        // A line ends at LF, CR LF or a lone CR: a stray CR never becomes
        // part of a value (a password with it would never match).
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        const std::string line = trim(text.substr(start, end - start));
        // Steps over one character. For CR LF the CR ends the line, and the LF left over makes an
        // empty line that is skipped: in "A=1\r\nB=2" the first line ends at 3, the empty one at
        // 4, and B=2 starts at 5.
        start = end + 1;
        if (line.empty() || line[0] == '#' || line[0] == ';' || line[0] == '[') continue;
        // The first equals sign splits the line, so a value may contain more of them: PASSWORD=a=b
        // gives the value a=b.
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = sql::upperAscii(trim(std::string_view(line).substr(0, eq)));
        const std::string value = trim(std::string_view(line).substr(eq + 1));
        // The test for Secrets::Leave stands after the plain settings and before the two
        // passwords. A new secret belongs below that test, or it would be kept under Leave too.
        if (key == "SERVER NAME")
            s.serverName = value;
        else if (key == "USER NAME")
            s.userName = value;
        else if (key == "LOCK TIMEOUT")
            s.lockTimeout = value;
        else if (key == "STATEMENT TIMEOUT")
            s.statementTimeout = value;
        else if (secrets == Secrets::Leave)
            continue;
        else if (key == "PASSWORD")
            s.password = value;
        else if (key == "ROLE PASSWORD")
            s.rolePassword = value;
    }
    return s;
}

DeploymentSettings DeploymentSettings::load(Secrets secrets) {
    const std::string path = defaultPath();
    std::string text = readFile(path);
    DeploymentSettings s = parse(text, secrets);
    // The text holds the whole file, passwords included, whichever mode was asked for, so it is
    // wiped in both.
    OPENSSL_cleanse(text.data(), text.size());
    s.path = path;
    fromEnv("KORVA_SERVER_NAME", s.serverName);
    fromEnv("KORVA_USER_NAME", s.userName);
    fromEnv("KORVA_LOCK_TIMEOUT", s.lockTimeout);
    fromEnv("KORVA_STATEMENT_TIMEOUT", s.statementTimeout);
    if (secrets == Secrets::Read) {
        fromEnv("KORVA_PASSWORD", s.password);
        fromEnv("KORVA_ROLE_PASSWORD", s.rolePassword);
    }
    return s;
}

std::vector<std::string> DeploymentSettings::timeoutParams() const {
    std::vector<std::string> out;
    if (!lockTimeout.empty()) out.push_back("LOCK TIMEOUT=" + lockTimeout);
    if (!statementTimeout.empty()) out.push_back("STATEMENT TIMEOUT=" + statementTimeout);
    return out;
}

// Loads afresh on each call, so a password changed in the file is seen at the next connect. The
// account password is loaded along with it, is not needed here, and is wiped.
std::string DeploymentSettings::readRolePassword() {
    DeploymentSettings s = load(Secrets::Read);
    OPENSSL_cleanse(s.password.data(), s.password.size());
    // A member of a local object is not moved by a plain return; without the move a second copy of
    // the password would be made.
    return std::move(s.rolePassword);
}

void writeSettingsFile(const std::filesystem::path& file, const std::string& text) {
    // The temporary file must be in the target's own folder, since rename does not work across
    // file systems. A bare file name has an empty parent, which stands for the current folder.
    const std::filesystem::path folder = file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
    TemporaryFile tmp;
    // mkostemp needs the six X at the end and overwrites them in place, so tmp.path holds the real
    // name afterwards.
    tmp.path = (folder / (file.filename().string() + ".XXXXXX")).string();
    // mkstemp creates the file owner-only (0600) from the first byte.
    tmp.fd = ::mkostemp(tmp.path.data(), O_CLOEXEC);
    if (tmp.fd < 0) {
        const int error = errno;
        // No file was created, so the destructor must have nothing to unlink.
        tmp.path.clear();
        throw cannotWrite(file, error);
    }
    std::size_t done = 0;
    while (done < text.size()) {
        // write may take fewer bytes than asked: of 100 bytes it may take 60, and the next round
        // sends the remaining 40 from offset 60.
        const ssize_t n = ::write(tmp.fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A return of 0 sets no errno, so it is reported as a full disk; this also keeps the loop
        // from spinning.
        if (n <= 0) throw cannotWrite(file, n < 0 ? errno : ENOSPC);
        done += static_cast<std::size_t>(n);
    }
    // The data must be on disk before the rename, or a crash could leave the new name on an
    // incomplete file.
    if (::fsync(tmp.fd) != 0) throw cannotWrite(file, errno);
    const int fd = tmp.fd;
    // Cleared before the close, so the destructor does not close the same number again even when
    // close reports an error.
    tmp.fd = -1;
    if (::close(fd) != 0) throw cannotWrite(file, errno);
    if (::rename(tmp.path.c_str(), file.c_str()) != 0) throw cannotWrite(file, errno);
    tmp.renamed = true;
    // The rename itself reaches the disk with the folder's entry.
    if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

// Does nothing when a password came from the file or the environment.
void DeploymentSettings::ensureRolePassword() {
    if (!rolePassword.empty()) return;
    // Same shape as the plants' own: 29 upper-case letters and digits.
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char bytes[29];
    if (RAND_bytes(bytes, sizeof bytes) != 1) throw std::runtime_error("Could not generate a role password");
    std::string pw;
    for (unsigned char b : bytes) pw += alphabet[b % 36];
    OPENSSL_cleanse(bytes, sizeof bytes);

    std::filesystem::path file(path.empty() ? defaultPath() : path);
    std::filesystem::create_directories(file.parent_path().empty() ? "." : file.parent_path());
    std::string text = readFile(file.string());
    // Without this line break the new entry would join an unfinished last line: USER NAME=ana
    // would become USER NAME=anaROLE PASSWORD=... and both settings would be wrong.
    if (!text.empty() && text.back() != '\n') text += '\n';
    text += "ROLE PASSWORD=" + pw + "\n";
    try {
        writeSettingsFile(file, text);
    } catch (...) {
        OPENSSL_cleanse(text.data(), text.size());
        OPENSSL_cleanse(pw.data(), pw.size());
        throw;
    }
    OPENSSL_cleanse(text.data(), text.size());
    rolePassword = std::move(pw);
    path = file.string();
}

}  // namespace korva::session
