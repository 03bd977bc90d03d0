// Evaluation commands: "score", the static evaluation of the game position split into
// its parts; "evaluation", which lists, sets and saves the terms of the parameter
// table; and "personality", which saves the terms and search settings to a personality
// file or runs such a file's lines as commands.
#pragma once

#include <cstdio>

#include "core/context.h"

inline constexpr char kPersonalityExtension[] = ".vtx";  // added to personality file names

extern int personality_loading;  // 1 while "personality load" runs the lines of a file

// "score": the root side becomes the side not to move, the per-search tables are
// prepared for it, and the parts and the total are reported (class 128).
int RunScoreCommand(SearchContext* ctx);

// "evaluation list" | "evaluation save <name>" | "evaluation <term> <values...>".
int RunEvaluationCommand(SearchContext* ctx);

// "personality save <name>" | "personality load <name>".
int RunPersonalityCommand(SearchContext* ctx);

// One "evaluation" line per term with a value, in slot order; square tables rank 8 first.
void WriteEvaluationLines(FILE* file);
