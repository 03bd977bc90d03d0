// The evaluation driver: scores a position for the side to move.
#pragma once

extern int lazy_margin;        // lazy-exit margin (default 200); raised by the evaluation, decays per search
extern int positional_margin;  // quiescence futility margin (default 300)
