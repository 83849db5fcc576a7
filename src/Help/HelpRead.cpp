// SPDX-License-Identifier: GPL-3.0-or-later
#include "HelpRead.h"

#include <QCoreApplication>
#include <QStringDecoder>
#include <QTextDocument>

#include <utility>

#include "FileTrouble.h"
#include "HelpPaths.h"

// Reads a file for the help and turns its bytes into text, each step reporting a refusal as a
// phrase. ReadForHelp finds the real place and reads it, WhyNotRead judges the result, and
// DecodeHelpText checks the bytes. An empty phrase means that the next step may go on.
QString WhyNotRead(const TSmallFile& file) {
  switch (file.State) {
    case TSmallFile::Status::Ok:
      break;
    case TSmallFile::Status::Missing:
      return QCoreApplication::translate("Help", "его нет");
    case TSmallFile::Status::NotRegular:
      return QCoreApplication::translate("Help", "это не обычный файл");
    case TSmallFile::Status::OpenFailed:
      return QCoreApplication::translate("Help", "не удалось открыть: %1")
          .arg(SystemErrorText(file.Error));
    case TSmallFile::Status::ReadFailed:
      return QCoreApplication::translate("Help", "не удалось прочитать: %1")
          .arg(SystemErrorText(file.Error));
  }
  if (file.Truncated)
    return QCoreApplication::translate("Help", "он больше %1 КБ").arg(kHelpSizeLimit / 1024);
  return {};
}

QByteArray RealPath(const QByteArray& path) {
  // A NUL would end the C string handed to the system early, and so name another path.
  if (path.isEmpty() || path.contains('\0')) return {};
  return SystemRealPath(path);
}

QString ShownPath(const QByteArray& path) {
  return ShownPath(PathText(path));
}

THelpRead ReadForHelp(const QByteArray& path, const QByteArray& folder) {
  THelpRead read;
  read.Real = RealPath(path);
  // The folder's closing slash keeps its neighbours out: with "/a/help/", "/a/help/x.md" passes
  // and "/a/helpers/x.md" does not.
  if (!folder.isEmpty() && (read.Real.isEmpty() || !read.Real.startsWith(folder)))
    return read;  // State Missing
  // What was checked is what is read.
  read.File = ReadSmallFile(folder.isEmpty() ? path : read.Real, kHelpSizeLimit);
  return read;
}

QString DecodeHelpText(const QByteArray& bytes, QString& text) {
  text.clear();
  QStringDecoder utf8(QStringConverter::Utf8);
  QString decoded = utf8.decode(bytes);
  const QString notText = QCoreApplication::translate("Help", "это не текст в кодировке UTF-8");
  if (utf8.hasError()) return notText;
  for (const QChar c : std::as_const(decoded)) {
    const char16_t u = c.unicode();
    // Control characters such as NUL are valid UTF-8, so the decoder alone lets them through;
    // `text` is still empty on this return.
    if (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\f' && u != u'\r') return notText;
  }
  text = std::move(decoded);
  return {};
}

bool IsHtmlPage(const QString& text) {
  return Qt::mightBeRichText(text);
}
