/*
 * Feeds single command lines to the engine and checks the printed text, the returned command
 * status and the globals left behind. Where both text and status matter, the status comes back
 * through a pointer from the same run. Because the settings are globals, tests set the ones they
 * depend on first, and the order of lines within a test matters: later expectations build on
 * values left by earlier commands.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "book/bookchoice.h"
#include "core/board.h"
#include "core/context.h"
#include "core/printer.h"
#include "interface/cmd_protocol.h"
#include "interface/commands.h"
#include "interface/game.h"
#include "interface/input.h"
#include "interface/pgn.h"
#include "interface/startup.h"
#include "search/iterate.h"
#include "search/status.h"
#include "search/timecontrol.h"
#include "support/command_line.h"
#include "support/scoped_value.h"
#include "support/test_support.h"

TEST(ProtocolCommands, RatingSetsTheDrawScoreByTheRatingDifference) {
  EnsureEngineInitialised();
  // Own minus opponent rating picks the score: -100 gives 20, 0 and 99 give 1, 100 gives -20, 300
  // gives -30 and 500 gives -50. "rating 0 0" falls back to 2500 against 2300, whose difference of
  // 200 gives -20. The last two rows share a line and differ only in the computer flag, which
  // turns -50 into 1.
  const struct {
    const char* line;
    int computer;
    int own, opponent, drawscore;
  } cases[] = {
      {"rating 0 0", 0, 2500, 2300, -20},    {"rating 2000 2100", 0, 2000, 2100, 20},
      {"rating 2100 2100", 0, 2100, 2100, 1}, {"rating 2199 2100", 0, 2199, 2100, 1},
      {"rating 2200 2100", 0, 2200, 2100, -20}, {"rating 2400 2100", 0, 2400, 2100, -30},
      {"rating 2600 2100", 0, 2600, 2100, -50}, {"rating 2600 2100", 1, 2600, 2100, 1},
  };
  ScopedValue keep_computer(opponent_is_computer);
  ScopedValue keep_drawscore(drawscore_value);
  for (const auto& c : cases) {
    opponent_is_computer = c.computer;
    RunLine(c.line);
    EXPECT_EQ(own_rating, c.own) << c.line;
    EXPECT_EQ(opponent_rating, c.opponent) << c.line;
    EXPECT_EQ(drawscore_value, c.drawscore) << c.line << " computer " << c.computer;
  }
  EXPECT_EQ(OutputOf("rating 2400"), "usage:  rating <tavrok> <opponent>\n");
  // A line with one number changes nothing, so the rating from the last row still stands.
  EXPECT_EQ(own_rating, 2600);
}

TEST(ProtocolCommands, ServerLevelsAndChannel) {
  EnsureEngineInitialised();
  ScopedValue keep_level(kibitz_level);
  ScopedValue keep_channel(ics_channel);
  RunLine("whisper 2");
  // Both commands write the same variable; whisper stores its level plus 16, so 2 becomes 18,
  // while kibitz stores the bare 3.
  EXPECT_EQ(kibitz_level, 18);
  RunLine("kibitz 3");
  EXPECT_EQ(kibitz_level, 3);
  EXPECT_EQ(OutputOf("kibitz"), "usage:  kibitz <level>\n");
  EXPECT_EQ(OutputOf("whisper"), "usage:  whisper <level>\n");
  EXPECT_EQ(kibitz_level, 3);

  // The title keeps its slashes (the line is split again without them) and loses '*'.
  RunLine("channel 101 *tav/rok*");
  EXPECT_EQ(ics_channel, 101);
  EXPECT_STREQ(ics_channel_title, "tav/rok");
  RunLine("channel 0");
  // Channel 0 keeps the earlier number but still empties the title.
  EXPECT_EQ(ics_channel, 101);
  EXPECT_STREQ(ics_channel_title, "");
  EXPECT_EQ(OutputOf("channel"), "usage:  channel <n> [title]\n");
}

TEST(ProtocolCommands, WordsAcceptedOnlyUnderAFrontEnd) {
  EnsureEngineInitialised();
  ScopedValue keep_xboard(xboard_mode, 0);
  // The same words are unknown without a front end and are swallowed once xboard_mode is 1, even a
  // meaningless one like "bogus".
  for (const char* word : {"random", "beep", "bogus", "."}) EXPECT_EQ(RunLine(word), kNotACommand) << word;
  xboard_mode = 1;
  for (const char* word : {"random", "beep", "bogus", "eot", "accepted san", "?"})
    EXPECT_EQ(RunLine(word), kCommandDone) << word;
  int result = 0;
  EXPECT_EQ(OutputOf(".", &result), "stat01: 0 0 0 0 0\n");
  EXPECT_EQ(result, kCommandDone);
}

TEST(ProtocolCommands, EveryPingIsAnsweredInArrivalOrder) {
  EnsureEngineInitialised();
  ScopedValue shown(display_class_mask, 3904);  // as in xboard mode: the pong lines show
  RunLine("ping 0");
  // This number does not fit in 32 bits and must still come back digit for digit.
  RunLine("ping 12345678901");
  RunLine("ping 7");
  // A flag rather than a count: three pings wait, yet it reads 1.
  EXPECT_EQ(ping_pending, 1);
  testing::internal::CaptureStdout();
  SendPendingPongs();
  // The second call must add nothing, since the first one empties the queue and clears the flag.
  SendPendingPongs();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "pong 0\npong 12345678901\npong 7\n");
  EXPECT_EQ(ping_pending, 0);

  // While pondering the answer comes at once.
  {
    ScopedValue pondering(ponder_search_active, 1);
    EXPECT_EQ(OutputOf("ping 9"), "pong 9\n");
  }
  EXPECT_EQ(ping_pending, 0);
}

TEST(ProtocolCommands, VariantNocastleClearsCastlingWithoutThinking) {
  EnsureEngineInitialised();
  SetUpStartPosition(&search_context->ply_state[0]);
  // Taken before the command so that the key can be compared: losing the castling rights has to
  // change it, or positions with and without rights would share a key.
  const uint64_t start_key = search_context->current_board.hash_key;
  int result = 0;
  EXPECT_EQ(OutputOf("variant nocastle", &result), "command=[variant nocastle]\n");
  EXPECT_EQ(result, kCommandDone);
  EXPECT_EQ(search_context->ply_state[0].white_castling, 0);
  EXPECT_EQ(search_context->ply_state[0].black_castling, 0);
  EXPECT_NE(search_context->current_board.hash_key, start_key);

  // The rights cleared above have to be set up again, because the check below expects "variant
  // normal" to end with both castling bits (3) and the original key.
  SetUpStartPosition(&search_context->ply_state[0]);
  EXPECT_EQ(OutputOf("variant normal", &result), "command=[variant normal]\n");
  EXPECT_EQ(result, kCommandDone);
  EXPECT_EQ(search_context->ply_state[0].white_castling, 3);
  EXPECT_EQ(search_context->current_board.hash_key, start_key);
}

TEST(ProtocolCommands, ProtocolVersionAndRejectedFeatures) {
  EnsureEngineInitialised();
  ScopedValue shown(display_class_mask, 3904);
  // Cleared first so that the 1 expected after "protover 3" can only come from that command;
  // version 1 is accepted silently and leaves it 0.
  protover_2 = 0;
  EXPECT_EQ(OutputOf("protover 1"), "");
  EXPECT_EQ(protover_2, 0);
  for (const char* line : {"protover 0", "protover 4", "protover"})
    EXPECT_EQ(OutputOf(line), "ERROR, bogus xboard protocol version received.\n") << line;
  EXPECT_EQ(OutputOf("protover 3"),
            "feature ping=1 setboard=1 san=1 time=1 draw=1\n"
            "feature sigint=0 sigterm=0 reuse=1 analyze=1\n"
            "feature myname=\"Tavrok-30.0\" name=1\n"
            "feature playother=1 colors=0\n"
            "feature variants=\"normal,nocastle\"\n"
            "feature done=1\n");
  EXPECT_EQ(protover_2, 1);
  EXPECT_EQ(OutputOf("rejected usermove"), "ERROR.  feature usermove rejected by xboard\n");
}

TEST(ProtocolCommands, ComputerOpponentSettings) {
  EnsureEngineInitialised();
  // The starting values all differ from the expected ones, so each expectation shows that the
  // command itself wrote the setting.
  ScopedValue keep_computer(opponent_is_computer, 0);
  ScopedValue keep_accept(accept_draw_offers, 0);
  ScopedValue keep_width(book_width, 5);
  ScopedValue keep_threshold(resign_threshold, 4);
  ScopedValue keep_usage(time_usage_adjust, 10);
  RunLine("computer");
  EXPECT_EQ(opponent_is_computer, 1);
  EXPECT_EQ(accept_draw_offers, 1);
  EXPECT_EQ(book_width, 1);
  EXPECT_EQ(resign_threshold, 9);
  EXPECT_EQ(time_usage_adjust, 0);
  // The computer book is preferred, with the ordinary one as the fallback when bookc_bin_file is
  // null.
  EXPECT_EQ(active_starter_book, bookc_bin_file ? bookc_bin_file : books_bin_file);
}

TEST(ProtocolCommands, NameGivesTheOpponentTheSideToMove) {
  EnsureEngineInitialised();
  {
    ScopedValue keep_side(wtm);
    // With wtm 1 the opponent is recorded as White and the engine as Black; with 0 the two tags
    // swap.
    for (int to_move : {1, 0}) {
      wtm = to_move;
      EXPECT_EQ(OutputOf("name Phalanx"),
                "Tavrok 30.0 vs Phalanx\ntellicsnoalias kibitz Hello from Tavrok v30.0!\n");
      EXPECT_STREQ(to_move ? pgn_tags.white_player_name : pgn_tags.black_player_name, "Phalanx");
      EXPECT_STREQ(to_move ? pgn_tags.black_player_name : pgn_tags.white_player_name, "Tavrok 30.0");
    }
  }
  EXPECT_EQ(OutputOf("name"), "usage:  name <name>\n");
  // A name longer than the tag field is cut, never written past it.
  std::string long_name(100, 'x');
  OutputOf("name " + long_name);
  // The white tag is the one to check only while wtm is 1, which is why the loop above changes wtm
  // inside its own scope. One byte of the field is left for the terminator.
  EXPECT_EQ(std::string(pgn_tags.white_player_name), long_name.substr(0, sizeof pgn_tags.white_player_name - 1));
}
