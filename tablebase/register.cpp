/*
 * Finds table files in a list of directories, checks them against the catalogue and maps men
 * counts to table ids. InitTablebases builds the index tables and the material tree once, then on
 * each call drops the former registrations and tries the catalogue's tables in each directory.
 * RegisterTbSide walks the parts of a side, and RegisterTbPart opens, checks and records one,
 * filling its descriptor in tb_catalogue and its leaves in tb_material_tree. A lookup first gets
 * the id from FindTbByMaterial, then asks IsTbSideAvailable whether files stand behind it.
 */
#include "tablebase/register.h"

#include <sys/types.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/files.h"
#include "tablebase/cache.h"
#include "tablebase/decode.h"

MaterialTree* tb_material_tree = nullptr;
int64_t tb_compressed_files_opened = 0;

namespace {

constexpr uint64_t kPartBytes = uint64_t{1} << 31;
constexpr int kShortNameLastTable = 110;  // tables with the short name form "kqkrnbw.emd"

[[noreturn]] void EndTbAccess() {
  std::fflush(stdout);
  std::exit(1);
}

// Memory of registration: exhausted memory ends the process.
void* AllocTbMemory(size_t bytes) {
  // The zero fill matters: a fresh leaf id of 0 means no table, and fresh bucket, child and path
  // pointers start out null.
  void* memory = std::calloc(1, bytes);
  if (!memory) {
    std::printf("*** Cannot allocate %d bytes of memory\n", static_cast<int>(bytes));
    EndTbAccess();
  }
  return memory;
}

int EntryWidth(const TableDescriptor& t) { return (t.table_flags & kTbWideEntries) ? 2 : 1; }

// Part files of a side: one, or for a split table one per 2^31 bytes and the rest.
int CountTbParts(const TableDescriptor& t, int side) {
  if (!(t.table_flags & kTbSplit)) return 1;
  // A wide table of 3,000,000,000 entries takes 6,000,000,000 bytes: two full parts and a rest, so
  // 3.
  return static_cast<int>(static_cast<uint64_t>(t.stored_entries[side]) * EntryWidth(t) / kPartBytes) + 1;
}

char PartCharacter(int part) { return static_cast<char>(part < 10 ? '0' + part : 'a' + part - 10); }

// Walks the tree to the leaf of the counts; null when a count exceeds its level.
int32_t* FindMaterialLeaf(const int32_t* counts) {
  // The tree must exist here; FindTbByMaterial tests for that, and registration runs after
  // BuildMaterialTree. Each node's max_count is what the earlier counts left of the four men:
  // after 3 pawns the next node allows 1, so 2 knights end the walk with null.
  MaterialTree* node = tb_material_tree;
  for (int level = 0; level < 9; level++) {
    if (counts[level] > node->max_count) return nullptr;
    node = node->children[counts[level]];
  }
  return counts[9] > node->max_count ? nullptr : &node->table_ids[counts[9]];
}

void EnterTbMaterial(const TableDescriptor& t, const std::string& name) {
  // The + 1 steps over each side's "k". For "kqkr" the first five counts hold one queen and the
  // last five one rook; that leaf gets +id, and the leaf with the halves exchanged gets -id.
  int32_t counts[10];
  const char* second = ParseSideMaterial(counts, t.signature + 1);
  ParseSideMaterial(counts + 5, second + 1);
  int32_t* leaf = FindMaterialLeaf(counts);
  if (!leaf) {
    std::printf("*** Unable to register %s\n", name.c_str());
    EndTbAccess();
  }
  *leaf = t.table_id;
  // With equal men on both sides the exchanged counts lead to the same leaf, and going on would
  // overwrite +id with -id.
  if (t.table_flags & kTbColourSymmetric) return;
  int32_t swapped[10];
  for (int i = 0; i < 5; i++) swapped[i] = counts[i + 5], swapped[i + 5] = counts[i];
  leaf = FindMaterialLeaf(swapped);
  if (!leaf) {
    std::printf("*** Unable to register %s\n", name.c_str());
    EndTbAccess();
  }
  *leaf = -t.table_id;
}

void BuildMaterialTree() {
  tb_material_tree = static_cast<MaterialTree*>(AllocTbMemory(sizeof(MaterialTree)));
  tb_material_tree->max_count = 4;
  tb_material_tree->children = static_cast<MaterialTree**>(AllocTbMemory(5 * sizeof(MaterialTree*)));
  // The root and the nodes built with 8 down to 0 levels below make ten levels, one per men count.
  for (int k = 0; k <= 4; k++) tb_material_tree->children[k] = BuildMaterialTreeLevel(4 - k, 8);
}

// Pointers are nulled as well as freed because RegisterTbPart takes a non-null path as already
// registered. The ids in the material tree stay, so an id from FindTbByMaterial alone does not
// prove that files are registered.
void ForgetTbRegistrations() {
  for (TableDescriptor& t : tb_catalogue)
    for (int side = 0; side < 2; side++) {
      std::free(t.cache_buckets[side]);
      t.cache_buckets[side] = nullptr;
      for (int part = 0; part < kTbMaxParts; part++) {
        std::free(t.part_path[side][part]);
        t.part_path[side][part] = nullptr;
        FreeBlockDecoder(t.part_decoder[side][part]);
        t.part_decoder[side][part] = nullptr;
      }
    }
  FreeDecodeContext(&tb_decode_context);
}

// The texts carry their own line end, so the message that prints them adds none.
const char* DescribeTbErrorKind(int code) {
  switch (TbErrorKind(code)) {
    case kTbOutOfMemory: return "out of memory\n";
    case kTbBroken: return "file broken\n";
    default: return "read error\n";
  }
}

// The size check of a raw part of a byte table below 2^31 entries.
void CheckRawTbPart(FILE* f, int table, int side, const std::string& name) {
  const TableDescriptor& t = tb_catalogue[table];
  // The file's length in bytes equals its number of entries only when an entry is one byte, hence
  // wide tables are left out.
  if ((t.table_flags & kTbWideEntries) || static_cast<uint64_t>(t.stored_entries[side]) >= kPartBytes) return;
  off_t size = -1;
  if (fseeko(f, 0, SEEK_END) == 0) size = ftello(f);
  if (size < 0) {
    std::printf("*** Seek in %s failed\n", name.c_str());
    EndTbAccess();
  }
  CheckTbPartSize(table, side, static_cast<uint64_t>(size), name.c_str());
}

// The decoder passes to the caller, which stores it in the descriptor; ForgetTbRegistrations frees
// it.
BlockDecoder* ReadCompressedTbPart(FILE* f, int table, int side, const std::string& name) {
  tb_compressed_files_opened++;
  BlockDecoder* d = nullptr;
  const int error = ReadTbFileHeader(f, &d);
  if (error) {
    std::printf("*** Unable to read %s - %s", name.c_str(), DescribeTbErrorKind(error));
    EndTbAccess();
  }
  if (d->block_size != kTbBlockBytes) {
    std::printf("*** %s: Unsupported block size %d\n", name.c_str(), d->block_size);
    EndTbAccess();
  }
  const TableDescriptor& t = tb_catalogue[table];
  // Blocks before the last are full, so the entry count follows from the header alone: 3 blocks of
  // a wide table with 100 bytes in the last give 2 * full + 50.
  const uint64_t full = EntryWidth(t) == 2 ? kTbBlockBytes / 2 : kTbBlockBytes;
  const uint64_t entries =
      (static_cast<uint64_t>(d->block_count) - 1) * full + d->last_block_size / EntryWidth(t);
  CheckTbPartSize(table, side, entries, name.c_str());
  return d;
}

}  // namespace

