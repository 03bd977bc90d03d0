// The tavrok executable: everything lives in the libraries.
#include "interface/startup.h"

int main(int argc, char** argv) { return Main(argc, argv); }
