// Process start-up: environment, command line, the start-up initialisation, the rc
// file and the greeting, then the main loop.
#pragma once

// The process entry; never returns normally.
int Main(int argc, char** argv);

// The start-up initialisation: tables in their fixed order, the start position.
// `continue_game` is 1 when the command line held "c".
void InitEngine(int continue_game);
