#pragma once
// A test-only SQLite file layer over the default one that fails on purpose:
// the Nth write, sync or lock of any file the engine opens from then on
// returns an I/O error (a write failing from then on, as a full disk does).
// Installed as the default layer, so every connection in the process uses it.

#include <sqlite3.h>

namespace korva::testing {

enum class Fault { None, Write, Sync, Lock };

class FaultyFiles {
public:
    FaultyFiles();   // registers and makes the layer the default
    ~FaultyFiles();  // restores the previous default
    FaultyFiles(const FaultyFiles&) = delete;
    FaultyFiles& operator=(const FaultyFiles&) = delete;

    // Fails the nth operation of that kind from now on (1 = the next one).
    // A failed write fails every later write too until disarm().
    void arm(Fault kind, int nth);
    void disarm();
    bool fired() const;   // whether the armed fault happened
    int counted() const;  // operations of the armed kind seen since arm()
};

}  // namespace korva::testing
