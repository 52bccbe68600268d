// The scripted-session calls of the public header.
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "korva/korva_plugin.h"
#include "korva/report/render.h"
#include "korva/shell/script_session.h"

namespace {

// Cuts the text to fit and always ends it with a zero byte: with outlen 8, at most 7 bytes of text
// are kept. A null buffer or zero length is accepted and nothing is written, so the host may
// decline the text.
void copyOut(char* out, size_t outlen, const std::string& text) {
    if (!out || outlen == 0) return;
    std::strncpy(out, text.c_str(), outlen - 1);
    out[outlen - 1] = '\0';
}

}  // namespace

extern "C" {

int korva_script_start(const char* path, char* err, size_t errlen) {
    try {
        // A null path becomes an empty name, which cannot be opened, so it takes the same error
        // route as an unreadable file and is reported as "(none)".
        std::ifstream in(path ? path : "", std::ios::binary);
        if (!in) throw std::runtime_error(std::string("Cannot read the script ") + (path ? path : "(none)"));
        std::ostringstream text;
        text << in.rdbuf();
        // The script is passed on as text already read in full, so the file is not needed once
        // this call returns.
        korva::shell::startScript(text.str());
        return 0;
    } catch (const std::exception& e) {
        copyOut(err, errlen, e.what());
        return -1;
    }
}

void korva_print_to(const char* pdf_path) {
    try {
        korva::report::setPrintToFile(pdf_path ? QString::fromUtf8(pdf_path) : QString());
    } catch (...) {}
}

void korva_run_windows(void) {
    try {
        korva::shell::runWindows();
    } catch (...) {}
}

// Returns 0 when finishScript says every command held, and 1 for a failed command or an exception;
// the report buffer then carries the reason.
int korva_script_finish(char* report, size_t reportlen) {
    try {
        std::string text;
        const bool ok = korva::shell::finishScript(text);
        copyOut(report, reportlen, text);
        return ok ? 0 : 1;
    } catch (const std::exception& e) {
        copyOut(report, reportlen, e.what());
        return 1;
    }
}

}  // extern "C"
