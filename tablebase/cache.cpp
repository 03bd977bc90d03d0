/*
 * Answers endgame table lookups through a cache of 8192-byte file blocks kept in memory the caller
 * supplies. A probe turns its index into a block and a byte position, and the block is looked up
 * in the hash chains of its table and side. A miss takes a free slot, or else the least recently
 * used one, and fills it by a plain read or a decode. Until a buffer is attached, probes answer
 * kTbNoValue.
 */
#include "tablebase/cache.h"

#include <sys/types.h>

#include <array>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "core/files.h"
#include "tablebase/catalogue.h"

void* tb_cache_memory = nullptr;
int tb_cache_slot_count = 0;
CacheSlot* tb_cache_free = nullptr;
CacheSlot* tb_cache_mru = nullptr;
CacheSlot* tb_cache_lru = nullptr;

namespace {

constexpr uint32_t kBlocksPerPart = 1u << 18;  // 2^31 bytes of a split part in 8192-byte blocks
constexpr int kKppkpTable = 36;

// Value of a stored byte: 1 to 126 are wins, -1 to -126 losses, 127 no value.
constexpr std::array<int32_t, 256> MakeByteValues() {
  std::array<int32_t, 256> values{};
  for (int b = -128; b < 128; b++) {
    // Byte 5 becomes 32645 and -5 (index 251) becomes -32645; -128 and -127 stand for the smallest
    // magnitude, 32640.
    int32_t v = b == 0      ? 0
                : b == 127  ? kTbNoValue
                : b == -127 ? -32640
                : b == -128 ? 32640
                : b > 0     ? 32640 + b
                            : b - 32640;
    values[b & 255] = v;
  }
  return values;
}
constexpr std::array<int32_t, 256> kByteValues = MakeByteValues();

// The kppkp positions with Black to move (White's king and pawns on e3 and e4) whose
// stored bytes cannot hold their value.
constexpr uint64_t kKppkpFixedIndices[] = {56802428, 56811076, 56849992, 56858640,
                                           59592489, 67775659, 71071628};

CacheSlot* SlotRecords() { return static_cast<CacheSlot*>(tb_cache_memory); }

// Reads table, side and block from the slot, so these must not change while the slot is in a
// chain.
CacheSlot** BucketHead(const CacheSlot* slot) {
  return &tb_catalogue[slot->table].cache_buckets[slot->side][slot->block % kTbCacheBuckets];
}

// The slot must be in the list: with both links null, this would empty the list.
void UnlinkFromRecency(CacheSlot* s) {
  (s->lru_prev ? s->lru_prev->lru_next : tb_cache_mru) = s->lru_next;
  (s->lru_next ? s->lru_next->lru_prev : tb_cache_lru) = s->lru_prev;
  s->lru_next = s->lru_prev = nullptr;
}

void LinkAsMostRecent(CacheSlot* s) {
  s->lru_prev = nullptr;
  s->lru_next = tb_cache_mru;
  (tb_cache_mru ? tb_cache_mru->lru_prev : tb_cache_lru) = s;
  tb_cache_mru = s;
}

void UnlinkFromChain(CacheSlot* s) {
  (s->chain_prev ? s->chain_prev->chain_next : *BucketHead(s)) = s->chain_next;
  if (s->chain_next) s->chain_next->chain_prev = s->chain_prev;
  s->chain_next = s->chain_prev = nullptr;
}

void LinkAsChainHead(CacheSlot* s) {
  CacheSlot** head = BucketHead(s);
  s->chain_prev = nullptr;
  s->chain_next = *head;
  if (*head) (*head)->chain_prev = s;
  *head = s;
}

// The slot comes back in neither list, so the caller must link it or return it. Free slots are
// strung on lru_next alone. An evicted slot leaves its chain here, while its fields still name the
// old block.
CacheSlot* TakeSlot() {
  CacheSlot* s = tb_cache_free;
  if (s) {
    tb_cache_free = s->lru_next;
    s->lru_next = nullptr;
    return s;
  }
  s = tb_cache_lru;
  UnlinkFromRecency(s);
  UnlinkFromChain(s);
  return s;
}

void ReturnSlot(CacheSlot* s) {
  s->lru_prev = nullptr;
  s->lru_next = tb_cache_free;
  tb_cache_free = s;
}

// The part of a table side that failed to read answers nothing until the next
// initialisation.
void ForgetTbPart(TableDescriptor& t, int side, int part) {
  std::free(t.part_path[side][part]);
  // With no name left OpenTbPart gives up at once, so a bad file is not tried again. Blocks
  // already cached still answer.
  t.part_path[side][part] = nullptr;
  if (t.part_file[side][part]) std::fclose(t.part_file[side][part]);
  t.part_file[side][part] = nullptr;
}

FILE* OpenTbPart(TableDescriptor& t, int side, int part) {
  if (t.part_file[side][part]) return t.part_file[side][part];
  const char* name = t.part_path[side][part];
  if (!name) return nullptr;
  // The name may have been replaced by a directory or a device since it was registered.
  FILE* f = OpenRegularFile(name);
  if (!f) {
    // Costs only reopening: the names stay, and each file is opened again when next needed.
    CloseTbPartFiles();  // perhaps too many open files
    f = OpenRegularFile(name);
  }
  t.part_file[side][part] = f;
  return f;
}

// Reads or decodes block c of the part into the slot; false when it cannot be read.
bool ReadTbPartBlock(TableDescriptor& t, int side, int part, uint32_t c, CacheSlot* s) {
  FILE* f = OpenTbPart(t, side, part);
  if (!f) return false;
  const BlockDecoder* decoder = t.part_decoder[side][part];
  if (decoder) {
    int bytes = 0;
    if (DecodeTbBlock(tb_decode_context, decoder, f, c, s->data, &bytes) != 0) return false;
    s->valid_bytes = bytes;
    return true;
  }
  // Widened before multiplying: block 600000 starts at byte 4915200000, beyond 32 bits.
  if (fseeko(f, static_cast<off_t>(c) * kTbBlockBytes, SEEK_SET) != 0) return false;
  const size_t bytes = std::fread(s->data, 1, kTbBlockBytes, f);
  if (std::ferror(f)) {
    std::clearerr(f);
    return false;
  }
  // A short read is normal for the last block; callers compare the position with valid_bytes.
  s->valid_bytes = static_cast<int32_t>(bytes);
  return true;
}

int PartOfBlock(const TableDescriptor& t, uint32_t block) {
  // In a split table block 300000 lies in part 1, as block 37856 there.
  return (t.table_flags & kTbSplit) ? block / kBlocksPerPart : 0;
}

}  // namespace

