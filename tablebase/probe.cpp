#include "tablebase/probe.h"

int tablebase_men_limit = 0;

int ProbeTbScore(SearchContext* /*ctx*/, int /*ply*/, int /*wtm*/, int* /*score*/) { return 0; }
