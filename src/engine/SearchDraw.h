// SPDX-License-Identifier: GPL-3.0-or-later
// The generator, and the search's draw of a digit among those still open at
// a position, in the three forms the CPU may run: each gives the same digits
// from the same generator states and leaves the same state behind.
//
// A draw takes the generator's next outputs modulo 10 until one is a digit
// still open.  The portable draw does just that, one output at a time, with a
// branch on every output; it is the reference the two vector draws keep to.
// The vector draws compute 64 outputs ahead at once and look up which of them
// are open in one step, so that a draw is a look-up and a count of trailing
// zeros, without a branch per output; when none of the 64 is open, all 64 are
// spent and the next 64 computed.  Outputs computed ahead and not reached
// when the search ends are never used: the state left is that of the last
// output the search took.
//
// Only GameEngine.cpp includes this file.
#pragma once

#include <bit>
#include <cstdint>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define ZUMBAROK_VECTOR_DRAW 1
#endif

namespace draw {

// A 64-bit multiplicative congruential generator (Lehmer); each output is
// the top 31 bits of the state.
inline constexpr std::uint64_t kMultiplier = 0xF1357AEA2E62A9C5ull;

// The state after one more output, and the output of a state.
constexpr std::uint64_t Advance(std::uint64_t state) {
  return state * kMultiplier;
}
constexpr std::uint32_t Output(std::uint64_t state) {
  return static_cast<std::uint32_t>(state >> 33);
}

// The portable draw, the reference.
class Portable {
 public:
  explicit Portable(std::uint64_t state) : state_(state) {}

  // A digit whose bit is set in `open` (not 0).
  unsigned Next(unsigned open) {
    unsigned d;
    do {
      state_ = Advance(state_);
      d = Output(state_) % 10;
    } while (((open >> d) & 1) == 0);
    return d;
  }

  // The state after the last output taken.
  std::uint64_t State() const { return state_; }

 private:
  std::uint64_t state_;
};

#ifdef ZUMBAROK_VECTOR_DRAW

// The vector draws compute the outputs 1..64 after a state s each on its own,
// output j as the top bits of s * K^j (K the generator's constant), so that
// no multiplication waits for another; each path orders its constants so that
// byte j - 1 of the block it packs is the digit of output j.
constexpr std::uint64_t Power(int n) {
  std::uint64_t r = 1;
  for (int i = 0; i < n; ++i) r *= kMultiplier;
  return r;
}
struct PowerTable {
  std::uint64_t k[65];
};
constexpr PowerTable MakePowers() {
  PowerTable t{};
  for (int n = 0; n <= 64; ++n) t.k[n] = Power(n);
  return t;
}
inline constexpr PowerTable kPower = MakePowers();

// x / 10 for any 32-bit x is (x * kTenth) >> 35.
inline constexpr std::uint32_t kTenth = 0xCCCCCCCD;

// The block of 64 outputs after `before`, by output: digit[j] is that of
// output j + 1.
struct BlockData {
  std::uint64_t before;
  std::uint8_t digit[64];

  std::uint64_t StateAfter(unsigned outputs) const { return before * kPower.k[outputs]; }
};

// What both vector draws share: a block, and which of its outputs are not
// taken yet (those after the last one taken).
template <class Block>
class Ahead {
 public:
  explicit Ahead(std::uint64_t state) { block_.Compute(state); }

  unsigned Next(unsigned open) {
    std::uint64_t hits;
    while ((hits = block_.Open(open) & left_) == 0) {
      block_.Compute(block_.StateAfter(64));
      left_ = ~std::uint64_t{0};
    }
    left_ &= ~(hits ^ (hits - 1));  // the hit and all before it are taken
    return block_.digit[std::countr_zero(hits)];
  }

  std::uint64_t State() const {
    return block_.StateAfter(left_ == 0 ? 64 : static_cast<unsigned>(std::countr_zero(left_)));
  }

