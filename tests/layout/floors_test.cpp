// The floors are one-way: every #include of a header of the tree, however it is
// spelled ("...", <...>, a path through "../"), is checked against the allow-list
// below, the one place where the rule is written down (docs/DESIGN.md describes it).
// A file in a folder without a row fails too, so a new folder is placed on a floor
// when it is created.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What the files of a folder (and of its subfolders without a row of their own) may
// include: whole folders (the files directly in them) and single headers. "*" admits
// everything.
struct Floor {
  const char* folder;
  std::vector<std::string> folders;
  std::vector<std::string> headers;
};

// The headers through which the search is entered from book/ and tablebase/: running a
// search and its status flags, the root move list, the tables, the static evaluation,
// and the thinking output with its formats.
const std::vector<std::string> kSearchEntryHeaders = {
    "search/iterate.h", "search/status.h", "search/root.h",          "search/hash.h",
    "search/output.h",  "search/format.h", "search/eval/evaluate.h",
};

const std::vector<Floor>& Floors() {
  static const std::vector<Floor> floors = {
      {"core", {"core"}, {}},
      // The search reads waiting input by design: the input poll and the interrupt entry.
      // search/eval is part of the search's floor. Of the book and the tablebases the
      // search calls the book choice, the seeding of the table from position learning
      // and the probe.
      {"search",
       {"search", "search/eval", "core"},
       {"book/bookchoice.h", "book/poslearn.h", "tablebase/probe.h", "interface/poll.h",
        "interface/interrupt.h"}},
      {"book", {"book", "core"}, kSearchEntryHeaders},
      {"tablebase", {"tablebase", "tablebase/index", "core"}, kSearchEntryHeaders},
      {"tablebase/index", {"tablebase/index", "core"}, {}},
      // The generator of the tablebase sources reads the catalogue and the index scheme.
      {"tools", {"tools", "tablebase", "tablebase/index", "core"}, {}},
      {"interface", {"*"}, {}},
      {"tests", {"*"}, {}},
      {"bench", {"*"}, {}},
  };
  return floors;
}

// The row of the folder a file lies in (the deepest row that contains it); null for none.
const Floor* FindFloor(const std::string& folder) {
  const Floor* best = nullptr;
  size_t best_length = 0;
  for (const Floor& floor : Floors()) {
    const std::string name = floor.folder;
    const bool inside = folder == name || folder.rfind(name + "/", 0) == 0;
    if (inside && name.size() >= best_length) {
      best = &floor;
      best_length = name.size();
    }
  }
  return best;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash);
}

// Whether a file of `folder` may include `target` (a path from the top of the tree).
bool IsIncludeAllowed(const std::string& folder, const std::string& target) {
  const Floor* floor = FindFloor(folder);
  if (floor == nullptr) return false;
  const std::string target_folder = FolderOf(target);
  for (const std::string& f : floor->folders)
    if (f == "*" || f == target_folder) return true;
  return std::find(floor->headers.begin(), floor->headers.end(), target) != floor->headers.end();
}

struct Violation {
  std::string file;
  int line;
  std::string target;
};

// The header an include names, as a path from the top of the tree. A quoted include
// that climbs out of the includer's folder ("../") or names a file beside it is read
// from the includer's folder, as the compiler reads it; any other from the top.
std::string ResolveInclude(const std::string& folder, const std::string& target, bool quoted,
                           const fs::path& top) {
  const fs::path beside = fs::path(folder) / target;
  const bool from_includer = quoted && (target.rfind("../", 0) == 0 || target.rfind("./", 0) == 0 ||
                                        (!top.empty() && fs::exists(top / beside)));
  return (from_includer ? beside : fs::path(target)).lexically_normal().generic_string();
}

// The breaches of the allow-list in one file (its path from the top of the tree).
// Both quoted and angle-bracket includes count, since the top of the tree is on the
// include path; includes that lie outside every row's folders (the system's and the
// libraries' headers) are left to the compiler.
std::vector<Violation> CheckFileIncludes(const std::string& path, std::istream& text,
                                         const fs::path& top = fs::path()) {
  static const std::regex include(R"re(^\s*#\s*include\s*([<"])([^>"]+)[>"])re");
  std::vector<Violation> found;
  const std::string folder = FolderOf(path);
  std::string line;
  for (int number = 1; std::getline(text, line); number++) {
    std::smatch match;
    if (!std::regex_search(line, match, include)) continue;
    const std::string target = ResolveInclude(folder, match[2], match[1] == "\"", top);
    if (FindFloor(FolderOf(target)) == nullptr) continue;
    if (!IsIncludeAllowed(folder, target)) found.push_back({path, number, target});
  }
  return found;
}

bool IsSourceFile(const fs::path& p) {
  const std::string ext = p.extension().string();
  return ext == ".h" || ext == ".cpp" || ext == ".hpp" || ext == ".cc" || ext == ".inc";
}

