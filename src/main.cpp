/*
 * Passes the arguments on; the host's result becomes the exit status.
 */
#include "host/main_program.h"

int main(int argc, char** argv) { return quillbex::host::Main(argc, argv); }
