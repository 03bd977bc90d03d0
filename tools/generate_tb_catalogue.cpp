// Generates the tablebase sources that are data: the catalogue's fixed rows
// (tablebase/catalogue_rows.inc) and the index functions, one per table side, with
// their declarations (tablebase/index/members*.{h,cpp}).
//
//   tavrok_tbgen ROOT          writes the files under the source tree ROOT
//   tavrok_tbgen --check ROOT  exits 1 when a checked-in file differs from what it writes
//
// The rows come from the order of the tables, the flag lists and the stored counts that
// fall short of the index space; every other stored count is the side's index space.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tablebase/catalogue.h"
#include "tablebase/index/scheme.h"

namespace {

// Men by rank, lowest first.
constexpr const char* kMen = "pnbrq";

std::vector<std::string> OneManSets() {
  std::vector<std::string> sets;
  for (int x = 0; x < 5; ++x) sets.push_back(std::string(1, kMen[x]));
  return sets;
}

// Two men, the higher written first: for each higher man, the lower from p up to it.
std::vector<std::string> TwoManSets() {
  std::vector<std::string> sets;
  for (int x = 0; x < 5; ++x) {
    for (int y = 0; y <= x; ++y) sets.push_back(std::string{kMen[x], kMen[y]});
  }
  return sets;
}

int RankOfMan(char c) { return static_cast<int>(std::strchr(kMen, c) - kMen); }

// Three men: for each highest man, the two-man sets below it in their order.
std::vector<std::string> ThreeManSets() {
  std::vector<std::string> sets;
  for (int x = 0; x < 5; ++x) {
    for (const std::string& pair : TwoManSets()) {
      if (RankOfMan(pair[0]) <= x) sets.push_back(kMen[x] + pair);
    }
  }
  return sets;
}

bool HasPawn(const std::string& set) { return set.find('p') != std::string::npos; }
bool IsDoubled(const std::string& set) { return set.size() == 2 && set[0] == set[1]; }
bool RepeatsAMan(const std::string& set) { return set[0] == set[1] || set[1] == set[2]; }

std::string Signature(const std::string& first, const std::string& second) {
  return "k" + first + "k" + second;
}

// The 440 signatures in catalogue order.
std::vector<std::string> CatalogueSignatures() {
  std::vector<std::string> sig = {""};  // entry 0
  const auto ones = OneManSets(), twos = TwoManSets(), threes = ThreeManSets();
  for (const auto& x : ones) sig.push_back(Signature(x, ""));
  for (int x = 0; x < 5; ++x) {
    for (int w = 0; w <= x; ++w) sig.push_back(Signature(ones[x], ones[w]));
  }
  for (const auto& xy : twos) sig.push_back(Signature(xy, ""));
  for (const auto& xy : twos) {
    for (const auto& w : ones) sig.push_back(Signature(xy, w));
  }
  for (const auto& xyz : threes) sig.push_back(Signature(xyz, ""));

  // Two against two without pawns: every pairing with a doubled set (the later set
  // first), then each mixed set against itself, then mixed sets against earlier ones.
  std::vector<std::string> pawnless;
  for (const auto& s : twos) {
    if (!HasPawn(s)) pawnless.push_back(s);
  }
  for (size_t f = 0; f < pawnless.size(); ++f) {
    for (size_t s = 0; s <= f; ++s) {
      if (IsDoubled(pawnless[f]) || IsDoubled(pawnless[s]))
        sig.push_back(Signature(pawnless[f], pawnless[s]));
    }
  }
  for (const auto& f : pawnless) {
    if (!IsDoubled(f)) sig.push_back(Signature(f, f));
  }
  for (size_t f = 0; f < pawnless.size(); ++f) {
    for (size_t s = 0; s < f; ++s) {
      if (!IsDoubled(pawnless[f]) && !IsDoubled(pawnless[s]))
        sig.push_back(Signature(pawnless[f], pawnless[s]));
    }
  }
  // Two against two with a pawn on at least one side.
  for (size_t f = 0; f < twos.size(); ++f) {
    for (size_t s = 0; s <= f; ++s) {
      if (HasPawn(twos[f]) || HasPawn(twos[s])) sig.push_back(Signature(twos[f], twos[s]));
    }
  }
  // Three against one.
  for (const char* w : {"n", "b", "r", "q"}) {
    for (const auto& xyz : threes) {
      if (!HasPawn(xyz) && RepeatsAMan(xyz)) sig.push_back(Signature(xyz, w));
    }
  }
  for (const char* w : {"n", "b", "r", "q"}) {
    for (const auto& xyz : threes) {
      if (!HasPawn(xyz) && !RepeatsAMan(xyz)) sig.push_back(Signature(xyz, w));
    }
  }
  for (const auto& xyz : threes) sig.push_back(Signature(xyz, "p"));
  for (const char* w : {"n", "b", "r", "q"}) {
    for (const auto& xyz : threes) {
      if (HasPawn(xyz)) sig.push_back(Signature(xyz, w));
    }
  }
  return sig;
}

// Flags of the six-man tables, as lists of entries and ranges; entries 1-145 have 0 but
// for the four colour-symmetric tables knkn, kbkb, krkr and kqkq.
struct FlagList {
  int flags;
  const char* entries;
};
constexpr FlagList kFlagLists[] = {
    {0, "147-149, 154-159, 161, 162, 164-178, 188, 189, 192, 195-200, 261"},
    {1, "146, 150, 160, 179, 180-185"},
    {2, "151, 152, 153, 163, 204, 213, 231"},
    {3, "201"},
    {4,
     "187, 190, 191, 193, 194, 215, 226, 230, 233, 234, 236, 237, 239, 240, 242, 247, 248, 250-260, 262-265"},
    {5, "222"},
    {6, "186, 202, 205-208, 210-212, 214, 216-221, 223-225, 227-229, 232, 235, 238, 241, 243, 244, 246, 249"},
    {7, "203, 209, 245"},
    {0, "266-342, 344, 345, 346, 349, 355, 365, 380, 381, 396, 411"},
    {2, "426"},
    {4,
     "343, 348, 352, 354, 356, 358, 360, 361, 363, 364, 368, 370-379, 382-395, 397-410, 412, 413, 417-425, "
     "428, 440"},
    {6, "347, 350, 351, 353, 357, 359, 362, 366, 367, 369, 414, 415, 416, 427, 429-439"},
};
constexpr int kSmallColourSymmetric[] = {8, 11, 15, 20};

// Sides whose last indices belong only to positions that are not legal: the index space
// (checked against the scheme) and the stored count.
struct ShortSide {
  int entry;
  int side;
  uint64_t space;
  int64_t stored;
};
constexpr ShortSide kShortSides[] = {
    {4, 0, 27036, 27030},
    {5, 0, 25635, 25629},
    {12, 0, 5072832, 5072736},
    {16, 0, 4810176, 4810080},
    {25, 0, 1550621, 1550620},
    {27, 0, 4779624, 4779530},
    {30, 0, 777639, 777300},
    {31, 0, 4533584, 4533490},
    {34, 0, 1500642, 1500276},
    {35, 0, 699072, 698739},
    {36, 0, 84219362, 84219361},
    {39, 1, 119211552, 119209296},
    {40, 1, 113039136, 113036880},
    {56, 0, 290989632, 290989584},
    {57, 0, 93037260, 93037200},
    {58, 0, 93037260, 93037200},
    {59, 0, 93037260, 93037200},
    {60, 0, 93037260, 93037200},
    {66, 0, 226121904, 226121876},
    {81, 0, 145906848, 145901232},
    {86, 0, 214481416, 214481388},
    {101, 0, 281574144, 281568240},
    {102, 0, 90038520, 90038460},
    {103, 0, 90038520, 90038460},
    {104, 0, 90038520, 90038460},
    {105, 0, 90038520, 90038460},
    {106, 0, 131175648, 131170128},
    {116, 0, 274352986, 274352939},
    {117, 0, 43406296, 43406294},
    {119, 0, 44983620, 44983618},
    {121, 0, 105758668, 105758666},
    {123, 0, 43056199, 43056198},
    {125, 0, 90787360, 90787358},
    {126, 0, 46242090, 46242089},
    {127, 0, 137496696, 137491197},
    {130, 0, 14654106, 14644690},
    {131, 0, 100347222, 100347220},
    {133, 0, 40873647, 40873646},
    {135, 0, 86166719, 86166717},
    {136, 0, 43879680, 43879679},
    {137, 0, 265427688, 265421907},
    {138, 0, 85470663, 85470603},
    {139, 0, 88558020, 88557959},
    {140, 0, 43177698, 43157690},
    {141, 0, 123694264, 123688859},
    {144, 0, 40936806, 40916820},
    {145, 0, 12489057, 12479974},
    {147, 0, 2744599170, 2744597400},
    {149, 1, 2744599170, 2744597400},
    {156, 1, 2744599170, 2744597400},
    {167, 0, 2656136340, 2656134570},
    {168, 0, 2656136340, 2656134570},
    {169, 0, 2656136340, 2656134570},
    {171, 1, 2744599170, 2744597400},
    {178, 1, 2656136340, 2656134570},
    {180, 0, 5489198340, 5489194800},
    {180, 1, 5489198340, 5489194800},
    {185, 0, 5312272680, 5312269140},
    {185, 1, 5312272680, 5312269140},
    {186, 1, 5489198340, 5489194800},
    {187, 1, 5489198340, 5489194800},
    {189, 1, 5489198340, 5489194800},
    {192, 1, 5489198340, 5489194800},
    {196, 0, 5312272680, 5312269140},
    {196, 1, 5489198340, 5489194800},
    {197, 0, 5312272680, 5312269140},
    {198, 0, 5312272680, 5312269140},
    {199, 0, 5312272680, 5312269140},
    {200, 0, 5312272680, 5312269140},
    {201, 0, 1917741813, 1917741812},
    {201, 1, 1917741813, 1917741812},
    {210, 0, 6838256352, 6838255224},
    {211, 0, 17168388288, 17168385456},
    {212, 0, 17168388288, 17168385456},
    {216, 0, 5231874888, 5231873656},
    {220, 1, 17168388288, 17168385456},
    {226, 1, 16919868960, 16919868906},
    {230, 1, 16919868960, 16919868906},
    {231, 0, 3428810928, 3428678952},
    {234, 1, 8459934480, 8459934426},
    {235, 0, 4962534896, 4962533664},
    {239, 1, 17168388288, 17168385456},
    {249, 1, 16919868960, 16919868906},
    {250, 1, 16048887360, 16048887306},
    {254, 1, 16919868960, 16919868906},
    {255, 1, 16048887360, 16048887306},
    {256, 0, 6616992384, 6616853640},
    {257, 0, 16612874496, 16612871664},
    {258, 0, 16612874496, 16612871664},
    {259, 0, 16612874496, 16612871664},
    {259, 1, 16919868960, 16919868906},
    {260, 0, 16612874496, 16612871664},
    {260, 1, 16048887360, 16048887306},
    {261, 0, 3082627728, 3082498008},
    {264, 1, 8459934480, 8459934426},
    {265, 1, 8024443680, 8024443626},
    {267, 0, 2560971464, 2560971346},
    {268, 0, 2654033580, 2654033462},
    {270, 0, 2540315741, 2540315682},
    {271, 0, 2728283310, 2728283251},
    {275, 0, 2411545173, 2411545114},
    {276, 0, 2588901120, 2588901061},
    {277, 0, 2547484182, 2547484064},
    {280, 0, 2415271554, 2415271436},
    {283, 0, 2560971464, 2560971346},
    {284, 0, 2654033580, 2654033462},
    {286, 0, 2540315741, 2540315682},
    {287, 0, 2728283310, 2728283251},
    {291, 0, 2411545173, 2411545114},
    {292, 0, 2588901120, 2588901061},
    {293, 0, 2547484182, 2547484064},
    {296, 0, 2415271554, 2415271436},
    {299, 0, 2560971464, 2560971346},
    {300, 0, 2654033580, 2654033462},
    {302, 0, 2540315741, 2540315682},
    {303, 0, 2728283310, 2728283251},
    {307, 0, 2411545173, 2411545114},
    {308, 0, 2588901120, 2588901061},
    {309, 0, 2547484182, 2547484064},
    {312, 0, 2415271554, 2415271436},
    {315, 0, 2560971464, 2560971346},
    {316, 0, 2654033580, 2654033462},
    {318, 0, 2540315741, 2540315682},
    {319, 0, 2728283310, 2728283251},
    {323, 0, 2411545173, 2411545114},
    {324, 0, 2588901120, 2588901061},
    {325, 0, 2547484182, 2547484064},
    {328, 0, 2415271554, 2415271436},
    {330, 0, 5356454240, 5356454122},
    {331, 0, 5083836421, 5083836303},
    {332, 0, 5042769117, 5042765577},
    {333, 0, 5224923180, 5224919581},
    {334, 0, 5356454240, 5356454122},
    {335, 0, 5083836421, 5083836303},
    {336, 0, 5042769117, 5042765577},
    {337, 0, 5224923180, 5224919581},
    {338, 0, 5356454240, 5356454122},
    {339, 0, 5083836421, 5083836303},
    {340, 0, 5042769117, 5042765577},
    {341, 0, 5224923180, 5224919581},
    {342, 0, 5356454240, 5356454122},
    {343, 0, 5083836421, 5083836303},
    {344, 0, 5042769117, 5042765577},
    {345, 0, 5224923180, 5224919581},
    {347, 0, 4796630714, 4796630713},
    {350, 0, 4969303176, 4969303175},
    {351, 0, 12979462318, 12979462304},
    {352, 0, 8146120512, 8146120416},
    {354, 0, 8441899200, 8441899104},
    {356, 0, 4930000072, 4929998839},
    {358, 0, 8079921408, 8079921360},
    {360, 0, 17036640000, 17036639904},
    {361, 0, 8677177920, 8677177872},
    {362, 0, 6504900876, 6504899238},
    {365, 0, 2749444992, 2749283520},
    {366, 0, 4677702804, 4677701571},
    {368, 0, 7670559744, 7670559696},
    {370, 0, 16170070848, 16170070752},
    {371, 0, 8234170560, 8234170512},
    {372, 0, 12557227128, 12557225406},
    {373, 0, 16038467136, 16038464256},
    {374, 0, 16617173760, 16617170832},
    {375, 0, 8101429056, 8101097520},
    {376, 0, 5851889972, 5851888362},
    {379, 0, 7681217472, 7680886080},
    {380, 0, 2343456000, 2343300048},
    {385, 0, 16186826174, 16186823401},
    {394, 0, 15660233592, 15660230819},
    {400, 0, 16186826174, 16186823401},
    {409, 0, 15660233592, 15660230819},
    {411, 1, 1827910464, 1827875872},
    {415, 0, 16186826174, 16186823401},
    {424, 0, 15660233592, 15660230819},
    {426, 1, 1733266752, 1733232160},
    {430, 0, 16186826174, 16186823401},
    {439, 0, 15660233592, 15660230819},
};

// kpppkp's stored counts do not follow its index space: side 0 stores fewer entries
// than its legal en-passant positions reach, side 1 more than its space.
constexpr int kKpppkpEntry = 346;
constexpr int64_t kKpppkpStored[2] = {1196632735, 1349124426};

void Fail(const char* format, const std::string& what) {
  std::fprintf(stderr, format, what.c_str());
  std::exit(1);
}

// Every entry's flags: 0 for entries 1-145 but the four colour-symmetric tables, then
// the lists; each six-man entry must stand in exactly one list.
std::vector<int> CatalogueFlags() {
  std::vector<int> flags(kTbCatalogueEntries, -1);
  flags[0] = 0;
  for (int e = 1; e < kTbFirstSixManEntry; ++e) flags[e] = 0;
  for (int e : kSmallColourSymmetric) flags[e] = kTbColourSymmetric;
  for (const FlagList& list : kFlagLists) {
    const char* text = list.entries;
    while (*text) {
      char* end = nullptr;
      long from = std::strtol(text, &end, 10), to = from;
      if (*end == '-') to = std::strtol(end + 1, &end, 10);
      for (long e = from; e <= to; ++e) {
        if (e < kTbFirstSixManEntry || e >= kTbCatalogueEntries || flags[e] != -1) {
          Fail("flag lists: entry %s out of range or listed twice\n", std::to_string(e));
        }
        flags[e] = list.flags;
      }
      text = end;
      while (*text == ',' || *text == ' ') ++text;
    }
  }
  for (int e = 0; e < kTbCatalogueEntries; ++e) {
    if (flags[e] == -1) Fail("flag lists: entry %s has no flags\n", std::to_string(e));
  }
  return flags;
}

std::string MemberName(const std::string& signature, int side) {
  std::string name = "ComputeTbIndex" + signature;
  name[14] = static_cast<char>(name[14] - 'a' + 'A');
  return name + (side == 0 ? "WhiteToMove" : "BlackToMove");
}

struct Catalogue {
  std::vector<std::string> signatures;
  std::vector<int> flags;
  std::vector<std::array<int64_t, 2>> stored;
};

Catalogue BuildCatalogue() {
  Catalogue c;
  c.signatures = CatalogueSignatures();
  if (c.signatures.size() != kTbCatalogueEntries)
    Fail("%s signatures instead of 441\n", std::to_string(c.signatures.size()));
  c.flags = CatalogueFlags();
  c.stored.assign(kTbCatalogueEntries, {0, 0});
  for (int e = 1; e < kTbCatalogueEntries; ++e) {
    for (int side = 0; side < 2; ++side) {
      c.stored[e][side] =
          static_cast<int64_t>(ComputeTbIndexSpace(DeriveIndexShape(c.signatures[e].c_str(), side, e)));
    }
  }
  for (const ShortSide& row : kShortSides) {
    uint64_t space =
        ComputeTbIndexSpace(DeriveIndexShape(c.signatures[row.entry].c_str(), row.side, row.entry));
    if (space != row.space) {
      Fail("%s: the index space differs from the listed one\n",
           c.signatures[row.entry] + " side " + std::to_string(row.side));
    }
    c.stored[row.entry][row.side] = row.stored;
  }
  c.stored[kKpppkpEntry] = {kKpppkpStored[0], kKpppkpStored[1]};
  return c;
}

constexpr const char* kGeneratedNote =
    "// Generated by tools/generate_tb_catalogue.cpp (tavrok_tbgen); do not edit.\n";

std::string FormatRows(const Catalogue& c) {
  std::ostringstream out;
  out << kGeneratedNote
      << "// The fixed fields of catalogue entries 1-440, one line per entry.\n// clang-format off\n";
  for (int e = 1; e < kTbCatalogueEntries; ++e) {
    const std::string& sig = c.signatures[e];
    out << "    {.table_id = " << e << ", .table_flags = " << c.flags[e] << ", .index_fn = {"
        << MemberName(sig, 0) << ", " << MemberName(sig, 1) << "}, .signature = \"" << sig
        << "\", .stored_entries = {" << c.stored[e][0] << ", " << c.stored[e][1] << "}},\n";
  }
  out << "// clang-format on\n";
  return out.str();
}

std::string FormatMemberDeclarations(const Catalogue& c) {
  std::ostringstream out;
  out << kGeneratedNote
      << "// The index functions, one per catalogue entry and side to move (WhiteToMove: the side\n"
         "// named first in the signature moves).\n// clang-format off\n#pragma once\n\n#include "
         "\"tablebase/index/index.h\"\n\n"
         "using TbIndexFunctionType = uint64_t(const TbPieceList& first, const TbPieceList& second, int "
         "ep_square,\n"
         "                                     int colour_flip);\n\n";
  for (int e = 1; e < kTbCatalogueEntries; ++e) {
    for (int side = 0; side < 2; ++side)
      out << "TbIndexFunctionType " << MemberName(c.signatures[e], side) << ";\n";
  }
  out << "// clang-format on\n";
  return out.str();
}

std::string FormatMemberDefinitions(const Catalogue& c, int from, int to) {
  std::ostringstream out;
  out << kGeneratedNote << "// Index functions of catalogue entries " << from << "-" << to
      << ": the scheme on each side's shape.\n// clang-format off\n#include \"tablebase/index/members.h\"\n"
         "#include \"tablebase/index/scheme.h\"\n\n";
  for (int e = from; e <= to; ++e) {
    for (int side = 0; side < 2; ++side) {
      const std::string& sig = c.signatures[e];
      out << "uint64_t " << MemberName(sig, side)
          << "(const TbPieceList& first, const TbPieceList& second, int ep, int flip) { "
          << "return ComputeShapedTbIndex<DeriveIndexShape(\"" << sig << "\", " << side << ", " << e
          << ")>(first, second, ep, flip); }\n";
    }
  }
  out << "// clang-format on\n";
  return out.str();
}

struct GeneratedFile {
  std::string path;
  std::string text;
};

std::vector<GeneratedFile> GeneratedFiles() {
  BuildTbIndexTables();
  Catalogue c = BuildCatalogue();
  return {
      {"tablebase/catalogue_rows.inc", FormatRows(c)},
      {"tablebase/index/members.h", FormatMemberDeclarations(c)},
      {"tablebase/index/members_upto5.cpp", FormatMemberDefinitions(c, 1, kTbFirstSixManEntry - 1)},
      {"tablebase/index/members_3v3.cpp", FormatMemberDefinitions(c, kTbFirstSixManEntry, 265)},
      {"tablebase/index/members_4v2.cpp", FormatMemberDefinitions(c, 266, kTbCatalogueEntries - 1)},
  };
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

int main(int argc, char** argv) {
  bool check = argc == 3 && std::strcmp(argv[1], "--check") == 0;
  if (argc != 2 && !check) {
    std::fprintf(stderr, "usage: tavrok_tbgen [--check] SOURCE_ROOT\n");
    return 2;
  }
  std::string root = argv[argc - 1];
  int differing = 0;
  for (const GeneratedFile& file : GeneratedFiles()) {
    std::string path = root + "/" + file.path;
    if (check) {
      if (ReadWholeFile(path) != file.text) {
        std::printf("%s differs from its generated text\n", file.path.c_str());
        ++differing;
      }
      continue;
    }
    std::ofstream out(path, std::ios::binary);
    out << file.text;
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return differing ? 1 : 0;
}
