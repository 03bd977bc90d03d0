/*
 * Defines the global settings with constant initialisers, so they hold their defaults before any
 * start-up code runs.
 */
#include "core/settings.h"

int long_algebraic_output = 0;
int batch_mode = 0;
int noise_threshold = 100000;
int trace_depth = 0;

int asymmetry_enabled = 1;
int swindle_enabled = 1;

int xboard_mode = 0;
int ics_mode = 0;
int show_thinking = 0;
int kibitz_level = 0;
int ics_channel = 0;
char ics_channel_title[32] = "";
int opponent_is_computer = 0;
int tournament_mode = 0;
int own_rating = 2500;
int opponent_rating = 2300;

// 7 is 1 + 2 + 4: all three kinds of learning start enabled.
int learning_flags = 7;
int position_learn_trigger = 33;
int position_learn_cutoff = -200;

int solution_hold_limit = 99;
