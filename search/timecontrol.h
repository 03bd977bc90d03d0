// Time control: the clocks and budget of the engine's own search.
#pragma once

extern int move_time_target;  // target time of the current move, in 1/100 s (default 100)
extern int engine_time_left;  // time left on the engine's clock, in 1/100 s (default 180000)