MaterialTree* BuildMaterialTreeLevel(int max_count, int levels_below) {
  MaterialTree* node = static_cast<MaterialTree*>(AllocTbMemory(sizeof(MaterialTree)));
  node->max_count = max_count;
  if (levels_below == 0) {
    node->table_ids = static_cast<int32_t*>(AllocTbMemory((max_count + 1) * sizeof(int32_t)));
    return node;
  }
  node->children = static_cast<MaterialTree**>(AllocTbMemory((max_count + 1) * sizeof(MaterialTree*)));
  // Taking k men here leaves max_count - k for the levels below, which keeps every path within
  // four men.
  for (int k = 0; k <= max_count; k++)
    node->children[k] = BuildMaterialTreeLevel(max_count - k, levels_below - 1);
  return node;
}

const char* ParseSideMaterial(int32_t* counts, const char* text) {
  for (int i = 0; i < 5; i++) counts[i] = 0;
  for (; *text && *text != 'k'; text++) {
    switch (*text) {
      case 'n': counts[1]++; break;
      case 'b': counts[2]++; break;
      case 'r': counts[3]++; break;
      case 'q': counts[4]++; break;
      // Any letter other than n, b, r, q or k counts as a pawn.
      default: counts[0]++; break;
    }
  }
  return text;
}

