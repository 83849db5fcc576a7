// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <optional>

#include <iconv.h>

#include "Cp1251.h"

namespace {

using namespace Qt::StringLiterals;

// Checks the Windows-1251 decoder and encoder against the system's iconv, over all 256 bytes one
// way and every non-surrogate UTF-16 unit the other. Further tests need no iconv: a round trip of
// the assigned bytes, texts that must be refused and texts with known bytes. Byte 0x98 is the one
// exception throughout: it decodes to U+FFFD, which has no byte to go back to.
constexpr char16_t kReplacement = 0xFFFD;

// glibc's converter for one direction; every call converts one character
// from a fresh state.
class Iconv {
 public:
  // iconv_open takes the target charset first, then the source, and returns -1 cast to iconv_t on
  // failure, which ok() tests for.
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Iconv() {
    if (ok()) iconv_close(cd_);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // The output bytes, or nullopt when iconv rejects the input.
  std::optional<QByteArray> Convert(QByteArray in) {
    // Null buffers put the descriptor back in its initial state, so a rejected input cannot affect
    // the next one.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char out[16];
    char* inPtr = in.data();
    size_t inLeft = in.size();
    char* outPtr = out;
    size_t outLeft = sizeof out;
    if (iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) {
      return std::nullopt;
    }
    // Input left unread counts as a rejection too.
    if (inLeft != 0) return std::nullopt;
    // iconv moves outPtr past what it wrote, so the difference is the output's length.
    return QByteArray(out, outPtr - out);
  }

 private:
  iconv_t cd_;
};

// Low byte first, as UTF-16LE has it: U+0418 becomes 0x18 0x04.
QByteArray Utf16Le(char16_t c) {
  const char bytes[2] = {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
  return QByteArray(bytes, 2);
}

bool IsSurrogate(char16_t c) {
  return c >= 0xD800 && c <= 0xDFFF;
}

TEST(Cp1251, DecodesEveryByteAsIconvDoes) {
  for (const char* charset : {"WINDOWS-1251", "CP1251"}) {
    SCOPED_TRACE(charset);
    Iconv toUtf16("UTF-16LE", charset);
    ASSERT_TRUE(toUtf16.ok());
    for (int b = 0; b < 256; ++b) {
      SCOPED_TRACE(testing::Message() << "byte 0x" << std::hex << b);
      const std::optional<QByteArray> expected = toUtf16.Convert(QByteArray(1, char(b)));
      const QString ours = DecodeCp1251(QByteArray(1, char(b)));
      ASSERT_EQ(ours.size(), 1);
      if (b == 0x98) {
        EXPECT_FALSE(expected.has_value()) << "iconv now has a character for 0x98";
        EXPECT_EQ(ours[0].unicode(), kReplacement);
      } else {
        ASSERT_TRUE(expected.has_value());
        EXPECT_EQ(Utf16Le(ours[0].unicode()), *expected);
      }
    }
  }
}

// The reverse direction over the whole Basic Multilingual Plane: whatever
// iconv can encode we encode to the same byte, and nothing else.
TEST(Cp1251, EncodesEveryCharacterAsIconvDoes) {
  Iconv fromUtf16("WINDOWS-1251", "UTF-16LE");
  ASSERT_TRUE(fromUtf16.ok());
  int encodable = 0;
  // The counter is an int because a char16_t would wrap from 0xFFFF to 0 and the loop would never
  // end.
  for (int u = 0; u <= 0xFFFF; ++u) {
    const char16_t c = static_cast<char16_t>(u);
    // A lone surrogate is not a character; RejectsWhatHasNoByte covers those.
    if (IsSurrogate(c)) continue;
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << u);
    const std::optional<QByteArray> expected = fromUtf16.Convert(Utf16Le(c));
    ASSERT_EQ(IsCp1251Encodable(QChar(c)), expected.has_value());
    const std::optional<QByteArray> ours = EncodeCp1251(QStringView(&c, 1));
    ASSERT_EQ(ours, expected);
    encodable += expected.has_value();
  }
  // 256 byte values less the unassigned 0x98 leave 255, so no two characters share a byte.
  EXPECT_EQ(encodable, 255);
}

TEST(Cp1251, EveryAssignedByteRoundTrips) {
  QByteArray all;
  for (int b = 0; b < 256; ++b) {
    if (b != 0x98) all.append(char(b));
  }
  const QString text = DecodeCp1251(all);
  ASSERT_EQ(text.size(), all.size());
  EXPECT_EQ(EncodeCp1251(text), all);
}

TEST(Cp1251, RejectsWhatHasNoByte) {
  const char16_t high = 0xD83D, low = 0xDE00;  // U+1F600 as a pair
  const struct {
    const char* label;
    QString text;
  } cases[] = {
      {"replacement character", QString(QChar(kReplacement))},
      {"lone high surrogate", QString(QChar(high))},
      {"lone low surrogate", QString(QChar(low))},
      {"surrogate pair", u"Игрок"_s + QChar(high) + QChar(low)},
      {"C1 control", u"ab"_s + QChar(0x0098)},
      {"Greek", u"Ωmega"_s},
      {"Han", u"игрок中"_s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // One character without a byte refuses the whole text, even after encodable ones as in the
    // surrogate pair case.
    EXPECT_EQ(EncodeCp1251(c.text), std::nullopt);
  }
  EXPECT_FALSE(IsCp1251Encodable(QChar(kReplacement)));
  EXPECT_FALSE(IsCp1251Encodable(QChar(high)));
  EXPECT_FALSE(IsCp1251Encodable(QChar(low)));
}

TEST(Cp1251, EncodesTextBytePerCharacter) {
  EXPECT_EQ(EncodeCp1251(u"Игрок"_s), QByteArray("\xC8\xE3\xF0\xEE\xEA"));
  EXPECT_EQ(EncodeCp1251(u"Ёлка № 1 — «€»"_s),
            QByteArray("\xA8\xEB\xEA\xE0 \xB9 1 \x97 \xAB\x88\xBB"));
  // Empty text is a success with no bytes, distinct from the nullopt of a refusal.
  const std::optional<QByteArray> empty = EncodeCp1251(u""_s);
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->isEmpty());
  EXPECT_EQ(DecodeCp1251(QByteArray("\xC8\xE3\xF0\xEE\xEA")), u"Игрок"_s);
}

}  // namespace
