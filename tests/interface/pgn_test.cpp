/*
 * Checks the PGN scanner and the functions that turn its words into moves. Most tests put text
 * into a temporary file and call ScanPgnToken until the kind they wait for stops coming; the word
 * itself arrives in the global input_line, tag values in pgn_tags and the play weight in
 * pgn_play_weight. A scan with a null file goes before each new text, because the scanner works
 * through state shared by all calls. The later tests parse words against the global board and side
 * to move.
 */
#include "interface/pgn.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "core/board.h"
#include "core/context.h"
#include "interface/commands.h"
#include "interface/input.h"
#include "support/scoped_value.h"
#include "support/test_support.h"

namespace {

// A PGN text as a file the reader can scan.
struct PgnFile {
  FILE* file;
  explicit PgnFile(const std::string& text) {
    file = std::tmpfile();
    std::fputs(text.c_str(), file);
    // A stream that was just written must be repositioned before it is read, and the scan has to
    // begin at the first byte.
    std::rewind(file);
    // Starts the scanner afresh, so that neither text nor line count of an earlier file carries
    // over.
    ScanPgnToken(nullptr, 0);
  }
  ~PgnFile() { std::fclose(file); }
};

// A copy of the globals after one scan, needed because the next scan overwrites them.
struct Token {
  int kind;
  std::string text;
  int weight;
};

std::vector<Token> ScanAll(const std::string& text, int mode) {
  PgnFile pgn(text);
  std::vector<Token> tokens;
  // The mode is passed on unchanged. The end marker stops the loop and is not stored.
  for (int kind; (kind = ScanPgnToken(pgn.file, mode)) != kPgnEnd;)
    tokens.push_back({kind, input_line, pgn_play_weight});
  return tokens;
}

// Keeps the move words only, so tag lines and variation words do not show up in the result.
std::vector<std::string> MoveTokens(const std::string& text, int mode = 0) {
  std::vector<std::string> words;
  for (const Token& t : ScanAll(text, mode))
    if (t.kind == kPgnMoveToken) words.push_back(t.text);
  return words;
}

using Words = std::vector<std::string>;

TEST(PgnScan, MoveTextTokens) {
  // Move numbers, glyphs such as $1 and !?, and the * result vanish. Castling keeps its first zero
  // although 0-1 loses it: "0-0" stays whole while "0-1" becomes "-1". Results still have the kind
  // of a move word, so it is left to the move parser to turn them down.
  const std::pair<std::string, Words> cases[] = {
      {"1.e4 e5 2.Nf3 Nc6\n", {"e4", "e5", "Nf3", "Nc6"}},
      {"1. e4 e5 2. Nf3\n", {"e4", "e5", "Nf3"}},
      {"5...Nf6 6. 0-0 0-0-0 7. 0-0+ 0-0#\n", {"Nf6", "0-0", "0-0-0", "0-0+", "0-0#"}},
      {"1. e4 $1 e5 !? 2. Nf3 *\n", {"e4", "e5", "Nf3"}},
      {"1. e4 -- 2. d4 pass\n", {"e4", "--", "d4", "pass"}},
      // results arrive as tokens with their leading digit removed
      {"1. e4 1-0\n", {"e4", "-0"}},
      {"1. e4 0-1\n", {"e4", "-1"}},
      {"1. e4 1/2-1/2\n", {"e4", "/2-1/2"}},
      {"1. e4\r\n e5\r\n", {"e4", "e5"}},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(MoveTokens(text), expected) << text;
}

TEST(PgnScan, CommentsAndVariationsAreSkipped) {
  // Variations nest, and a parenthesis inside a comment opens nothing: after "{comment (with
  // parens}" the scan goes on with e5.
  const std::pair<std::string, Words> cases[] = {
      {"1. e4 {a fine move} e5\n", {"e4", "e5"}},
      {"1. e4 (1. d4 d5 (1... Nf6)) e5\n", {"e4", "e5"}},
      {"1. e4 {comment (with parens} e5\n", {"e4", "e5"}},
      {"1. e4 {a comment\nover two\nlines} e5 2. Nf3\n", {"e4", "e5", "Nf3"}},
      {"1. e4 ( 1. d4 {note} d5\n2. c4 ) e5\n", {"e4", "e5"}},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(MoveTokens(text), expected) << text;
}

TEST(PgnScan, PlayWeightAfterAMove) {
  // The weight stands in a comment behind its move, yet it is already set when the move is handed
  // out. It holds for that move alone: e5 and Nc6 are back at 0, and {good} is a comment without a
  // weight.
  std::vector<Token> tokens = ScanAll("12. e4 {play 3} e5 {good} Nf3 {play  7} Nc6\n", 0);
  ASSERT_EQ(tokens.size(), 4u);
  EXPECT_EQ(tokens[0].text, "e4");
  EXPECT_EQ(tokens[0].weight, 3);
  EXPECT_EQ(tokens[1].text, "e5");
  EXPECT_EQ(tokens[1].weight, 0);
  EXPECT_EQ(tokens[2].weight, 7);
  EXPECT_EQ(tokens[3].weight, 0);
}

TEST(PgnScan, ModeOneReturnsTheFirstWordOfAVariation) {
  // Mode 1 gives one token for each variation or comment and skips the rest of it. From "(1.d4
  // d5)" comes "1.d4", with its move number still on, and d5 is dropped.
  std::vector<Token> tokens = ScanAll("1. e4 (1.d4 d5) e5 {Best} Nf3\n", 1);
  ASSERT_EQ(tokens.size(), 5u);
  EXPECT_EQ(tokens[0].text, "e4");
  EXPECT_EQ(tokens[1].kind, kPgnVariation);
  EXPECT_EQ(tokens[1].text, "1.d4");
  EXPECT_EQ(tokens[2].text, "e5");
  EXPECT_EQ(tokens[3].kind, kPgnVariation);
  EXPECT_EQ(tokens[3].text, "Best");
  EXPECT_EQ(tokens[4].text, "Nf3");
}

TEST(PgnScan, EndOfFileInsideACommentEndsTheScan) {
  EXPECT_EQ(MoveTokens("1. e4 {never closed\nstill open\n"), Words{"e4"});
}

TEST(PgnScan, OverlongCommentIsReportedAndClosed) {
  std::string text = "1. e4 {open\n";
  for (int i = 0; i < 105; i++) text += "x\n";
  text += "} e5\n2. Nf3\n";
  testing::internal::CaptureStdout();
  Words words = MoveTokens(text);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("ERROR.  comment spans over 100 lines, starting at line 1\n"), std::string::npos) << out;
  ASSERT_FALSE(words.empty());
  // Only the first and last words are checked; what the x lines give after the forced close is
  // left open.
  EXPECT_EQ(words.front(), "e4");
  EXPECT_EQ(words.back(), "Nf3");
}

TEST(PgnScan, TagsAreMatchedByTheirExactName) {
  // The names and values are chosen to mislead a search by prefix or substring: EventDate begins
  // with Event, and the player Blackburn has White while Whiteley has Black. Tags without a field
  // of their own, and the one without a value, still count as tag lines, which makes twelve.
  PgnFile pgn(
      "[Event \"Club\"]\n[EventDate \"2024.01.01\"]\n[Site \"Here\"]\n[Black \"Whiteley\"]\n"
      "[White \"Blackburn\"]\n[WhiteElo \"2100\"]\n[BlackElo \"2000\"]\n[Round \"3\"]\n"
      "[Date \"2024.02.03\"]\n[Result \"1-0\"]\n[Annotator \"x\"]\n[Novalue]\n\n1. e4\n");
  int tags = 0;
  int kind;
  while ((kind = ScanPgnToken(pgn.file, 0)) == kPgnTagLine) tags++;
  EXPECT_EQ(tags, 12);
  EXPECT_EQ(kind, kPgnMoveToken);
  EXPECT_STREQ(input_line, "e4");
  EXPECT_STREQ(pgn_tags.pgn_tag_event, "Club");
  EXPECT_STREQ(pgn_tags.pgn_tag_site, "Here");
  EXPECT_STREQ(pgn_tags.white_player_name, "Blackburn");
  EXPECT_STREQ(pgn_tags.black_player_name, "Whiteley");
  EXPECT_STREQ(pgn_tags.pgn_tag_white_elo, "2100");
  EXPECT_STREQ(pgn_tags.pgn_tag_black_elo, "2000");
  EXPECT_STREQ(pgn_tags.pgn_tag_round, "3");
  EXPECT_STREQ(pgn_tags.pgn_tag_date, "2024.02.03");
  EXPECT_STREQ(pgn_tags.pgn_tag_result, "1-0");
}

TEST(PgnScan, LongFenValuesAreCutToTheCommandLine) {
  EnsureEngineInitialised();
  // A FEN value that fills the line leaves no room for "setboard " in the command line.
  for (int length : {503, 600}) {
    testing::internal::CaptureStdout();
    PgnFile pgn("[FEN \"" + std::string(length, '8') + "\"]\n1. e4\n");
    int kind = ScanPgnToken(pgn.file, 0);
    // The scan may report the tag line or go straight on to the move; both are accepted.
    if (kind == kPgnTagLine) kind = ScanPgnToken(pgn.file, 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(kind, kPgnMoveToken) << length;
    EXPECT_STREQ(input_line, "e4") << length;
    // Mode -2 answers with the current line number. It is 2, so the long first line was counted
    // once.
    EXPECT_EQ(ScanPgnToken(pgn.file, -2), 2) << length;
  }
  // The tag may have changed the start position, so the usual one is put back for later tests.
  start_fen[0] = '\0';
  SetUpStartPosition(&search_context->ply_state[0]);
  wtm = 1;
}

TEST(PgnScan, LinesOfAnyLengthAreReadWhole) {
  // A comment and a game on one line far longer than the line reader's 511 characters.
  std::string line(1, '{');
  line.append(700, 'c').append(" play 5}");
  Words expected;
  for (int i = 0; i < 150; i++) {
    line += i % 2 ? " Nf6 Ng8" : " Nf3 Ng1";
    expected.insert(expected.end(), {i % 2 ? "Nf6" : "Nf3", i % 2 ? "Ng8" : "Ng1"});
  }
  EXPECT_EQ(MoveTokens(line + "\n"), expected);
  // A word is cut to 511 characters and its remainder is thrown away: the next word is e5, not
  // more of the x run.
  EXPECT_EQ(MoveTokens(std::string(2000, ' ') + "e4 " + std::string(3000, 'x') + " e5"), Words({"e4", std::string(511, 'x'), "e5"}));
}

TEST(PgnScan, LongTagValueIsCutToItsField) {
  PgnFile pgn("[Event \"" + std::string(100, 'x') + "\"]\n");
  EXPECT_EQ(ScanPgnToken(pgn.file, 0), kPgnTagLine);
  // 31 characters and the terminating null fill the field.
  EXPECT_EQ(std::string(pgn_tags.pgn_tag_event), std::string(31, 'x'));
}

TEST(PgnScan, TagValuesAreReadWithTheirEscapes) {
  ScopedValue keep(pgn_tags);
  const std::pair<std::string, std::string> cases[] = {
      {R"([Site "Ba\\ck"])", R"(Ba\ck)"},
      {R"([Site "say \"hi\" now"])", R"(say "hi" now)"},
      {R"([Site "ends in \\"])", R"(ends in \)"},
      {R"([Site "a\b \\\" c"] and "more")", R"(a\b \" c)"},
      // A value longer than its field once its escapes are read is cut to the field.
      {"[Site \"" + std::string(80, '\\') + "\"]", std::string(31, '\\')},
      {"[Site \"" + std::string(20, '\\') + "\"]", std::string(10, '\\')},
      // A string that does not end on its line stores nothing.
      {R"([Site "open \"])", "?"},
  };
  for (const auto& [line, expected] : cases) {
    // A marker that shows whether the scan stored anything. In the last case the only quote left
    // is an escaped one, so the marker must survive.
    std::snprintf(pgn_tags.pgn_tag_site, sizeof pgn_tags.pgn_tag_site, "?");
    PgnFile pgn(line + "\n");
    EXPECT_EQ(ScanPgnToken(pgn.file, 0), kPgnTagLine) << line;
    EXPECT_EQ(std::string(pgn_tags.pgn_tag_site), expected) << line;
  }
}

TEST(PgnScan, WrittenTagsReadBackAsTheyWere) {
  // The values are given by position, so their order has to follow the members of PgnTagSet. They
  // are full of quotes and backslashes, which come back unchanged only if writer and reader agree
  // on the escapes.
  ScopedValue keep(pgn_tags, PgnTagSet{"Cup \"A\"", "C:\\Club", "?", "\\\"", "Smith \\ Jones", "\"Q\"", "1-0",
                                       "2100", "\\\\"});
  // The copy is needed because pgn_tags itself is cleared and filled again below.
  const PgnTagSet written = pgn_tags;
  FILE* file = std::tmpfile();
  WritePgnTagLines(file);
  std::rewind(file);
  // Without this a field that was never read back would still hold its old value and pass.
  pgn_tags = PgnTagSet{};
  ScanPgnToken(nullptr, 0);
  while (ScanPgnToken(file, 0) == kPgnTagLine) {
  }
  std::fclose(file);
  const std::pair<const char*, const char*> fields[] = {
      {written.pgn_tag_event, pgn_tags.pgn_tag_event},
      {written.pgn_tag_site, pgn_tags.pgn_tag_site},
      {written.pgn_tag_round, pgn_tags.pgn_tag_round},
      {written.white_player_name, pgn_tags.white_player_name},
      {written.black_player_name, pgn_tags.black_player_name},
      {written.pgn_tag_result, pgn_tags.pgn_tag_result},
      {written.pgn_tag_white_elo, pgn_tags.pgn_tag_white_elo},
      {written.pgn_tag_black_elo, pgn_tags.pgn_tag_black_elo},
  };
  for (const auto& [before, after] : fields) EXPECT_STREQ(after, before);
}

TEST(PgnScan, LineNumbersAndSkippingTheRestOfALine) {
  PgnFile pgn("1. e4 e5 2. Nf3\n2... Nc6 3. Bb5\n");
  EXPECT_EQ(ScanPgnToken(pgn.file, 0), kPgnMoveToken);
  EXPECT_STREQ(input_line, "e4");
  EXPECT_EQ(ScanPgnToken(pgn.file, -2), 1);
  EXPECT_EQ(ScanPgnToken(pgn.file, -1), kPgnMoveToken);
  EXPECT_STREQ(input_line, "Nc6");
  EXPECT_EQ(ScanPgnToken(pgn.file, -2), 2);
}

TEST(PgnText, CastlingAndPassWords) {
  // The whole text has to match: one check or mate sign may follow, but no other letter. Castling
  // written with the letter O is not accepted here.
  const std::pair<const char*, int> castling[] = {{"0-0", 1},    {"0-0-0", 1}, {"0-0+", 1}, {"0-0#", 1},
                                                  {"0-0-0+", 1}, {"0-0x", 0},  {"0-1", 0},  {"O-O", 0}};
  for (const auto& [text, expected] : castling) EXPECT_EQ(IsDigitCastlingText(text), expected) << text;
  EXPECT_TRUE(IsPassText("pass"));
  EXPECT_TRUE(IsPassText("--"));
  EXPECT_FALSE(IsPassText("-"));
  EXPECT_FALSE(IsPassText("passed"));
}

TEST(PgnText, SixFieldFenFromAStoredStartText) {
  // A stored text may leave fields out. Two blanks before d6 mean an empty castling field, which
  // becomes "-"; missing counters become "0 1", while counters that are present are kept.
  const std::pair<const char*, const char*> cases[] = {
      {"4k3/8/8/8/8/8/8/4K3 w ", "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1"},
      {"4k3/8/8/3pP3/8/8/8/4K3 w  d6", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1"},
      {"r3k2r/8/8/3pP3/8/8/8/R3K2R w Kq d6", "r3k2r/8/8/3pP3/8/8/8/R3K2R w Kq d6 0 1"},
      {"4k3/8/8/8/8/8/8/4K3 b - - 3 40", "4k3/8/8/8/8/8/8/4K3 b - - 3 40"},
  };
  for (const auto& [stored, expected] : cases) {
    char fen[256];
    FormatSixFieldFen(stored, fen, sizeof fen);
    EXPECT_STREQ(fen, expected) << stored;
  }
}

}  // namespace

namespace {

struct MoveWordFixture : testing::Test {
  void SetUp() override {
    EnsureEngineInitialised();
    start_fen[0] = '\0';
    SetUpStartPosition(&search_context->ply_state[0]);
    wtm = 1;
  }
  // Tests of this fixture may change the board, so the start position is set up again for whatever
  // runs next.
  void TearDown() override { SetUp(); }
};

TEST_F(MoveWordFixture, TokensBecomeMovesOfTheSideToMove) {
  // A move number in front and glyphs behind are stripped before the word is matched. The answer
  // is 0 for a word that is no legal move, the empty word included, and -1 for "exit".
  const std::pair<const char*, int32_t> cases[] = {
      {"e4", PackMove(E2, E4, kPawn)},   {"12.Nf3", PackMove(G1, F3, kKnight)},
      {"3...e4", PackMove(E2, E4, kPawn)}, {"Nf3!?", PackMove(G1, F3, kKnight)},
      {"1.d4!", PackMove(D2, D4, kPawn)},  {"e4??", PackMove(E2, E4, kPawn)}, {"Nc3!!", PackMove(B1, C3, kKnight)},
      {"c4?!", PackMove(C2, C4, kPawn)},   {"!?", 0},   {"Nf4?", 0},
      {"-0", 0},   {"$1", 0},   {"*", 0},   {"e5", 0},   {"exit", -1},   {"", 0},
  };
  for (const auto& [token, expected] : cases) EXPECT_EQ(ParseMoveToken(search_context, token, 0, 1), expected) << token;
  // The last argument picks the side: e5 gave 0 for White above and is a pawn move for Black.
  EXPECT_EQ(ParseMoveToken(search_context, "e5", 0, 0), static_cast<int32_t>(PackMove(E7, E5, kPawn)));
  // An illegal move has the form of a move; results, glyphs and move numbers have not.
  const std::pair<const char*, int> shapes[] = {{"Nf4?", 1}, {"12.Qh9", 1}, {"0-0-0!", 1}, {"-0", 0},
                                                {"/2-1/2", 0}, {"$3", 0},   {"14.", 0},     {"!!", 0}};
  // The shape is judged without the board, so "12.Qh9" passes although there is no such square.
  for (const auto& [token, expected] : shapes) EXPECT_EQ(IsMoveShapedToken(token), expected) << token;
}

TEST_F(MoveWordFixture, CastlingWithCheckSignsIsCastling) {
  testing::internal::CaptureStdout();
  ASSERT_EQ(ScanPgnToken(nullptr, 0), 0);
  char fen[] = "setboard 4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1";
  // ExecuteCommand takes its text from input_line, the same buffer the scanner writes its words
  // to.
  std::snprintf(input_line, sizeof input_line, "%s", fen);
  ExecuteCommand(search_context);
  testing::internal::GetCapturedStdout();
  // Castling is packed as a king move of two squares, E1 to G1 or E1 to C1, whichever way it is
  // written.
  const std::pair<const char*, int32_t> cases[] = {
      {"0-0", PackMove(E1, G1, kKing)},    {"0-0+", PackMove(E1, G1, kKing)},  {"0-0#", PackMove(E1, G1, kKing)},
      {"0-0-0", PackMove(E1, C1, kKing)},  {"0-0-0+", PackMove(E1, C1, kKing)}, {"O-O", PackMove(E1, G1, kKing)},
      {"0-0!", PackMove(E1, G1, kKing)},   {"0-0-0+?!", PackMove(E1, C1, kKing)},
  };
  for (const auto& [token, expected] : cases) EXPECT_EQ(ParseMoveToken(search_context, token, 0, 1), expected) << token;
}

TEST_F(MoveWordFixture, WordsOfAPlainFile) {
  FILE* file = std::tmpfile();
  std::fputs("1. e4 junk\ne5 Nf3\n exit d4\n", file);
  std::rewind(file);
  // With 0 as the last argument, words that are no move for White are passed over: "1." before e4,
  // then junk and e5 before Nf3. No move is played on the board, so each word is read against the
  // start position.
  EXPECT_EQ(ReadMoveFromFile(search_context, file, 1, 0), static_cast<int32_t>(PackMove(E2, E4, kPawn)));
  EXPECT_EQ(ReadMoveFromFile(search_context, file, 1, 0), static_cast<int32_t>(PackMove(G1, F3, kKnight)));
  EXPECT_EQ(ReadMoveFromFile(search_context, file, 1, 0), -1);
  std::rewind(file);
  // With 1 as the last argument each such word answers 0 instead: "1." gives 0, e4 its move, junk
  // and e5 give 0 each.
  const int32_t stopping[] = {0, static_cast<int32_t>(PackMove(E2, E4, kPawn)), 0, 0};
  for (int32_t expected : stopping) EXPECT_EQ(ReadMoveFromFile(search_context, file, 1, 1), expected);
  EXPECT_EQ(ReadMoveFromFile(search_context, file, 1, 1), static_cast<int32_t>(PackMove(G1, F3, kKnight)));
  EXPECT_EQ(ReadMoveFromFile(search_context, file, 1, 1), -1);
  std::fclose(file);
  FILE* empty = std::tmpfile();
  // The end of the file answers -1, just as "exit" does.
  EXPECT_EQ(ReadMoveFromFile(search_context, empty, 1, 1), -1);
  std::fclose(empty);
}

}  // namespace