TEST(Floors, EveryIncludeOfTheTreeKeepsToTheAllowList) {
  const fs::path top = TAVROK_SOURCE_DIR;
  int files = 0;
  for (auto it = fs::recursive_directory_iterator(top); it != fs::recursive_directory_iterator(); ++it) {
    const std::string name = it->path().filename().string();
    if (it->is_directory() && (name[0] == '.' || name.rfind("build", 0) == 0)) {
      it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file() || !IsSourceFile(it->path())) continue;
    const std::string path = fs::relative(it->path(), top).generic_string();
    files++;
    if (FindFloor(FolderOf(path)) == nullptr) {
      ADD_FAILURE() << path << ": its folder has no row in the allow-list of tests/layout/floors_test.cpp";
      continue;
    }
    std::ifstream in(it->path());
    for (const Violation& v : CheckFileIncludes(path, in, top))
      ADD_FAILURE() << v.file << ":" << v.line << ": includes " << v.target << ", which " << FolderOf(v.file)
                    << "/ may not include (allow-list in tests/layout/floors_test.cpp)";
  }
  EXPECT_GT(files, 100) << "the tree was not found at " << top;
}

// The checker itself, on small made-up files.
TEST(Floors, CheckerRefusesUpwardIncludesAndAdmitsTheListedOnes) {
  struct Case {
    const char* file;
    const char* include;
    bool allowed;
  };
  const Case cases[] = {
      {"core/fen.cpp", "core/board.h", true},
      {"core/fen.cpp", "search/iterate.h", false},
      {"core/fen.cpp", "interface/mainloop.h", false},
      {"search/iterate.cpp", "interface/poll.h", true},
      {"search/iterate.cpp", "interface/interrupt.h", true},
      {"search/iterate.cpp", "interface/game.h", false},
      {"search/eval/king.cpp", "search/hash.h", true},
      {"search/eval/king.cpp", "book/poslearn.h", true},
      {"search/root.cpp", "tablebase/probe.h", true},
      {"book/bookchoice.cpp", "search/iterate.h", true},
      {"book/bookchoice.cpp", "search/search.h", false},
      {"book/bookchoice.cpp", "interface/pgn.h", false},
      {"tablebase/probe.cpp", "tablebase/index/scheme.h", true},
      {"tablebase/index/scheme.cpp", "tablebase/probe.h", false},
      {"tablebase/index/scheme.cpp", "search/iterate.h", false},
      {"tablebase/index/scheme.cpp", "core/types.h", true},
      {"interface/mainloop.cpp", "tablebase/probe.h", true},
      {"tests/core/fen_test.cpp", "interface/commands.h", true},
      {"bench/search_bench.cpp", "interface/cmd_settings.h", true},
  };
  for (const Case& c : cases) {
    std::istringstream text(std::string("// a file\n#include <cstdio>\n\n#include \"") + c.include + "\"\n");
    const std::vector<Violation> found = CheckFileIncludes(c.file, text);
    EXPECT_EQ(found.empty(), c.allowed) << c.file << " including " << c.include;
    if (!found.empty()) {
      EXPECT_EQ(found[0].line, 4);
      EXPECT_EQ(found[0].target, c.include);
    }
  }
}

// Every spelling the compiler reads as a header of the tree is checked as that header:
// angle brackets, and paths that climb out of the includer's folder.
TEST(Floors, CheckerReadsEverySpellingOfAnInclude) {
  struct Case {
    const char* file;
    const char* line;
    const char* breach;  // the header reported, "" when the include is allowed
  };
  const Case cases[] = {
      {"core/fen.cpp", "#include <search/iterate.h>", "search/iterate.h"},
      {"core/fen.cpp", "#include \"../search/iterate.h\"", "search/iterate.h"},
      {"core/fen.cpp", "#include \"./../interface/mainloop.h\"", "interface/mainloop.h"},
      {"search/eval/king.cpp", "#include \"../../interface/game.h\"", "interface/game.h"},
      {"search/eval/king.cpp", "#include \"../hash.h\"", ""},
      {"search/root.cpp", "#include \"../core/board.h\"", ""},
      {"core/fen.cpp", "#include <gtest/gtest.h>", ""},
      {"core/fen.cpp", "  #  include <cstdio>", ""},
  };
  for (const Case& c : cases) {
    std::istringstream text(std::string(c.line) + "\n");
    const std::vector<Violation> found = CheckFileIncludes(c.file, text);
    ASSERT_EQ(found.size(), c.breach[0] ? 1u : 0u) << c.file << ": " << c.line;
    if (!found.empty()) {
      EXPECT_EQ(found[0].target, c.breach) << c.file << ": " << c.line;
    }
  }
}

}  // namespace
