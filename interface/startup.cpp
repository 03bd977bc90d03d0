#include "interface/startup.h"

#include "core/attacks.h"
#include "core/bits.h"
#include "core/board.h"
#include "core/keys.h"
#include "core/masks.h"
#include "core/printer.h"
#include "core/version.h"
#include "search/context.h"
#include "search/eval/terms.h"
#include "search/hash.h"

void InitEngine(int /*continue_game*/) {
  BuildBitScanTables();
  BuildSquareMasks();
  BuildZobristKeys();
  BuildAttackTables();
  BuildPawnStructureMasks();
  BuildPawnRaceMasks();
  SetUpStartPosition(&search_context->ply_state[0]);
  AllocateHashTables();
  MirrorSquareTables();
}

int Main(int /*argc*/, char** /*argv*/) {
  AllocateSearchContext();
  InitEngine(0);
  PrintForClass(kShowGeneral, "\nTavrok v%s\n\n", kVersionString);
  return 0;
}
