#include "interface/annotate.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/board.h"
#include "core/files.h"
#include "core/game_state.h"
#include "core/makemove.h"
#include "core/notation.h"
#include "core/printer.h"
#include "core/settings.h"
#include "core/version.h"
#include "core/words.h"
#include "interface/analyze.h"
#include "interface/cmd_protocol.h"
#include "interface/commands.h"
#include "interface/display.h"
#include "interface/game.h"
#include "interface/input.h"
#include "interface/mainloop.h"
#include "interface/pgn.h"
#include "search/format.h"
#include "search/hash.h"
#include "search/iterate.h"
#include "search/ponder.h"
#include "search/root.h"
#include "search/status.h"
#include "search/timecontrol.h"

namespace {

enum class Output { kPgn, kHtml, kLatex };

constexpr int kAnnotationTimeMode = 4;
constexpr int kLastMoveNumber = 999;
constexpr double kMaxMarginPawns = 327.67;  // margins in pawns, either way
constexpr double kMaxMargin = 32767;        // the margin in centipawns, whatever a pawn is worth
constexpr long kMaxSeconds = 360000;        // a hundred hours a search, either way
constexpr long kMaxAlternatives = 1000;     // more than any position has moves

// What the command line asked for, and the two files.
struct AnnotationRequest {
  Output kind;
  const char* line_end;  // written before the line feed of header and variation lines
  FILE* in;
  FILE* out;
  std::string out_name;
  std::string color;  // a side filter ("w", "b", "wb", "bw") or a player's name
  bool by_player;
  int first_move;
  int last_move;
  std::string margin_text;  // the margin in pawns, as the compact score form shows it
  int margin;               // in centipawns
  int time;                 // per search, in hundredths
  int nmoves;               // alternatives: > 0 at most this many with the early stop, < 0 exactly
  int depth_in_force;
  int fixed_time_in_force;
};

// The game being annotated.
struct GameProgress {
  int annotate_side;          // the player's side for a player filter
  int variation_after_white;  // a variation follows White's move, so Black's starts a line
  int searched_depth;         // depth of the first alternative line of this move; 0 unsearched
};

struct ScoredLine {
  VariationLine line;
  int score;
};

bool IsHtml(const AnnotationRequest& r) { return r.kind == Output::kHtml; }
bool IsLatex(const AnnotationRequest& r) { return r.kind == Output::kLatex; }

// Text for the output: HTML and LaTeX escape their special characters.
std::string ForOutput(const AnnotationRequest& r, const char* text) {
  if (IsHtml(r)) return EscapeHtmlText(text);
  if (IsLatex(r)) return EscapeLatexText(text);
  return text;
}

// A tag value for the header: PGN tags are escaped as PGN asks.
std::string TagForOutput(const AnnotationRequest& r, const char* value) {
  return r.kind == Output::kPgn ? EscapeTagValue(value) : ForOutput(r, value);
}

const char* Compact(int score, int wtm) { return FormatScoreCompact(score, wtm); }

// "moves": N, N-M or N- (N to the last move number).
void ParseMoveRange(const char* text, int* first, int* last) {
  *first = std::atoi(text);
  *last = kLastMoveNumber;
  const char* dash = std::strchr(text, '-');
  if (dash && dash[1] >= '0' && dash[1] <= '9') *last = std::atoi(dash + 1);
}

// The game's tags before its tag lines are read.
void ResetGameTags() { pgn_tags = PgnTagSet{"?", "?", "????.??.??", "?", "?", "?", "*", "", ""}; }

// Sets up the start position for the next game; `item` is the reader's last answer,
// whose tag line (already in input_line) belongs to the next game.
void BeginAnnotatedGame(SearchContext* ctx, int item) {
  ponder_move = 0;
  saved_line.pathl = saved_line.found_depth = 0;
  ctx->ply_lines[0].pathl = ctx->ply_lines[0].found_depth = 0;
  start_fen[0] = '\0';
  SetUpStartPosition(&ctx->ply_state[0]);
  ctx->ply_state[1] = ctx->ply_state[0];
  wtm = 1;
  game_move_number = 1;
  ResetGameTags();
  if (item == kPgnTagLine) StorePgnTagLine();
}

// Settles the side or player filter for this game; false (after the message) when it
// cannot be.
bool SettleFilter(const AnnotationRequest& r, GameProgress* game) {
  if (!r.by_player) {
    if (r.color == "w" || r.color == "b" || r.color == "wb" || r.color == "bw") return true;
    PrintForClass(kShowAlways, "invalid color, retry\n");
    return false;
  }
  if (std::strstr(pgn_tags.white_player_name, r.color.c_str())) {
    game->annotate_side = 1;
  } else if (std::strstr(pgn_tags.black_player_name, r.color.c_str())) {
    game->annotate_side = 0;
  } else {
    PrintForClass(kShowAlways, "Player name doesn't match any PGN name tag, retry\n");
    return false;
  }
  return true;
}

bool PassesFilter(const AnnotationRequest& r, const GameProgress& game) {
  if (game_move_number < r.first_move || game_move_number > r.last_move) return false;
  if (r.by_player) return wtm == game.annotate_side;
  return r.color.find(wtm ? 'w' : 'b') != std::string::npos;
}

// The sentence naming what is annotated, `open` and `close` around it.
void WriteFilterSentence(const AnnotationRequest& r, const char* open, const char* close) {
  if (r.by_player) {
    std::fprintf(r.out, "%sannotating for player %s%s%s\n", open, ForOutput(r, r.color.c_str()).c_str(),
                 close, r.line_end);
  } else if (r.color == "bw" || r.color == "wb") {
    std::fprintf(r.out, "%sannotating both black and white moves.%s%s\n", open, close, r.line_end);
  } else if (r.color.find('b') != std::string::npos) {
    std::fprintf(r.out, "%sannotating only black moves.%s%s\n", open, close, r.line_end);
  } else if (r.color.find('w') != std::string::npos) {
    std::fprintf(r.out, "%sannotating only white moves.%s%s\n", open, close, r.line_end);
  }
}

void WriteDocumentHead(const AnnotationRequest& r) {
  if (IsHtml(r)) {
    std::fprintf(r.out, "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\"\n");
    std::fprintf(r.out, "          \"http://www.w3.org/TR/REC-html40/loose.dtd\">\n");
    std::fprintf(r.out, "<HTML>\n");
    std::fprintf(r.out, "<HEAD><TITLE>%s</TITLE>\n", EscapeHtmlText(r.out_name.c_str()).c_str());
    std::fprintf(r.out, "<LINK rev=\"made\" href=\"mailto:annotator@tavrok.invalid\"></HEAD>\n");
    std::fprintf(r.out, "<BODY BGColor=\"#ffffff\" text=\"#000000\" link=\"#0000ee\" vlink=\"#551a8b\">\n");
  } else if (IsLatex(r)) {
    WriteLatexPreamble(r.out);
  }
}

// Ends the document once, after the last game.
void WriteDocumentEnd(const AnnotationRequest& r) {
  if (IsHtml(r)) std::fprintf(r.out, "</BODY>\n</HTML>\n");
  if (IsLatex(r)) std::fprintf(r.out, "\n\n\\end{document}\n");
}

void WriteGameHeader(const AnnotationRequest& r) {
  const PgnTagSet& t = pgn_tags;
  auto tag = [&](const char* value) { return TagForOutput(r, value); };
  if (IsLatex(r)) {
    std::fprintf(r.out, "\\textbf{\\sc %s %s -- %s %s}%s\n", tag(t.white_player_name).c_str(),
                 tag(t.pgn_tag_white_elo).c_str(), tag(t.black_player_name).c_str(),
                 tag(t.pgn_tag_black_elo).c_str(), r.line_end);
    std::fprintf(r.out, "{\\em %s, %s}%s\n", tag(t.pgn_tag_site).c_str(), tag(t.pgn_tag_date).c_str(),
                 r.line_end);
    std::fprintf(r.out, "{\\small %s, Round: %s}%s\n", tag(t.pgn_tag_event).c_str(),
                 tag(t.pgn_tag_round).c_str(), r.line_end);
    std::fprintf(r.out, "\\begin{mainline}{%s}{Tavrok v%s}\n", tag(t.pgn_tag_result).c_str(), kVersionString);
    return;
  }
  const struct {
    const char* name;
    const char* value;
  } tags[] = {
      {"Event", t.pgn_tag_event},     {"Site", t.pgn_tag_site},          {"Date", t.pgn_tag_date},
      {"Round", t.pgn_tag_round},     {"White", t.white_player_name},    {"WhiteElo", t.pgn_tag_white_elo},
      {"Black", t.black_player_name}, {"BlackElo", t.pgn_tag_black_elo}, {"Result", t.pgn_tag_result}};
  for (const auto& row : tags)
    std::fprintf(r.out, "[%s \"%s\"]%s\n", row.name, tag(row.value).c_str(), r.line_end);
  std::fprintf(r.out, "[Annotator \"Tavrok v%s\"]%s\n", kVersionString, r.line_end);
  if (r.kind == Output::kPgn && start_fen[0]) {
    // A set-up game keeps its position, or readers would replay it from the start.
    char fen[256];
    FormatSixFieldFen(start_fen, fen, sizeof fen);
    std::fprintf(r.out, "[SetUp \"1\"]\n[FEN \"%s\"]\n", EscapeTagValue(fen).c_str());
  }
  WriteFilterSentence(r, "{", "}");
  std::fprintf(r.out, "{using a scoring margin of %s pawns.}%s\n", r.margin_text.c_str(), r.line_end);
  std::fprintf(r.out, "{search time limit is %s}%s\n%s\n", FormatClockCompact(r.time), r.line_end,
               r.line_end);
}

void WriteGameTrailer(SearchContext* ctx, const AnnotationRequest& r) {
  std::fprintf(r.out, "\n       %s %s\n", ForOutput(r, pgn_tags.pgn_tag_result).c_str(), r.line_end);
  if (IsHtml(r)) std::fprintf(r.out, "%s\n", r.line_end);
  if (!IsLatex(r)) return;
  WriteLatexBoardDiagram(ctx, wtm, r.out);
  std::fprintf(r.out, "\\end{mainline}\n");
  // Opened apart from the sentence: a colour word the filter refused has none.
  std::fprintf(r.out, "\\begin{flushright}{\\small ");
  WriteFilterSentence(r, "", "");
  std::fprintf(r.out, "using a scoring margin of %s pawns.%s\n", r.margin_text.c_str(), r.line_end);
  std::fprintf(r.out, "search time limit is %s%s\n", FormatClockCompact(r.time), r.line_end);
  std::fprintf(r.out, " } \\end{flushright}");
}

// One search of the game position for the side to move, with the tables wiped, in the
// annotation time mode; the command's limits are back in force afterwards.
ScoredLine SearchForAnnotation(SearchContext* ctx, const AnnotationRequest& r, int time, int depth,
                               int root_list_ready) {
  fixed_move_time = time;
  depth_limit = depth;
  WipeHashTables();
  ctx->ply_state[1] = ctx->ply_state[0];
  searching_own_move = 1;
  int score = RunDeepeningLoop(wtm, kAnnotationTimeMode, root_list_ready);
  searching_own_move = 0;
  fixed_move_time = r.time;
  depth_limit = r.depth_in_force;
  return {ctx->ply_lines[0], score};
}

void RemoveRootMove(PackedMove move) {
  for (int i = 0; i < root_move_count; i++) {
    if (root_move_list[i].candidate_move != move) continue;
    for (int j = i; j + 1 < root_move_count; j++) root_move_list[j] = root_move_list[j + 1];
    root_move_count--;
    return;
  }
}

// One variation: depth, score, the line from the game position and its assessment.
void WriteVariation(SearchContext* ctx, const AnnotationRequest& r, const ScoredLine& s) {
  std::string score = Compact(s.score, wtm);
  std::string moves = ForOutput(r, FormatVariationText(ctx, wtm, s.line));
  const char* symbol = FormatAssessmentSymbol(s.score, wtm, IsHtml(r), IsLatex(r));
  if (IsLatex(r)) {
    std::fprintf(r.out, "   \\begin{variation}\\{%d:%s\\}", s.line.found_depth, score.c_str());
    std::fprintf(r.out, " %s", moves.c_str());
    std::fprintf(r.out, " %s\n   \\end{variation}\n", symbol);
  } else {
    std::fprintf(r.out, "                ({%d:%s}", s.line.found_depth, score.c_str());
    std::fprintf(r.out, " %s", moves.c_str());
    std::fprintf(r.out, " %s)%s\n", symbol, r.line_end);
  }
}

// Ends White's move line before a variation, once.
void EndWhiteMoveLine(const AnnotationRequest& r, GameProgress* game) {
  if (!wtm || game->variation_after_white) return;
  std::fprintf(r.out, "%s\n", r.line_end);
  game->variation_after_white = 1;
}

// Searches the position before `played` and writes the variations when the move played
// falls short of the best by more than the margin.
void AnnotateMove(SearchContext* ctx, const AnnotationRequest& r, GameProgress* game, PackedMove played) {
  ctx->ply_state[1] = ctx->ply_state[0];  // the root list is built at ply 1
  RankRootMoves(wtm);
  int best_played = -999999;
  bool found = false;
  ScoredLine played_line{};
  std::vector<ScoredLine> lines;
  size_t counted = 0;
  int wanted = std::abs(r.nmoves);
  for (int k = 0; k < wanted && root_move_count > 0; k++) {
    int time = k == 0 ? r.time : 3 * r.time;
    int depth = k == 0 ? r.depth_in_force : lines[0].line.found_depth;
    PrintForClass(kShowAlways, "\n              Searching all legal moves.");
    PrintForClass(kShowAlways, "----------------------------------\n");
    ScoredLine line = SearchForAnnotation(ctx, r, time, depth, 1);
    if (line.line.pathl == 0) break;  // the search adopted no move: nothing to compare
    lines.push_back(line);
    if (line.line.moves[1] == played) {
      best_played = line.score;
      played_line = line;
      found = true;
    }
    RemoveRootMove(line.line.moves[1]);
    if (root_move_count == 0) {
      counted = lines.size();
      break;
    }
    if (r.nmoves > 0 && r.margin >= 0 && line.score < best_played + r.margin) break;
    counted = lines.size();
  }
  if (lines.empty()) return;
  int first_depth = lines[0].line.found_depth;
  game->searched_depth = first_depth;
  if (!found) {
    PrintForClass(kShowAlways, "\n              Searching only the move played in game.");
    PrintForClass(kShowAlways, "--------------------\n");
    root_move_list[0] = RootMoveEntry{0, played, 0};
    root_move_count = 1;
    int time = first_depth == r.depth_in_force ? r.time : 3 * r.time;
    played_line = SearchForAnnotation(ctx, r, time, first_depth, 1);
    best_played = played_line.score;
  }
  const ScoredLine& best = lines[0];
  if (played_line.line.found_depth <= 1 || played_line.line.pathl < 1) return;
  if (best_played + r.margin >= best.score) return;
  if (best.line.moves[1] == played && r.margin >= 0 && r.nmoves == 1) return;

  EndWhiteMoveLine(r, game);
  if (IsHtml(r)) WriteHtmlBoardDiagram(ctx, wtm, r.out);
  if (IsLatex(r)) WriteLatexBoardDiagram(ctx, wtm, r.out);
  WriteVariation(ctx, r, played_line);
  for (size_t i = 0; i < counted; i++)
    if (lines[i].line.moves[1] != played) WriteVariation(ctx, r, lines[i]);
  if (IsHtml(r)) std::fprintf(r.out, "<br>\n");
}

// The display mask for the rest of a scope.
struct ScopedDisplayMask {
  explicit ScopedDisplayMask(int mask) : saved(display_class_mask) { display_class_mask = mask; }
  ~ScopedDisplayMask() { display_class_mask = saved; }
  int saved;
};

// A move suggested in a comment or variation of the game, searched alone.
void SearchSuggestion(SearchContext* ctx, const AnnotationRequest& r, GameProgress* game, const char* token) {
  int32_t move = ParseMoveToken(ctx, token, 0, wtm);
  if (move <= 0) return;
  PrintForClass(kShowAlways, "\n              Searching only the move suggested.");
  PrintForClass(kShowAlways, "--------------------\n");
  root_move_filter = move;
  ScoredLine s = SearchForAnnotation(ctx, r, 3 * r.time, game->searched_depth, 0);
  root_move_filter = 0;
  if (s.line.found_depth <= 1 || s.line.pathl < 1) return;
  EndWhiteMoveLine(r, game);
  std::fprintf(r.out, "                ({suggested %d:%s}", s.line.found_depth, Compact(s.score, wtm));
  // The line's moves without move numbers.
  ScopedDisplayMask plain(display_class_mask & ~kShowMoveNumbers);
  std::fprintf(r.out, "%s", ForOutput(r, FormatVariationText(ctx, wtm, s.line)).c_str());
  std::fprintf(r.out, " %s)%s\n", FormatAssessmentSymbol(s.score, wtm, IsHtml(r), IsLatex(r)), r.line_end);
}

// Writes the move as the main line shows it.
void WriteMainLineMove(const AnnotationRequest& r, GameProgress* game, const char* text) {
  std::string move = ForOutput(r, text);
  if (game->variation_after_white)
    std::fprintf(r.out, "%3d.%s%8s\n", game_move_number, wtm ? "" : "     ...", move.c_str());
  else if (wtm)
    std::fprintf(r.out, "%3d.%8s", game_move_number, move.c_str());
  else
    std::fprintf(r.out, "%8s\n", move.c_str());
  game->variation_after_white = 0;
}

// Annotates the moves of one game, the first move token in input_line. Answers the
// reader's item that ended the game's moves.
int AnnotateGameMoves(SearchContext* ctx, const AnnotationRequest& r, GameProgress* game) {
  // A set-up game with Black to move starts its line with the move number.
  game->variation_after_white = !wtm;
  int item = kPgnMoveToken;
  for (;;) {
    int32_t move = ParseMoveToken(ctx, input_line, 0, wtm);
    if (move <= 0) {
      if (IsMoveShapedToken(input_line)) {
        char where[160];
        std::snprintf(where, sizeof where, wtm ? "%d. %.120s" : "%d... %.120s", game_move_number, input_line);
        PrintRefusal("illegal move", where,
                     "illegal move %s: the game is annotated up to the move before it.\n", where);
      }
      return item;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%s", FormatMoveText(ctx, move, 0, wtm));
    WriteRecordSlot(CurrentRecordSlot(), text);
    game_has_moves = 1;
    PrintForClass(kShowAlways, "%s(%d): %s\n", SideName(wtm), game_move_number, text);
    WriteMainLineMove(r, game, text);
    game->searched_depth = 0;
    if (PassesFilter(r, *game)) AnnotateMove(ctx, r, game, move);
    for (item = ScanPgnToken(r.in, 1); item == kPgnVariation; item = ScanPgnToken(r.in, 1)) {
      std::string token = input_line;
      if (game->searched_depth) SearchSuggestion(ctx, r, game, token.c_str());
    }
    if (game->variation_after_white && !IsLatex(r)) std::fprintf(r.out, "%s\n", r.line_end);
    ApplyRootMove(ctx, move, wtm);
    wtm = !wtm;
    if (wtm) game_move_number++;
    if (item != kPgnMoveToken) return item;
    std::fflush(r.out);
  }
}

// Reads the command line into `r`; false after the usage line.
bool ReadAnnotationRequest(AnnotationRequest* r) {
  int count = SplitIntoWords(input_line, command_words, " \t;");
  // The margin stays a score, the time (three times over for the alternatives) a clock
  // reading, and the count of alternatives a count that can be negated.
  double pawns = 0;
  long seconds = 0, nmoves = 1;
  if (count < 6 || !ReadNumberInRange(command_words[4], -kMaxMarginPawns, kMaxMarginPawns, &pawns) ||
      !ReadIntegerInRange(command_words[5], -kMaxSeconds, kMaxSeconds, &seconds) ||
      (count > 6 && !ReadIntegerInRange(command_words[6], -kMaxAlternatives, kMaxAlternatives, &nmoves))) {
    std::printf("usage: annotate <file> <color> <moves> <margin> <time> [nmoves]\n");
    std::fflush(stdout);
    return false;
  }
  const char* word = command_words[0];
  r->kind = std::strcmp(word, "annotateh") == 0   ? Output::kHtml
            : std::strcmp(word, "annotatet") == 0 ? Output::kLatex
                                                  : Output::kPgn;
  r->line_end = IsHtml(*r) ? "<br>" : IsLatex(*r) ? "\\\\" : "";
  r->color = command_words[2];
  r->by_player = r->color.size() > 2;
  ParseMoveRange(command_words[3], &r->first_move, &r->last_move);
  r->margin = static_cast<int>(std::clamp(pawns * pawn_value, -kMaxMargin, kMaxMargin));
  r->margin_text = Compact(r->margin, 1);
  r->time = static_cast<int>(100 * seconds);
  r->nmoves = nmoves == 0 ? 1 : static_cast<int>(nmoves);
  r->depth_in_force = depth_limit;
  r->fixed_time_in_force = fixed_move_time;
  return true;
}

// The command word of the output kind, for messages.
const char* CommandName(const AnnotationRequest& r) {
  return IsHtml(r) ? "annotateh" : IsLatex(r) ? "annotatet" : "annotate";
}

// Opens the games to read (a regular file only: a directory or a device is no file of
// games) and creates the output; false, with nothing created, when either fails.
bool OpenAnnotationFiles(AnnotationRequest* r) {
  if (RefuseLongFileName(CommandName(*r), 1, " \t;")) return false;
  std::string in_name = command_words[1];
  r->in = OpenRegularFile(in_name.c_str());
  if (r->in == nullptr) {
    PrintForClass(kShowAlways, "unable to open %s for input\n", in_name.c_str());
    return false;
  }
  r->out_name = in_name + (IsHtml(*r) ? ".html" : IsLatex(*r) ? ".tex" : ".qvt");
  r->out = std::fopen(r->out_name.c_str(), "wb");
  if (r->out == nullptr) {
    PrintForClass(kShowAlways, "unable to open %s for output\n", r->out_name.c_str());
    std::fclose(r->in);
    return false;
  }
  return true;
}

// Reads the games and annotates each, until the end of the file or a filter error.
void AnnotateGames(SearchContext* ctx, const AnnotationRequest& r) {
  ScanPgnToken(nullptr, 0);
  int item = ScanPgnToken(r.in, 0);
  while (item != kPgnEnd) {
    BeginAnnotatedGame(ctx, item);
    while (item == kPgnTagLine) item = ScanPgnToken(r.in, 0);
    if (item == kPgnEnd) return;
    GameProgress game{};
    WriteGameHeader(r);
    if (!SettleFilter(r, &game)) {
      // The game's header is written: its trailer closes it, so the file stays whole.
      WriteGameTrailer(ctx, r);
      return;
    }
    item = AnnotateGameMoves(ctx, r, &game);
    WriteGameTrailer(ctx, r);
    std::fflush(r.out);
    // What is left of a game after a move that is not legal, or after its result, is
    // not another game: the next one begins at its tag lines.
    while (item == kPgnMoveToken) item = ScanPgnToken(r.in, 0);
  }
}

}  // namespace

int RunAnnotateCommand(SearchContext* ctx) {
  AnnotationRequest r{};
  if (!ReadAnnotationRequest(&r) || !OpenAnnotationFiles(&r)) return kCommandDone;
  // The game in progress keeps its log and record: the annotated games are a new one.
  BeginNextGame(0);
  WriteDocumentHead(r);
  int swindle_before = swindle_enabled;
  int fen_tags_before = pgn_fen_tags_returned;
  in_annotation = 1;
  swindle_enabled = 0;
  ponder_enabled = 0;  // stays off afterwards
  pgn_fen_tags_returned = 0;
  fixed_move_time = r.time;
  RunOutsideAnalysis([&] { AnnotateGames(ctx, r); });
  WriteDocumentEnd(r);
  std::fclose(r.in);
  std::fclose(r.out);
  in_annotation = 0;
  swindle_enabled = swindle_before;
  pgn_fen_tags_returned = fen_tags_before;
  fixed_move_time = r.fixed_time_in_force;
  depth_limit = r.depth_in_force;
  return kCommandDone;
}

void WriteHtmlBoardDiagram(SearchContext* ctx, int wtm, FILE* file) {
  // By piece code + 7: Black's queen first, White's queen last.
  static constexpr const char* kImageMen[] = {"bq", "br", "bb", "", "bk", "bn", "bp", "sq",
                                              "wp", "wn", "wk", "", "wb", "wr", "wq"};
  static constexpr const char* kAltText[] = {"*Q", "*R", "*B", "", "*K", "*N", "*P", " ",
                                             "P",  "N",  "K",  "", "B",  "R",  "Q"};
  std::fprintf(file, "<br>\n<TABLE Border=1 CellSpacing=0 CellPadding=0>\n\n");
  for (int rank = 7; rank >= 0; rank--) {
    std::fprintf(file, "<TR>\n");
    for (int f = 0; f < 8; f++) {
      int man = ctx->current_board.board[SquareAt(rank, f)] + 7;
      const char* colour = (rank % 2) != (f % 2) ? "w" : "b";
      std::fprintf(file, "<TD><IMG ALT=\"%s\" SRC=\"bitmaps/%s%s.gif\"></TD>\n", kAltText[man], colour,
                   kImageMen[man]);
    }
    std::fprintf(file, "</TR>\n\n");
  }
  std::fprintf(file, "</TABLE>\n");
  std::fputs(wtm ? "<H2>White to move.</H2>\n" : "<H2>Black to move.</H2>\n", file);
  std::fprintf(file, "<BR>\n");
}

void WriteLatexPreamble(FILE* file) {
  static constexpr const char* kLines[] = {
      "\\documentclass[12pt,twocolumn]{article}\n",
      "% This is a LaTeX file generated by Tavrok \n",
      "% You must have the \"chess12\" package to typeset this file.\n",
      "\n",
      "\\usepackage{times}\n",
      "\\usepackage{a4wide}\n",
      "\\usepackage{chess}\n",
      "\\usepackage{bdfchess}\n",
      "\\usepackage[T1]{fontenc}\n",
      "\n",
      "\\setlength{\\columnsep}{7mm}\n",
      "\\setlength{\\parindent}{0pt}\n",
      "\n",
      "% Macros for variations and diagrams:\n",
      "\\newenvironment{mainline}[2]{\\bf\\newcommand{\\result}{#1}%\n",
      "\\newcommand{\\commentator}{#2}\\begin{chess}}%\n",
      "{\\end{chess}\\finito{\\result}{\\commentator}}\n",
      "\\newenvironment{variation}{[\\begingroup\\rm\\ignorespaces}%\n",
      "{\\endgroup]\\ignorespaces\\newline}\n",
      "\\newcommand{\\finito}[2]{{\\bf\\hfill#1\\hfill[#2]\\par}}\n",
      "\\setlength{\\parindent}{0pt}\n",
      "\\newenvironment{diagram}{\\begin{nochess}}{$$\\showboard$$\\end{nochess}}\n",
      "\n\n\\begin{document}\n\n",
  };
  for (const char* line : kLines) std::fputs(line, file);
}

void WriteLatexBoardDiagram(SearchContext* ctx, int wtm, FILE* file) {
  static constexpr char kLetters[] = "qrb?knp PNK?BRQ";  // by piece code + 7
  std::fprintf(file, "\\begin{diagram}\n\\board\n");
  for (int rank = 7; rank >= 0; rank--) {
    char squares[9] = {};
    for (int f = 0; f < 8; f++) {
      int code = ctx->current_board.board[SquareAt(rank, f)];
      squares[f] = code ? kLetters[code + 7] : (f % 2) == (rank % 2) ? '*' : ' ';
    }
    std::fprintf(file, "   {%s}\n", squares);
  }
  std::fprintf(file, "\\end{diagram}\n");
  std::fprintf(file, "\\begin{center} \\begin{nochess}\n  {\\small ");
  std::fputs(wtm ? "White to move.\n" : "Black to move.\n", file);
  std::fprintf(file, "}\n \\end{nochess}\\end{center} \n\n");
  std::fprintf(file, "\n");
}

const char* FormatAssessmentSymbol(int score, int wtm, int html, int latex) {
  static constexpr const char* kForms[][3] = {
      {"+-", "$18", "\\wdecisive"}, {"+/-", "$16", "\\wupperhand"}, {"+=", "$14", "\\wbetter"},
      {"=", "$10", "\\equal"},      {"=+", "$15", "\\bbetter"},     {"-/+", "$17", "\\bupperhand"},
      {"-+", "$19", "\\bdecisive"},
  };
  int s = wtm ? score : -score;
  int row = s > 150 ? 0 : s > 70 ? 1 : s > 30 ? 2 : s >= -30 ? 3 : s >= -70 ? 4 : s >= -150 ? 5 : 6;
  return kForms[row][latex ? 2 : html ? 0 : 1];
}

namespace {

struct CharacterReplacement {
  char c;
  const char* text;
};

// `text` with each character of `table` replaced by its text.
template <size_t N>
std::string ReplaceCharacters(const char* text, const CharacterReplacement (&table)[N]) {
  std::string out;
  for (const char* p = text; *p; p++) {
    const char* replacement = nullptr;
    for (const CharacterReplacement& row : table)
      if (row.c == *p) replacement = row.text;
    if (replacement)
      out += replacement;
    else
      out += *p;
  }
  return out;
}

constexpr CharacterReplacement kHtmlEntities[] = {
    {'<', "&lt;"}, {'>', "&gt;"}, {'&', "&amp;"}, {'"', "&quot;"}};
constexpr CharacterReplacement kLatexEscapes[] = {
    {'\\', "\\textbackslash{}"},
    {'^', "\\^{}"},
    {'~', "\\~{}"},
    {'{', "\\{"},
    {'}', "\\}"},
    {'$', "\\$"},
    {'&', "\\&"},
    {'#', "\\#"},
    {'_', "\\_"},
    {'%', "\\%"},
};

}  // namespace

std::string EscapeHtmlText(const char* text) { return ReplaceCharacters(text, kHtmlEntities); }

std::string EscapeLatexText(const char* text) { return ReplaceCharacters(text, kLatexEscapes); }
