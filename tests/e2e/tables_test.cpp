// Table sizes through the real binary: the replies of "hash", "hashp" and "adaptive".
#include <gtest/gtest.h>

#include <string>

#include "support/test_support.h"

TEST(TableSizeCommands, ReplyWithTheSizesTheyGive) {
  // Refused sizes change nothing: after 47K and -5 the bare "hash" still reports the 96K that 100K
  // was cut down to. The pawn table may likewise be smaller than asked for, as 16K gives 12K, yet
  // 15K is below the minimum and refused.
  EngineRun run = RunEngine(
      "hash 48K\nhash 100K\nhash 47K\nhash -5\nhash\nhashp 16K\nhashp 15K\nhashp\n"
      "adaptive 300K 16M 64M 1M 4M\nadaptive 1\nquit\n");
  // The replies are matched as one block with their prompts, so an extra or missing line anywhere
  // fails. "adaptive" prints five lines after a single prompt.
  EXPECT_NE(run.out.find("White(1): hash table memory =   48K bytes.\n"
                         "White(1): hash table memory =   96K bytes.\n"
                         "White(1): ERROR.  Minimum hash table size is 48K bytes.\n"
                         "White(1): ERROR.  Minimum hash table size is 48K bytes.\n"
                         "White(1): hash table memory =   96K bytes.\n"
                         "White(1): pawn hash table memory =   12K bytes.\n"
                         "White(1): ERROR.  Minimum pawn hash table size is 16K bytes.\n"
                         "White(1): pawn hash table memory =   12K bytes.\n"
                         "White(1): adaptive estimated NPS =   300K\n"
                         "adaptive minimum hsize =    16M\n"
                         "adaptive maximum hsize =    64M\n"
                         "adaptive minimum psize =     1M\n"
                         "adaptive maximum psize =     4M\n"
                         "White(1): usage:  adaptive NPS min max\n"),
            std::string::npos)
      << run.out;
}
