// SPDX-License-Identifier: GPL-3.0-or-later
#include "FontFile.h"

#include <QtEndian>

#include <algorithm>
#include <tuple>
#include <vector>

namespace {

quint16 U16(const QByteArray& b, qsizetype at) {
  return qFromBigEndian<quint16>(b.constData() + at);
}
quint32 U32(const QByteArray& b, qsizetype at) {
  return qFromBigEndian<quint32>(b.constData() + at);
}
void Put16(QByteArray& b, quint16 v) {
  char bytes[2];
  qToBigEndian(v, bytes);
  b.append(bytes, 2);
}
void Put32(QByteArray& b, quint32 v) {
  char bytes[4];
  qToBigEndian(v, bytes);
  b.append(bytes, 4);
}

struct Table {
  QByteArray tag;
  quint32 offset;
  quint32 length;
};

// The table directory of a TrueType file, every table inside the file;
// empty when it is not such a file.
std::vector<Table> Tables(const QByteArray& font) {
  if (font.size() < 12) return {};
  const quint32 version = U32(font, 0);
  if (version != 0x00010000 && version != 0x74727565 /* "true" */) return {};
  const int count = U16(font, 4);
  if (font.size() < 12 + 16 * qsizetype(count)) return {};
  std::vector<Table> tables;
  for (int i = 0; i < count; ++i) {
    const qsizetype record = 12 + 16 * qsizetype(i);
    Table t{font.mid(record, 4), U32(font, record + 8), U32(font, record + 12)};
    if (quint64(t.offset) + t.length > quint64(font.size())) return {};
    tables.push_back(t);
  }
  return tables;
}

// The sum of a table's big-endian 32-bit words, the last one padded with
// zeros, as the table directory and the head table's adjustment count.
quint32 CheckSum(const QByteArray& data) {
  // Whole words at once (the start sums both faces, 800 KB), then the rest.
  const char* bytes = data.constData();
  const qsizetype whole = data.size() / 4 * 4;
  quint32 sum = 0;
  for (qsizetype i = 0; i < whole; i += 4) sum += qFromBigEndian<quint32>(bytes + i);
  for (qsizetype k = whole; k < data.size(); ++k)
    sum += quint32(quint8(bytes[k])) << (24 - 8 * (k - whole));
  return sum;
}

QByteArray Utf16Be(const QString& text) {
  QByteArray bytes;
  for (QChar c : text) Put16(bytes, c.unicode());
  return bytes;
}

struct NameRecord {
  quint16 platform, encoding, language, id;
  QByteArray text;
  auto Key() const { return std::tie(platform, encoding, language, id); }
};

// The naming table `name` with every name of the family replaced by
// `family`'s, in Windows' Unicode English records (which Windows, FreeType
// and fontconfig read); empty when the table cannot be read, or is of the
// format whose records may refer to language tags, which is not rewritten.
QByteArray RenamedNameTable(const QByteArray& name, const QString& family) {
  if (name.size() < 6 || U16(name, 0) != 0) return {};
  const int count = U16(name, 2);
  const int storage = U16(name, 4);
  if (name.size() < 6 + 12 * qsizetype(count)) return {};
  constexpr quint16 kWindows = 3, kUnicodeBmp = 1, kEnglish = 0x0409, kStyle = 2;
  std::vector<NameRecord> records;
  QString style;
  for (int i = 0; i < count; ++i) {
    const qsizetype r = 6 + 12 * qsizetype(i);
    NameRecord record{U16(name, r), U16(name, r + 2), U16(name, r + 4), U16(name, r + 6), {}};
    const qsizetype length = U16(name, r + 8), offset = storage + U16(name, r + 10);
    if (offset + length > name.size()) return {};
    record.text = name.mid(offset, length);
    if (record.platform == kWindows && record.encoding == kUnicodeBmp &&
        record.language == kEnglish && record.id == kStyle) {
      style.clear();
      for (qsizetype k = 0; k + 1 < length; k += 2) style += QChar(U16(record.text, k));
    }
    records.push_back(record);
  }
  if (style.isEmpty()) return {};
  // The names that tell the family, in any language: the family, the
  // unique, full and PostScript names, the typographic and WWS families
  // and the variations' PostScript prefix.
  constexpr quint16 kFamilyNames[] = {1, 3, 4, 6, 16, 17, 18, 21, 22, 25};
  std::erase_if(records, [&](const NameRecord& r) {
    return std::find(std::begin(kFamilyNames), std::end(kFamilyNames), r.id) !=
           std::end(kFamilyNames);
  });
  const QString full = family + u' ' + style;
  const QString postScript = QString(family).remove(u' ') + u'-' + QString(style).remove(u' ');
  for (const auto& [id, text] :
       {std::pair<quint16, QString>{1, family}, {3, full}, {4, full}, {6, postScript}})
    records.push_back({kWindows, kUnicodeBmp, kEnglish, id, Utf16Be(text)});
  std::sort(records.begin(), records.end(),
            [](const NameRecord& a, const NameRecord& b) { return a.Key() < b.Key(); });

  QByteArray table, strings;
  Put16(table, 0);
  Put16(table, quint16(records.size()));
  Put16(table, quint16(6 + 12 * records.size()));
  for (const NameRecord& r : records) {
    for (quint16 v : {r.platform, r.encoding, r.language, r.id, quint16(r.text.size()),
                      quint16(strings.size())})
      Put16(table, v);
    strings += r.text;
  }
  if (strings.size() > 0xFFFF) return {};
  return table + strings;
}

}  // namespace

QByteArray FontTable(const QByteArray& font, const char (&tag)[5]) {
  for (const Table& t : Tables(font))
    if (t.tag == tag) return font.mid(t.offset, t.length);
  return {};
}

// The file is written anew, table by table in the order of its directory,
// with the new naming table; the checksums are made again; a digital
// signature, which no longer holds, is left out.
QByteArray RenamedFont(const QByteArray& font, const QString& family) {
  std::vector<Table> tables = Tables(font);
  std::erase_if(tables, [](const Table& t) { return t.tag == "DSIG"; });
  const QByteArray name = RenamedNameTable(FontTable(font, "name"), family);
  if (tables.empty() || name.isEmpty()) return {};
  const auto count = quint16(tables.size());
  quint16 entrySelector = 0;
  while ((2u << entrySelector) <= count) ++entrySelector;
  const auto searchRange = quint16(16u << entrySelector);

  QByteArray out;
  Put32(out, U32(font, 0));
  Put16(out, count);
  Put16(out, searchRange);
  Put16(out, entrySelector);
  Put16(out, quint16(16 * count - searchRange));
  QByteArray directory, data;
  const qsizetype dataStart = 12 + 16 * qsizetype(count);
  qsizetype head = -1;
  for (const Table& t : tables) {
    QByteArray table = t.tag == "name" ? name : font.mid(t.offset, t.length);
    if (t.tag == "head") {
      if (table.size() < 12) return {};
      head = dataStart + data.size();
      table.replace(8, 4, QByteArray(4, '\0'));  // counted as zero in every checksum
    }
    directory += t.tag;
    Put32(directory, CheckSum(table));
    Put32(directory, quint32(dataStart + data.size()));
    Put32(directory, quint32(table.size()));
    data += table;
    data += QByteArray((4 - table.size() % 4) % 4, '\0');
  }
  if (head < 0) return {};
  out += directory + data;
  char adjustment[4];
  qToBigEndian(quint32(0xB1B0AFBAu - CheckSum(out)), adjustment);
  out.replace(head + 8, 4, adjustment, 4);
  return out;
}

