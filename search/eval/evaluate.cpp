#include "search/eval/evaluate.h"

int lazy_margin = 200;
int positional_margin = 300;
