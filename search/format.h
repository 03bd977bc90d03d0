// Short fixed formats for scores and clock readings. Each routine returns its own
// static buffer, valid until its next call.
#pragma once

// Score of the side to move shown from White's view, seven columns ("  -1.50",
// "  Mat02", "   Mate", " +infnty").
const char* FormatScoreColumn(int score, int wtm);
// The same without leading blanks.
const char* FormatScoreCompact(int score, int wtm);
// Hundredths of a second as hours and minutes ("%3u:%02u").
const char* FormatHoursMinutes(unsigned time);
// Hundredths of a second: seconds with two decimals below a minute, else minutes and seconds.
const char* FormatClockColumn(unsigned time);
// The same without leading blanks.
const char* FormatClockCompact(unsigned time);
