/*
 * Checks what the engine prints in xboard mode: its greetings, feature list, ping replies and time
 * forfeit claim. The signal test needs a live session, because it must reach a process that is
 * still running; the others feed a whole script to one run and examine the collected output.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "e2e/engine_session.h"
#include "support/test_support.h"

TEST(XboardProtocol, SwitchGreetsTheServerAndIgnoresTheInterruptSignal) {
  EngineSession session("xboard");
  ASSERT_EQ(session.WaitForLine("feature done=0", 10), "feature done=0");
  session.Send("xboard");
  session.Send("xboard");  // a second switch does nothing
  ASSERT_NE(session.WaitForLine("tellicsnoalias set 1 Tavrok v30.0", 10), "");
  EXPECT_EQ(session.WaitForLine("tellicsnoalias kibitz Hello from Tavrok v30.0!", 10),
            "tellicsnoalias kibitz Hello from Tavrok v30.0!");
  // The reply shows that the lines sent before it have been handled, so the signal comes after the
  // switch; the second ping then proves the process survived it.
  session.Send("ping 1");
  ASSERT_EQ(session.WaitForLine("pong", 10), "pong 1");
  kill(session.Pid(), SIGINT);
  session.Send("ping 2");
  EXPECT_EQ(session.WaitForLine("pong", 10), "pong 2");
  EXPECT_EQ(session.Finish(), 0);
  // Counted after the engine has ended, so a late repeat of the greeting would also show.
  EXPECT_EQ(LinesBeginningWith(session.Output(), "tellicsnoalias set").size(), 1u) << session.AllOutput();
}

TEST(XboardProtocol, FeatureListIsSentOnceInOrder) {
  EngineRun run = RunEngine("xboard\nprotover 2\nping 0\nnew\nping 4\nquit\n");
  std::vector<std::string> features = LinesBeginningWith(SplitLines(run.out), "feature");
  // The whole list is compared, so a missing, repeated or reordered line fails, as would a
  // "feature done=0" line, which the first test expects when xboard is a start-up argument.
  const std::vector<std::string> expected = {
      "feature ping=1 setboard=1 san=1 time=1 draw=1",
      "feature sigint=0 sigterm=0 reuse=1 analyze=1",
      "feature myname=\"Tavrok-30.0\" name=1",
      "feature playother=1 colors=0",
      "feature variants=\"normal,nocastle\"",
      "feature done=1",
  };
  EXPECT_EQ(features, expected) << run.out;
  std::vector<std::string> pongs = LinesBeginningWith(SplitLines(run.out), "pong");
  EXPECT_EQ(pongs, (std::vector<std::string>{"pong 0", "pong 4"})) << run.out;
  EXPECT_EQ(run.status, 0);
}

TEST(XboardProtocol, NewGameGreetsInEachModeThatIsOn) {
  const struct {
    const char* modes;
    bool server;
    bool front_end;
  } cases[] = {{"xboard\n", false, true}, {"ics\n", true, false}, {"xboard\nics\n", true, true}};
  for (const auto& c : cases) {
    EngineRun run = RunEngine(std::string(c.modes) + "new\nquit\n");
    // Comparing with the flag tests absence too: "ics" alone must whisper and must not print the
    // tellicsnoalias line.
    EXPECT_EQ(run.out.find("*whisper Hello from Tavrok v30.0 !\n") != std::string::npos, c.server) << run.out;
    EXPECT_EQ(run.out.find("\ntellicsnoalias set 1 Tavrok v30.0 (") != std::string::npos, c.front_end) << run.out;
  }
}

TEST(XboardProtocol, TimeForfeitClaimShowsUnderTheFrontEnd) {
  EngineRun run = RunEngine("xboard\nflag on\nwhite\notime 1\nquit\n");
  // Only the end of the line is matched, so the test does not fix which side is named.
  EXPECT_NE(run.out.find("ran out of time}\n"), std::string::npos) << run.out;
}
