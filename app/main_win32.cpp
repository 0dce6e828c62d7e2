// flinear for Windows: solves 0 = ax + b in a window. A windowed program
// without a console; the process ends through ExitProcess with the exit
// code of the shell.
#include "shell.h"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, PWSTR /*command_line*/, int /*show*/) {
    // The program reads no arguments; the shell wants the C form of none.
    int argc = 0;
    char* argv[] = {nullptr};
    ExitProcess(static_cast<UINT>(flinear::run_shell(argc, argv)));
}
