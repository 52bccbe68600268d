#pragma once
// Scripted sessions: the host hands the library a script of the widget
// layer's commands (platform/widgets/script) before it opens the screen. The
// script steps inside whatever modal loop is open and checks the database
// with expect-sql over the library's own connection ("Data_Base").

#include <string>

namespace korva::shell {

// Starts the script (its text); it runs as soon as an event loop runs. A
// script already running is abandoned. A script states how it ends: a library
// window still shown after its last command fails it, unless it said
// leave-open. Whatever is left open is then closed, so that the host gets
// control back.
void startScript(const std::string& text);

// Runs the library's windows until every one is closed and the script, if
// any, has ended. For hosts without an event loop of their own (non-modal).
void runWindows();

// Waits for the script to end; true when every command held, false with
// "line N: COMMAND: FOUND" in `report`. No script: true, empty report.
bool finishScript(std::string& report);

// Drops a script without waiting (LibExit).
void abandonScript();

}  // namespace korva::shell
