// Settings that the board, the search or the evaluation read. They are declared here,
// with their lowest reader; the commands that change them stay with their families in
// interface/ (cmd_settings, cmd_protocol, the test-suite commands).
#pragma once

// A directory setting holds at most 127 characters (bookpath, logpath, tbpath, the rc directory).
inline constexpr int kPathSize = 128;

// Move text and the console.
extern int long_algebraic_output;  // 1: moves are written in long algebraic form; "output"
extern int batch_mode;             // 1: waiting input is never looked at during a search; "batch"
extern int noise_threshold;        // nodes a search needs before its thinking is shown; "noise"
extern int trace_depth;            // plies traced by the deepening driver; "trace"

// Evaluation and search switches.
extern int asymmetry_enabled;  // 1: the asymmetric king-safety and pawn terms apply; "asymmetry"
extern int swindle_enabled;    // 1: tablebase draws are played for a swindle; "swindle"

// Front end, chess server and opponent.
extern int xboard_mode;    // 1 under a front end: no prompts, "move" lines ("xboard")
extern int ics_mode;       // 1 on a chess server through the front end ("ics")
extern int show_thinking;  // 1: thinking lines for the front end ("post"/"nopost")
extern int kibitz_level;   // level of the summaries sent to the server; +16 whispers ("kibitz", "whisper")
extern int ics_channel;    // server channel for the summaries; 0 none ("channel")
extern char ics_channel_title[32];  // title of that channel, '*' left out ("channel")
extern int opponent_is_computer;    // 1 against a computer ("computer", "name"); new games clear it
extern int tournament_mode;         // 1 in tournament mode: time and book rules for tournaments ("mode")
extern int own_rating;       // the engine's rating ("rating"; 2500 when both are given as 0)
extern int opponent_rating;  // the opponent's rating ("rating"; 2300 when both are given as 0)

// Learning.
extern int learning_flags;          // 1 book, 2 position, 4 result learning; "learn", "store", new games, start-up
extern int position_learn_trigger;  // score drop in centipawns that triggers a lesson; "learn"
extern int position_learn_cutoff;   // score below which lessons are stored; "learn"

// Test suites.
extern int solution_hold_limit;  // iterations a solution must stay best to end a test (default 99; "test")
