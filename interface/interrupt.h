// Input during a search: every line that waits on the command stream is read without
// blocking and handled from inside the search (progress, move now, move number,
// commands that may run at once, lines that must wait, and the opponent's move while
// pondering). It talks to the search and the main loop only through flags, and keeps
// the lines that must wait for the end of the engine's own search in arrival order:
// aborting lines, and under a front end the lines refused then. At the console a
// refused line is dropped with "command not legal now.".
#pragma once

extern int own_search_aborted;  // 1 when an aborting line ended the engine's own search: no move is played

// Handles every line that can be read now; `ply` is the current search ply (for the
// progress display).
void PollInputDuringSearch(int ply);

// Lines kept during the engine's own search for the main loop.
int HasDeferredLines();
// Moves the oldest kept line into `destination` (kInputLineSize bytes); 0 when none.
int TakeDeferredLine(char* destination);