void CloseTbPartFiles() {
  for (TableDescriptor& t : tb_catalogue)
    for (auto& side : t.part_file)
      for (FILE*& f : side)
        if (f) {
          std::fclose(f);
          f = nullptr;
        }
}

int AttachTbCacheBuffer(void* memory, int64_t size) {
  if (tb_cache_slot_count) CloseTbPartFiles();
  // Zeroed before the size test, so a size below 32 switches the cache off. The memory stays the
  // caller's and must outlive its use here.
  tb_cache_slot_count = 0;
  if (size < 32) return 0;
  tb_cache_memory = memory;
  const int64_t slots = size / kTbCacheSlotCharge;
  tb_cache_slot_count = static_cast<int>(slots < INT_MAX ? slots : INT_MAX);
  ResetTbBlockCache();
  return 1;
}

void ResetTbBlockCache() {
  if (!tb_cache_slot_count) return;
  CloseTbPartFiles();
  CacheSlot* slots = SlotRecords();
  // The buffer holds all slot records first, then the data blocks in the same order.
  uint8_t* buffers = reinterpret_cast<uint8_t*>(slots + tb_cache_slot_count);
  for (int i = 0; i < tb_cache_slot_count; i++) {
    slots[i] = CacheSlot{};
    slots[i].data = buffers + static_cast<size_t>(i) * kTbBlockBytes;
    slots[i].lru_next = i + 1 < tb_cache_slot_count ? &slots[i + 1] : nullptr;
  }
  // The old heads point at records just wiped, so every chain must start empty.
  for (TableDescriptor& t : tb_catalogue)
    for (CacheSlot** heads : t.cache_buckets)
      if (heads)
        for (int i = 0; i < kTbCacheBuckets; i++) heads[i] = nullptr;
  tb_cache_free = slots;
  tb_cache_mru = tb_cache_lru = nullptr;
}

