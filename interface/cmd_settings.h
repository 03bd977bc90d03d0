// Settings commands and the settings they change.
#pragma once

extern int asymmetry_enabled;  // 1: the asymmetric king-safety and pawn terms apply; "asymmetry"
extern int swindle_enabled;          // 1: tablebase draws are played for a swindle; "swindle"
extern int noise_threshold;          // nodes a search needs before its thinking is shown; "noise"
extern int trace_depth;              // plies traced by the deepening driver; "trace"
