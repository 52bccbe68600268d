// Compiles nothing of its own: its target makes the precompiled header
// that the libraries of its kind share (cmake/BuildSpeed.cmake).