// Answers the signed byte, or kTbNoValue on failure; the caller has checked that the cache and the
// buckets exist.
int ReadCachedTbByte(int table, int side, uint32_t block, int position) {
  TableDescriptor& t = tb_catalogue[table];
  CacheSlot* s = t.cache_buckets[side][block % kTbCacheBuckets];
  while (s && s->block != block) s = s->chain_next;
  if (s) {
    if (s != tb_cache_mru) {
      UnlinkFromRecency(s);
      LinkAsMostRecent(s);
    }
    if (s->chain_prev) {
      UnlinkFromChain(s);
      LinkAsChainHead(s);
    }
    if (position < s->valid_bytes) return static_cast<int8_t>(s->data[position]);
    // A cached block too short for the position is treated like a failed read: the slot leaves
    // both lists before it is returned below.
    UnlinkFromRecency(s);
    UnlinkFromChain(s);
  } else {
    s = TakeSlot();
    // Set after TakeSlot, which needs the old values to unlink, and before LinkAsChainHead, which
    // picks the bucket by the new ones.
    s->table = table;
    s->side = side;
    s->block = block;
    const int part = PartOfBlock(t, block);
    const uint32_t c = (t.table_flags & kTbSplit) ? block % kBlocksPerPart : block;
    if (ReadTbPartBlock(t, side, part, c, s) && position < s->valid_bytes) {
      LinkAsMostRecent(s);
      LinkAsChainHead(s);
      return static_cast<int8_t>(s->data[position]);
    }
  }
  ForgetTbPart(t, side, PartOfBlock(t, block));
  ReturnSlot(s);
  return kTbNoValue;
}

int32_t ProbeTbValue(int table, int side, uint64_t index) {
  const TableDescriptor& t = tb_catalogue[table];
  if (t.table_flags & kTbColourSymmetric) side = 0;
  if (!tb_cache_slot_count || !t.cache_buckets[side]) return kTbNoValue;
  // An index past the end would otherwise come up short in the read and make the whole part be
  // forgotten.
  if (index >= static_cast<uint64_t>(t.stored_entries[side])) return kTbNoValue;
  if (t.table_flags & kTbWideEntries) {
    const uint32_t block = static_cast<uint32_t>(index / 4096);
    // Entry 5000 is in block 1 at bytes 1808 and 1809, low byte first; a pair never straddles two
    // blocks.
    const int position = static_cast<int>(index % 4096) * 2;
    const int low = ReadCachedTbByte(table, side, block, position);
    if (low == kTbNoValue) return kTbNoValue;
    const int high = ReadCachedTbByte(table, side, block, position + 1);
    if (high == kTbNoValue) return kTbNoValue;
    // Low 56 and high -2 give 0xFE38, which is -456.
    return static_cast<int16_t>((high & 255) << 8 | (low & 255));
  }
  // -32639 is just below the smallest loss magnitude a byte can express, so these are answered
  // without reading.
  if (table == kKppkpTable && side == 1)
    for (uint64_t fixed : kKppkpFixedIndices)
      if (index == fixed) return -32639;
  const int byte = ReadCachedTbByte(table, side, static_cast<uint32_t>(index / kTbBlockBytes),
                                    static_cast<int>(index % kTbBlockBytes));
  // Failure is tested before masking, which would turn it into some ordinary table index.
  return byte == kTbNoValue ? kTbNoValue : kByteValues[byte & 255];
}