int FindTbByMaterial(const TbMenCounts& counts) {
  if (!tb_material_tree) return 0;
  const int32_t* leaf = FindMaterialLeaf(counts.counts);
  return leaf ? *leaf : 0;
}

bool IsTbSideAvailable(int table, int side) {
  const TableDescriptor& t = tb_catalogue[table];
  const int parts = CountTbParts(t, side);
  // InitTablebases registers only side 0 of a colour-symmetric table, so a question about side 1
  // looks at the files of side 0.
  const int stored_side = (t.table_flags & kTbColourSymmetric) ? 0 : side;
  for (int part = 0; part < parts; part++)
    if (t.part_path[stored_side][part]) return true;
  return false;
}

void CheckTbPartSize(int table, int side, uint64_t size, const char* name) {
  const TableDescriptor& t = tb_catalogue[table];
  const uint64_t n = static_cast<uint64_t>(t.stored_entries[side]);
  // With no entry count in the catalogue there is nothing to compare, and any size passes.
  if (n == 0) return;
  uint64_t full = n, last = n;
  if (t.table_flags & kTbSplit) {
    full = EntryWidth(t) == 2 ? kPartBytes / 2 : kPartBytes;
    // A split byte table of 5,000,000,000 entries has full parts of 2,147,483,648 and a last one
    // of 705,032,704. Either size is accepted for any part, as the part number is not known here.
    last = n % full;
  }
  if (size == full || size == last) return;
  std::printf("*** %s corrupted %" PRIu64 " %" PRIu64 " %" PRIu64 "\n", name, full, last, size);
  EndTbAccess();
}

