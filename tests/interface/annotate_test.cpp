// Annotation output pieces: assessment symbols, the escapes of HTML and LaTeX text,
// and the two board diagrams.
#include "interface/annotate.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/test_positions.h"

namespace {

TEST(Assessment, SymbolsGlyphsAndMacrosByScoreFromWhitesSide) {
  // Each threshold is tried from both sides, and the limit itself belongs to the milder symbol:
  // 150 is still "+/-", 151 is "+-". The bands mirror around zero.
  const struct {
    int score;
    int wtm;
    const char* html;
    const char* pgn;
    const char* latex;
  } cases[] = {
      {151, 1, "+-", "$18", "\\wdecisive"},
      {150, 1, "+/-", "$16", "\\wupperhand"},
      {71, 1, "+/-", "$16", "\\wupperhand"},
      {70, 1, "+=", "$14", "\\wbetter"},
      {31, 1, "+=", "$14", "\\wbetter"},
      {30, 1, "=", "$10", "\\equal"},
      {-30, 1, "=", "$10", "\\equal"},
      {-31, 1, "=+", "$15", "\\bbetter"},
      {-70, 1, "=+", "$15", "\\bbetter"},
      {-71, 1, "-/+", "$17", "\\bupperhand"},
      {-150, 1, "-/+", "$17", "\\bupperhand"},
      {-151, 1, "-+", "$19", "\\bdecisive"},
      // Black to move: the score is turned to White's side.
      {151, 0, "-+", "$19", "\\bdecisive"},
      {-70, 0, "+=", "$14", "\\wbetter"},
  };
  for (const auto& c : cases) {
    // The last two arguments pick the notation: 1, 0 gives HTML text, 0, 0 the PGN glyph and 1, 1
    // the LaTeX macro.
    EXPECT_STREQ(FormatAssessmentSymbol(c.score, c.wtm, 1, 0), c.html) << c.score << " " << c.wtm;
    EXPECT_STREQ(FormatAssessmentSymbol(c.score, c.wtm, 0, 0), c.pgn) << c.score << " " << c.wtm;
    EXPECT_STREQ(FormatAssessmentSymbol(c.score, c.wtm, 1, 1), c.latex) << c.score << " " << c.wtm;
  }
}

TEST(Assessment, HtmlAndLatexEscapes) {
  EXPECT_EQ(EscapeHtmlText("<b>A & \"B\"</b> Qxf7#"), "&lt;b&gt;A &amp; &quot;B&quot;&lt;/b&gt; Qxf7#");
  // The replacements themselves contain special characters, so the text must be escaped in one
  // pass: a second look at "\textbackslash{}" would escape its own braces.
  EXPECT_EQ(EscapeLatexText("\\ { } $ & # ^ _ % ~ Qxf7# e8=Q+"),
            "\\textbackslash{} \\{ \\} \\$ \\& \\# \\^{} \\_ \\% \\~{} Qxf7\\# e8=Q+");
}

// Collects what a diagram writer prints. The rewind is required between writing and reading the
// same stream, and c is an int so that EOF stays distinct from a 0xFF byte.
std::string Captured(void (*write)(SearchContext*, int, FILE*), int wtm) {
  FILE* file = std::tmpfile();
  write(search_context, wtm, file);
  std::rewind(file);
  std::string text;
  for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
  std::fclose(file);
  return text;
}

TEST(Diagrams, HtmlImagesAndAltTexts) {
  SetTestPosition("4k3/8/8/8/8/8/8/4K1N1 b - -");
  std::string html = Captured(WriteHtmlBoardDiagram, 0);
  const std::string head = "<br>\n<TABLE Border=1 CellSpacing=0 CellPadding=0>\n\n<TR>\n<TD>";
  const std::string tail = "</TR>\n\n</TABLE>\n<H2>Black to move.</H2>\n<BR>\n";
  EXPECT_EQ(html.substr(0, head.size()), head);
  EXPECT_EQ(html.substr(html.size() - tail.size()), tail);
  // a8 light and empty, e8 Black's king on a light square, e1 and g1 dark.
  EXPECT_NE(html.find("<TR>\n<TD><IMG ALT=\" \" SRC=\"bitmaps/wsq.gif\"></TD>\n<TD><IMG ALT=\" \" "
                      "SRC=\"bitmaps/bsq.gif\">"),
            std::string::npos);
  // The first letter of the image name is the square's colour, the second the piece's: "wbk" is a
  // black king on a light square. The star in the ALT text marks Black's pieces.
  EXPECT_NE(html.find("<TD><IMG ALT=\"*K\" SRC=\"bitmaps/wbk.gif\"></TD>\n"), std::string::npos) << html;
  // The neighbours e1, f1 and g1 in one string also prove their order within the row.
  EXPECT_NE(
      html.find(
          "<TD><IMG ALT=\"K\" SRC=\"bitmaps/bwk.gif\"></TD>\n<TD><IMG ALT=\" \" SRC=\"bitmaps/wsq.gif\">"
          "</TD>\n<TD><IMG ALT=\"N\" SRC=\"bitmaps/bwn.gif\"></TD>\n"),
      std::string::npos)
      << html;
}

// Black's pieces are lower case and White's upper case. A dark empty square is a star, a light one
// a blank, so rank 8 with a rook on a8 and a king on e8 reads "r* *k* *".
TEST(Diagrams, LatexBoardMarksDarkEmptySquares) {
  SetTestPosition("r3k3/8/8/8/8/8/8/4K1N1 w - -");
  EXPECT_EQ(Captured(WriteLatexBoardDiagram, 1),
            "\\begin{diagram}\n\\board\n"
            "   {r* *k* *}\n   {* * * * }\n   { * * * *}\n   {* * * * }\n"
            "   { * * * *}\n   {* * * * }\n   { * * * *}\n   {* * K N }\n"
            "\\end{diagram}\n\\begin{center} \\begin{nochess}\n  {\\small White to move.\n}\n"
            " \\end{nochess}\\end{center} \n\n\n");
}

}  // namespace
