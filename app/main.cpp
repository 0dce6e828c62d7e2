// flinear: solves 0 = ax + b in a window.
#include "shell.h"

int main(int argc, char** argv) { return flinear::run_shell(argc, argv); }