 private:
  Block block_;
  std::uint64_t left_ = ~std::uint64_t{0};
};

// AVX2 has no 64-bit product, but the top 32 bits of s * c are those of
// lo(s) * lo(c), plus lo(s) * hi(c) + hi(s) * lo(c) taken modulo 2^32: eight
// outputs a register in 32-bit lanes.  Four registers pack into 32 bytes;
// the packing takes dword i of register v to byte (i < 4 ? 0 : 16) + 4v +
// i % 4, so that is where the constants put output j.  The open digits are
// looked up with pshufb in a table of 16 bytes, 0xFF for an open digit.
struct Avx2Constants {
  std::uint32_t low[8], lowOdd[8], high[8];  // lowOdd: the odd lanes' lows, in the even lanes
};
struct Avx2Table {
  Avx2Constants c[2][4];  // by half of the block, register
};
constexpr Avx2Table MakeAvx2Table() {
  Avx2Table t{};
  for (int h = 0; h < 2; ++h)
    for (int v = 0; v < 4; ++v)
      for (int i = 0; i < 8; ++i) {
        const std::uint64_t k = Power(32 * h + (i < 4 ? 0 : 16) + 4 * v + i % 4 + 1);
        t.c[h][v].low[i] = static_cast<std::uint32_t>(k);
        t.c[h][v].high[i] = static_cast<std::uint32_t>(k >> 32);
        if (i % 2 == 1) t.c[h][v].lowOdd[i - 1] = static_cast<std::uint32_t>(k);
      }
  return t;
}
inline constexpr Avx2Table kAvx2 = MakeAvx2Table();

#define ZUMBAROK_AVX2 "avx2,bmi"

struct Avx2Block : BlockData {
  [[gnu::target(ZUMBAROK_AVX2)]] static __m256i Load(const std::uint32_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  }

  // The top 32 bits of the 64-bit products of two dword registers' lanes
  // (the odd lanes' operands also given in the even lanes).
  [[gnu::target(ZUMBAROK_AVX2)]] static __m256i High(__m256i a, __m256i b, __m256i aOdd,
                                                     __m256i bOdd) {
    return _mm256_blend_epi32(_mm256_srli_epi64(_mm256_mul_epu32(a, b), 32),
                              _mm256_mul_epu32(aOdd, bOdd), 0xAA);
  }

  // Output % 10 of s (lanes sl, sh) times the register's constants.
  [[gnu::target(ZUMBAROK_AVX2)]] static __m256i Digits(__m256i sl, __m256i sh,
                                                       const Avx2Constants& c) {
    const __m256i low = Load(c.low);
    const __m256i cross =
        _mm256_add_epi32(_mm256_mullo_epi32(sl, Load(c.high)), _mm256_mullo_epi32(sh, low));
    const __m256i x =
        _mm256_srli_epi32(_mm256_add_epi32(High(sl, low, sl, Load(c.lowOdd)), cross), 1);
    const __m256i tenth = _mm256_set1_epi32(static_cast<int>(kTenth));
    const __m256i q = _mm256_srli_epi32(High(x, tenth, _mm256_srli_epi64(x, 32), tenth), 3);
    return _mm256_sub_epi32(x, _mm256_mullo_epi32(q, _mm256_set1_epi32(10)));
  }

  [[gnu::target(ZUMBAROK_AVX2)]] void Compute(std::uint64_t from) {
    before = from;
    const __m256i sl = _mm256_set1_epi32(static_cast<int>(from));
    const __m256i sh = _mm256_set1_epi32(static_cast<int>(from >> 32));
    for (int h = 0; h < 2; ++h) {
      const __m256i words0 =
          _mm256_packus_epi32(Digits(sl, sh, kAvx2.c[h][0]), Digits(sl, sh, kAvx2.c[h][1]));
      const __m256i words1 =
          _mm256_packus_epi32(Digits(sl, sh, kAvx2.c[h][2]), Digits(sl, sh, kAvx2.c[h][3]));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(digit + 32 * h),
                          _mm256_packus_epi16(words0, words1));
    }
  }

  [[gnu::target(ZUMBAROK_AVX2)]] std::uint64_t Open(unsigned open) const {
    // Byte d of the table: 0xFF when bit d of open is set.
    const __m128i both = _mm_shuffle_epi8(_mm_cvtsi32_si128(static_cast<int>(open)),
                                          _mm_set_epi64x(0x0101010101010101, 0));
    const __m128i bit = _mm_set1_epi64x(static_cast<long long>(0x8040201008040201ull));
    const __m256i table =
        _mm256_broadcastsi128_si256(_mm_cmpeq_epi8(_mm_and_si128(both, bit), bit));
    return Hits(table, digit) | std::uint64_t{Hits(table, digit + 32)} << 32;
  }

  // Bit i: whether byte i of the 32 at `at` is a digit the table has open.
  [[gnu::target(ZUMBAROK_AVX2)]] static std::uint32_t Hits(__m256i table, const std::uint8_t* at) {
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_shuffle_epi8(table, d)));
  }
};

