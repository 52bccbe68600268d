// The demonstration call of the public header: opens one of the framework's
// screens or dialogs that the cut-mix register itself never opens.
#include <cstring>
#include <string>

#include "korva/korva_plugin.h"
#include "korva/shell/demo_surface.h"

extern "C" {

int korva_demo_open(const char* name, korva_demo_line line, void* context, char* err, size_t errlen) {
    try {
        for (const std::string& text : korva::shell::openDemo(name ? name : ""))
            if (line) line(text.c_str(), context);
        return 0;
    } catch (const std::exception& e) {
        if (err && errlen > 0) {
            std::strncpy(err, e.what(), errlen - 1);
            err[errlen - 1] = '\0';
        }
        return -1;
    }
}

}  // extern "C"
