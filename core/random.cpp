/*
 * Produces a repeatable stream of 32-bit words from a 55-word ring, and 64-bit values from pairs
 * of them. The state is global, so an extra draw anywhere shifts all later values.
 */
#include "core/random.h"

#include <cstring>

namespace {

constexpr uint32_t random_seed_table[55] = {
    0x5414D5F4, 0xB3935330, 0xD0773E27, 0xAC62A182, 0x5DB20C92, 0xC1E618AC, 0xD003926A,
    0x171FA3B3, 0x9AD12101, 0x762172C1, 0xBC5D9DC3, 0x07B72A70, 0x6E5AC890, 0xF7BE54D1,
    0x0D6332FA, 0x56BA8FBE, 0xEBA585EC, 0x571421C5, 0x96B3C079, 0x12EB9B92, 0xC07C0978,
    0x0700C5BD, 0x31A43513, 0x74EBA4AA, 0x4EC55DB5, 0x2C91C2E9, 0x208771F6, 0x304EE204,
    0x1E004673, 0xF3AC22F9, 0xA8561FEB, 0xDED13435, 0xD03E7513, 0xDAE66BC2, 0x01C20BE1,
    0x46638997, 0xFB26CE62, 0x01F87FC3, 0xC0016099, 0x44429270, 0xB04F4481, 0xF31B8AD7,
    0x86DD7A46, 0x03E72091, 0x96A22589, 0x74DCB7D4, 0x12D0FC03, 0x474A16E8, 0x2FF5717C,
    0x54BDED92, 0x783A9487, 0xE767978C, 0x3052D5CD, 0x16ECA191, 0x8EAF6D15,
};

}  // namespace

uint32_t random_state[55];
int random_tap_low = 23;
int random_tap_high = 54;
bool random_unseeded = true;

uint32_t DrawRandomU32() {
  if (random_unseeded) {
    std::memcpy(random_state, random_seed_table, sizeof random_state);
    random_tap_low = 23;
    random_tap_high = 54;
    random_unseeded = false;
  }
  // The sum wraps modulo 2^32 and replaces the older word. Both indices walk down and wrap to 54:
  // the 25th draw adds word 54, which the first draw wrote.
  uint32_t result = random_state[random_tap_high] += random_state[random_tap_low];
  if (--random_tap_low < 0) random_tap_low = 54;
  if (--random_tap_high < 0) random_tap_high = 54;
  return result;
}

uint64_t DrawRandomU64() {
  // Separate statements fix the order of the draws; within one expression it would be unspecified.
  uint64_t low = DrawRandomU32();
  uint64_t high = DrawRandomU32();
  return high << 32 | low;
}