// AVX-512: the same in sixteen lanes a register, four registers for the
// block; packing takes dword i of register v to byte 16 (i / 4) + 4v + i % 4.
// vpshufbitqmb picks bit `digit` of `open` for each of the 64 bytes at once.
struct Avx512Constants {
  std::uint32_t low[16], lowOdd[16], high[16];
};
struct Avx512Table {
  Avx512Constants c[4];
};
constexpr Avx512Table MakeAvx512Table() {
  Avx512Table t{};
  for (int v = 0; v < 4; ++v)
    for (int i = 0; i < 16; ++i) {
      const std::uint64_t k = Power(16 * (i / 4) + 4 * v + i % 4 + 1);
      t.c[v].low[i] = static_cast<std::uint32_t>(k);
      t.c[v].high[i] = static_cast<std::uint32_t>(k >> 32);
      if (i % 2 == 1) t.c[v].lowOdd[i - 1] = static_cast<std::uint32_t>(k);
    }
  return t;
}
inline constexpr Avx512Table kAvx512 = MakeAvx512Table();

#define ZUMBAROK_AVX512 "avx512f,avx512bw,avx512bitalg,bmi"

struct Avx512Block : BlockData {
  // The zero-masked forms of the shifts and the 32-bit product, with every
  // lane kept: GCC 12 warns of an uninitialised value inside the plain ones.
  static constexpr __mmask16 kAll = 0xFFFF;
  static constexpr __mmask16 kOdd = 0xAAAA;

  [[gnu::target(ZUMBAROK_AVX512)]] static __m512i High(__m512i a, __m512i b, __m512i aOdd,
                                                       __m512i bOdd) {
    const __m512i even = _mm512_maskz_srli_epi64(0xFF, _mm512_maskz_mul_epu32(0xFF, a, b), 32);
    return _mm512_mask_mov_epi32(even, kOdd, _mm512_maskz_mul_epu32(0xFF, aOdd, bOdd));
  }

  [[gnu::target(ZUMBAROK_AVX512)]] static __m512i Digits(__m512i sl, __m512i sh,
                                                         const Avx512Constants& c) {
    const __m512i low = _mm512_loadu_si512(c.low);
    const __m512i cross = _mm512_add_epi32(_mm512_mullo_epi32(sl, _mm512_loadu_si512(c.high)),
                                           _mm512_mullo_epi32(sh, low));
    const __m512i x = _mm512_maskz_srli_epi32(
        kAll, _mm512_add_epi32(High(sl, low, sl, _mm512_loadu_si512(c.lowOdd)), cross), 1);
    const __m512i tenth = _mm512_set1_epi32(static_cast<int>(kTenth));
    const __m512i q = _mm512_maskz_srli_epi32(
        kAll, High(x, tenth, _mm512_maskz_srli_epi64(0xFF, x, 32), tenth), 3);
    return _mm512_sub_epi32(x, _mm512_mullo_epi32(q, _mm512_set1_epi32(10)));
  }

  [[gnu::target(ZUMBAROK_AVX512)]] void Compute(std::uint64_t from) {
    before = from;
    const __m512i sl = _mm512_set1_epi32(static_cast<int>(from));
    const __m512i sh = _mm512_set1_epi32(static_cast<int>(from >> 32));
    const __m512i words0 =
        _mm512_packus_epi32(Digits(sl, sh, kAvx512.c[0]), Digits(sl, sh, kAvx512.c[1]));
    const __m512i words1 =
        _mm512_packus_epi32(Digits(sl, sh, kAvx512.c[2]), Digits(sl, sh, kAvx512.c[3]));
    _mm512_storeu_si512(digit, _mm512_packus_epi16(words0, words1));
  }

  [[gnu::target(ZUMBAROK_AVX512)]] std::uint64_t Open(unsigned open) const {
    return _cvtmask64_u64(
        _mm512_bitshuffle_epi64_mask(_mm512_set1_epi64(open), _mm512_loadu_si512(digit)));
  }
};

using Avx2 = Ahead<Avx2Block>;
using Avx512 = Ahead<Avx512Block>;

// Whether this CPU, and the system that saves its registers, runs a path.
inline bool HasAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi");
}
inline bool HasAvx512() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
         __builtin_cpu_supports("avx512bitalg") && __builtin_cpu_supports("bmi");
}

#endif  // ZUMBAROK_VECTOR_DRAW

}  // namespace draw
