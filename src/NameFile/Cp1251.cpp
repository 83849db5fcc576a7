// SPDX-License-Identifier: GPL-3.0-or-later
#include "Cp1251.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

// Converts text between UTF-16 and Windows-1251 with one table for the high half. Decoding indexes
// that table directly, while encoding does a binary search in a reverse table built from it at
// compile time, so an edit to the forward table reaches both directions. Values below 0x80 bypass
// both tables and stand for themselves.
constexpr char16_t kNoCharacter = u'\uFFFD';

// Characters of bytes 0x80..0xFF.  0x98 is unassigned; it holds the
// replacement character, which the reverse table leaves out.
// clang-format off
constexpr std::array<char16_t, 128> kHighHalf = {
    // 0x80
    u'\u0402', u'\u0403', u'\u201A', u'\u0453', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
    u'\u20AC', u'\u2030', u'\u0409', u'\u2039', u'\u040A', u'\u040C', u'\u040B', u'\u040F',
    // 0x90
    u'\u0452', u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',
    kNoCharacter, u'\u2122', u'\u0459', u'\u203A', u'\u045A', u'\u045C', u'\u045B', u'\u045F',
    // 0xA0
    u'\u00A0', u'\u040E', u'\u045E', u'\u0408', u'\u00A4', u'\u0490', u'\u00A6', u'\u00A7',
    u'\u0401', u'\u00A9', u'\u0404', u'\u00AB', u'\u00AC', u'\u00AD', u'\u00AE', u'\u0407',
    // 0xB0
    u'\u00B0', u'\u00B1', u'\u0406', u'\u0456', u'\u0491', u'\u00B5', u'\u00B6', u'\u00B7',
    u'\u0451', u'\u2116', u'\u0454', u'\u00BB', u'\u0458', u'\u0405', u'\u0455', u'\u0457',
    // 0xC0..0xFF: А..я in alphabetical order (Ё and ё are 0xA8 and 0xB8).
    u'\u0410', u'\u0411', u'\u0412', u'\u0413', u'\u0414', u'\u0415', u'\u0416', u'\u0417',
    u'\u0418', u'\u0419', u'\u041A', u'\u041B', u'\u041C', u'\u041D', u'\u041E', u'\u041F',
    u'\u0420', u'\u0421', u'\u0422', u'\u0423', u'\u0424', u'\u0425', u'\u0426', u'\u0427',
    u'\u0428', u'\u0429', u'\u042A', u'\u042B', u'\u042C', u'\u042D', u'\u042E', u'\u042F',
    u'\u0430', u'\u0431', u'\u0432', u'\u0433', u'\u0434', u'\u0435', u'\u0436', u'\u0437',
    u'\u0438', u'\u0439', u'\u043A', u'\u043B', u'\u043C', u'\u043D', u'\u043E', u'\u043F',
    u'\u0440', u'\u0441', u'\u0442', u'\u0443', u'\u0444', u'\u0445', u'\u0446', u'\u0447',
    u'\u0448', u'\u0449', u'\u044A', u'\u044B', u'\u044C', u'\u044D', u'\u044E', u'\u044F',
};
// clang-format on

constexpr int kUnassignedByte = 0x98;

struct ReverseEntry {
  char16_t character;
  std::uint8_t byte;
};

// The high half sorted by character, for binary search when encoding.
constexpr std::array<ReverseEntry, 127> MakeReverseTable() {
  std::array<ReverseEntry, 127> table{};
  std::size_t n = 0;
  for (int i = 0; i < 128; ++i) {
    // Leaving out 0x98 makes the other 127 bytes fit the array exactly; with it, the last write
    // would run past the end.
    if (0x80 + i == kUnassignedByte) continue;
    table[n++] = {kHighHalf[i], static_cast<std::uint8_t>(0x80 + i)};
  }
  // Byte order is not character order: 0x82 gives U+201A but 0x83 gives U+0453. The binary search
  // in ByteOf needs ascending characters.
  std::sort(table.begin(), table.end(),
            [](const ReverseEntry& a, const ReverseEntry& b) { return a.character < b.character; });
  return table;
}

constexpr std::array<ReverseEntry, 127> kReverse = MakeReverseTable();

// Strictly ascending neighbours rule out duplicates, which would make encoding ambiguous. The
// first entry must not be ASCII, since ByteOf answers those before searching, and U+FFFD, if
// present, would sort last.
constexpr bool ReverseTableIsOneToOne() {
  for (std::size_t i = 1; i < kReverse.size(); ++i) {
    if (kReverse[i - 1].character >= kReverse[i].character) return false;
  }
  return kReverse.front().character >= 0x80 && kReverse.back().character != kNoCharacter;
}
static_assert(ReverseTableIsOneToOne(), "two bytes of the high half share a character");

// The byte of c, or -1 when Windows-1251 has none.
int ByteOf(char16_t c) {
  if (c < 0x80) return c;
  const auto it =
      std::lower_bound(kReverse.begin(), kReverse.end(), c,
                       [](const ReverseEntry& e, char16_t value) { return e.character < value; });
  // The search stops at the first entry not below c, which may be a different character: U+0400
  // lands on U+0401 and so gives -1.
  if (it == kReverse.end() || it->character != c) return -1;
  return it->byte;
}

}  // namespace

QString DecodeCp1251(QByteArrayView bytes) {
  QString text(bytes.size(), Qt::Uninitialized);
  QChar* out = text.data();
  for (const char b : bytes) {
    // Plain char may be signed, which would turn high bytes into negative indexes. Byte 0xC0
    // becomes index 0x40, U+0410.
    const auto u = static_cast<unsigned char>(b);
    *out++ = QChar(u < 0x80 ? char16_t(u) : kHighHalf[u - 0x80]);
  }
  return text;
}

bool IsCp1251Encodable(QChar c) {
  return ByteOf(c.unicode()) >= 0;
}

std::optional<QByteArray> EncodeCp1251(QStringView text) {
  QByteArray bytes(text.size(), Qt::Uninitialized);
  char* out = bytes.data();
  for (const QChar c : text) {
    const int b = ByteOf(c.unicode());
    // One character without a byte fails the whole text. Surrogate halves are looked up separately
    // and neither is found.
    if (b < 0) return std::nullopt;
    *out++ = static_cast<char>(b);
  }
  return bytes;
}
