// flinear for Windows: solves 0 = ax + b in a window. A windowed program
// without a console. The shell's exit sequence ends with the process: by
// the time run_shell returns, it has destroyed the windows and shut its
// parts down in reverse order, so nothing is left for the C runtime's exit
// to do, and the process ends through ExitProcess with the shell's exit
// code, as it does where the program must end at once.
#include "shell.h"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, PWSTR /*command_line*/, int /*show*/) {
    // The program reads no arguments; the shell wants the C form of none.
    int argc = 0;
    char* argv[] = {nullptr};
    ExitProcess(static_cast<UINT>(flinear::run_shell(argc, argv)));
}
