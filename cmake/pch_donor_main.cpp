// Compiles nothing of its own: its target makes the precompiled header
// that the executables of its kind share (cmake/BuildSpeed.cmake).
int main() { return 0; }
