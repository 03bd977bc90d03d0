// Settings commands and the settings they change.
#pragma once

extern int asymmetry_enabled;  // 1: the asymmetric king-safety and pawn terms apply; "asymmetry"
extern int long_algebraic_output;  // 1: moves are written in long algebraic form; "output"
