// A library that the program below imports, kept where the system's loader
// does not look: the program cannot start, and only the loader can say why.
extern "C" __declspec(dllexport) int absent_library_function() { return 0; }