bool RegisterTbPart(const char* directory, int table, int side, int part) {
  TableDescriptor& t = tb_catalogue[table];
  // This makes the first directory win: a later one does not even open its file.
  if (t.part_path[side][part]) return true;

  std::string base = directory;
  if (!base.empty() && base.back() != '/') base += '/';
  base += t.signature;
  const bool split = (t.table_flags & kTbSplit) != 0;
  if (split) (base += '.') += PartCharacter(part);
  const char* suffix = side == 0 ? "nbw" : "nbb";
  // Form 0 must stay the raw file, since the test after opening treats every other form as
  // compressed. For "kqkr" and side 0 the order is kqkr.nbw, kqkr.nbw.emd, kqkr_nbw.emd,
  // kqkr_nbw_emd, kqkrnbw.emd; part 0 of a split table has ".0" before the first dot. At most five
  // forms arise.
  std::string names[5] = {base + "." + suffix, base + "." + suffix + ".emd"};
  int forms = 2;
  if (!split) {
    names[forms++] = base + "_" + suffix + ".emd";
    names[forms++] = base + "_" + suffix + "_emd";
  }
  if (table <= kShortNameLastTable) names[forms++] = base + suffix + ".emd";

  int form = 0;
  FILE* f = nullptr;
  // A directory or a device of a table's name is no table: the next form is tried.
  while (form < forms && !(f = OpenRegularFile(names[form].c_str()))) form++;
  if (!f) return false;
  const std::string& name = names[form];
  BlockDecoder* decoder = nullptr;
  if (form == 0)
    CheckRawTbPart(f, table, side, name);
  else
    decoder = ReadCompressedTbPart(f, table, side, name);
  std::fclose(f);

  // Reached only once the file has passed its checks, as a failed check ends the process. Further
  // parts and the other side write the same ids again.
  EnterTbMaterial(t, name);
  char* copy = static_cast<char*>(AllocTbMemory(name.size() + 1));
  std::memcpy(copy, name.c_str(), name.size() + 1);
  std::free(t.part_path[side][part]);
  t.part_path[side][part] = copy;
  // The parts of a side share one bucket array, so only the first part registered allocates it.
  if (!t.cache_buckets[side])
    t.cache_buckets[side] = static_cast<CacheSlot**>(AllocTbMemory(kTbCacheBuckets * sizeof(CacheSlot*)));
  FreeBlockDecoder(t.part_decoder[side][part]);
  t.part_decoder[side][part] = decoder;
  return true;
}

bool RegisterTbSide(const char* directory, int table, int side) {
  const int parts = CountTbParts(tb_catalogue[table], side);
  bool first = false;
  for (int part = 0; part < parts; part++) {
    // A gap ends the walk, but parts from earlier directories count as present: with parts 0 and 1
    // in one directory and part 2 in the next, the second call passes over the first two and adds
    // the third.
    if (!RegisterTbPart(directory, table, side, part)) break;
    if (part == 0) first = true;
  }
  return first;
}

int InitTablebases(const char* path_list) {
  static bool first_call = true;
  tb_bytes_allocated = 0;
  CloseTbPartFiles();
  if (first_call) {
    BuildTbIndexTables();
    BuildMaterialTree();
    first_call = false;
  }
  // Must come before the null test below, so that a null list also drops what was registered
  // earlier.
  ForgetTbRegistrations();
  ResetTbBlockCache();  // no slot may keep a block of a forgotten registration
  if (!path_list) return 0;

  int largest = 0;
  const char* start = path_list;
  for (;;) {
    const char* end = start + std::strcspn(start, ",;");
    const std::string directory(start, end);
    // Ids start at 1 because 0 means no table and could not carry the sign for reversed colours.
    for (int table = 1; table < kTbCatalogueEntries; table++) {
      bool found = RegisterTbSide(directory.c_str(), table, 0);
      // The call stands left of the || so that side 1 is registered even when side 0 was found.
      if (!(tb_catalogue[table].table_flags & kTbColourSymmetric))
        found = RegisterTbSide(directory.c_str(), table, 1) || found;
      if (found && table > largest) largest = table;
    }
    // The end is tested after the element is handled, so "a;" also searches the empty element
    // after the separator.
    if (!*end) break;
    start = end + 1;
  }
  // One context serves all compressed tables. The counter is not reset between calls, so once a
  // compressed file has been opened, later calls allocate the context too.
  if (tb_compressed_files_opened && !tb_decode_context) {
    const int error = AllocDecodeContext(&tb_decode_context, kTbBlockBytes);
    if (error) {
      std::printf("*** Cannot allocate decode block: error code %d\n", error);
      EndTbAccess();
    }
  }
  // Relies on the catalogue being ordered by men: ids 1-5 have three, 6-35 four, 36-145 five and
  // the rest six, so a largest id of 40 answers 5.
  return largest >= 146 ? 6 : largest >= 36 ? 5 : largest >= 6 ? 4 : largest >= 1 ? 3 : 0;
}
