// PGN reading and writing: the current game's tags, the token reader that splits a
// PGN file into tag lines and move-text tokens (skipping comments, variations, move
// numbers and glyphs), the routines that turn tokens and plain words into moves, and
// the "savegame" writer.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "core/context.h"
#include "core/game_state.h"  // PgnTagSet and pgn_tags, which learning reads too
#include "core/types.h"

// Token reader state, kept between calls for one file at a time.
extern std::string pgn_line_buffer;  // the current line, of any length (its unread rest from pgn_line_offset)
extern size_t pgn_line_offset;       // where the unread rest of pgn_line_buffer begins
extern int pgn_line_number;        // lines read from the current file
extern int pgn_in_move_text;       // 1 while tokens come from the rest of the current line
extern int pgn_play_weight;        // the number after "play" in a comment following the last move token
extern int pgn_fen_tags_returned;  // 1: a FEN tag line is returned like any other (book building sets up
                                   // the position itself); 0: it runs "setboard" on the game

// Stores the value of the tag line in input_line as ScanPgnToken does, its escapes read
// ("\\" is one backslash, "\"" a quote); a FEN tag sets up its position. Answers 1 for
// a FEN tag.
int StorePgnTagLine();

// A tag value with '"' and '\' escaped as PGN asks.
std::string EscapeTagValue(const char* value);

// Sets the Result tag ("1-0", "0-1", "1/2-1/2").
void SetPgnResult(const char* result);

// Results of ScanPgnToken.
inline constexpr int kPgnEnd = -1;       // end of the file
inline constexpr int kPgnMoveToken = 0;  // a move-text token in input_line
inline constexpr int kPgnTagLine = 1;    // a tag line in input_line
inline constexpr int kPgnVariation = 2;  // mode 1: first word of a comment or variation

// Without a file resets the reader and answers 0. Mode -2 answers pgn_line_number;
// mode -1 drops the rest of the current line, then reads as mode 0; modes 0 and 1
// deliver the next tag line or token in input_line (mode 1 also the first word of a
// comment or variation).
int ScanPgnToken(FILE* file, int mode);

// The move a token names for `side` at `ply`: 0 when it is no move, -1 for "exit".
// Annotation marks after the move ("!", "?", "!!", "??", "!?", "?!") are no part of it.
int32_t ParseMoveToken(SearchContext* ctx, const char* token, int ply, int side);

// 1 when a token, its move number and annotation marks aside, has the form of a move
// (it begins with a letter, or is castling with zeros): a token that ParseMoveToken
// then answers 0 for is an illegal move, not a result or a glyph.
int IsMoveShapedToken(const char* token);

// Reads blank-delimited words of a plain text file until one is a move for `side`
// at ply 0. A word that is no move answers 0 when `stop_at_non_move` is set. "exit"
// and the end of the file answer -1.
int32_t ReadMoveFromFile(SearchContext* ctx, FILE* file, int side, int stop_at_non_move);

// 1 for "0-0" and "0-0-0", also with a "+" or "#" after them.
int IsDigitCastlingText(const char* text);

// 1 for the words that stand for a side giving up its turn: "pass" and "--".
int IsPassText(const char* text);

// The six-field FEN of a stored start text (placement, side, castling or "-",
// en passant or "-", and the two counters 0 and 1) into `out`.
void FormatSixFieldFen(const char* start_text, char* out, size_t out_size);

// The nine tag lines of the current game (Event, Site, today's Date, Round, White,
// WhiteElo, Black, BlackElo, Result), values escaped as PGN strings.
void WritePgnTagLines(FILE* out);

// "savegame" [file]: writes the current game as PGN.
int RunSavegameCommand(SearchContext* ctx);
