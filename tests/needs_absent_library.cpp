// Imports a library that is not beside it, so that the system cannot start it.
extern "C" __declspec(dllimport) int absent_library_function();

int main() { return absent_library_function(); }
