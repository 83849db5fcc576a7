// SPDX-License-Identifier: GPL-3.0-or-later
// Every path the game shows is in the platform's own form: on Windows with
// a drive letter and backslashes, never a path of the build machine; on
// Linux as the system has it.  The places the help was looked for, a help
// file that is not shown, and the name file that could not be saved.

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include "HelpViewer.h"
#include "Help.h"
#include "HelpRead.h"
#include "WindowFixture.h"

namespace {

// `path` as the platform writes it: Qt's own paths are written with "/".
QString Native(QString path) {
#ifdef Q_OS_WIN
  path.replace(u'/', u'\\');
#endif
  return path;
}

// Why `path`, taken from a text the game shows, is not an absolute path in
// the platform's form; empty when it is one.
QString NotNative(const QString& path) {
#ifdef Q_OS_WIN
  static const QRegularExpression form(QStringLiteral("^[A-Za-z]:\\\\[^/]*$"));
#else
  static const QRegularExpression form(QStringLiteral("^/"));
#endif
  return form.match(path).hasMatch() ? QString() : QStringLiteral("not a path here: ") + path;
}

// What the help viewer says for the help file `name`.
QString HelpSays(const QString& name) {
  THelpViewer viewer(nullptr);
  viewer.Load(name);
  return viewer.Browser()->toPlainText();
}

}  // namespace

class ShownPathsTest : public QObject {
  Q_OBJECT

 private slots:
  void missingHelpListsItsPlaces();
  void helpNotShownNamesItsFile();
  void unsavedNameNamesItsFile();
};

// Every place listed, the current directory's first.
void ShownPathsTest::missingHelpListsItsPlaces() {
  WindowFixture fx;
  const QString name = QStringLiteral("no-such-help.hlp");
  const QStringList lines = HelpSays(name).split(u'\n');
  QStringList places;
  for (const QString& line : lines)
    if (line.startsWith(QStringLiteral("  "))) places << line.trimmed();
  QVERIFY2(places.size() >= 3, qPrintable(lines.join(u'\n')));
  QCOMPARE(places.front(), Native(QDir::current().absoluteFilePath(name)));
  QStringList wrong;
  for (const QString& place : places)
    if (const QString why = NotNative(place); !why.isEmpty()) wrong << why;
  QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
}

// A help file too large to show: the message names it where it is.
void ShownPathsTest::helpNotShownNamesItsFile() {
  WindowFixture fx;
  const QString name = QStringLiteral("large-help.hlp");
  QFile file(name);
  QVERIFY(file.open(QIODevice::WriteOnly));
  QVERIFY(file.write(QByteArray(kHelpSizeLimit + 1, 'a')) == kHelpSizeLimit + 1);
  file.close();
  const QString said = HelpSays(name);
  const QString path = Native(QDir::current().absoluteFilePath(name));
  QVERIFY2(said.contains(path), qPrintable(said));
#ifdef Q_OS_WIN
  QVERIFY2(!said.contains(u'/'), qPrintable(said));
#endif
}

// The name cannot be saved where the game keeps it (a file stands where its
// folder should be): the warning names the file.
void ShownPathsTest::unsavedNameNamesItsFile() {
  WindowFixture fx;
  const QString settings = fx.SettingsFile();
  const QString folder = QFileInfo(settings).absolutePath();
  QFile blocker(folder);
  QVERIFY(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  QString warning;
  const auto warn = ShowSaveFailure;
  ShowSaveFailure = [&warning](QWidget*, const QString& text) { warning = text; };
  PropertiesBox->Edit1->setText(QStringLiteral("Тест"));
  PropertiesBox->Button1Click(PropertiesBox->Button1);
  ShowSaveFailure = warn;
  QVERIFY(!warning.isEmpty());
  QVERIFY2(warning.contains(Native(settings), Qt::CaseInsensitive), qPrintable(warning));
#ifdef Q_OS_WIN
  QVERIFY2(!warning.contains(u'/'), qPrintable(warning));
#endif
}

QTEST_MAIN(ShownPathsTest)
#include "ShownPathsTest.moc"
