/*
 * Passes argc and argv to RunPelmora and exits with what it returns.
 */
#include "app/Application.h"

int main(int argc, char **argv) { return RunPelmora(argc, argv); }
