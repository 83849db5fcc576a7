// SPDX-License-Identifier: GPL-3.0-or-later
// The translations: every text the sources mark has a finished translation
// in every .ts file, each translation keeps its text's placeholders, and the
// .ts files hold exactly the texts that the sources mark now.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

namespace {

// One text of a .ts file.
struct Message {
  QString context;
  QString source;
  QString comment;           // the disambiguation, part of the text's identity
  QString type;              // the translation's type: empty when finished
  QStringList translations;  // one, or one per plural form
  // Tells ParseTs where the translated text sits: directly in the translation element, or, when
  // true, in its numerusform children.
  bool numerus = false;

  // U+001F cannot occur in XML 1.0 text, so the joined parts stay distinct: context "ab" with
  // source "c" never equals context "a" with source "bc".
  QString Key() const { return context + u'\x1f' + source + u'\x1f' + comment; }
  // For messages only: it leaves the disambiguation out, so two texts that differ in nothing else
  // print alike. Compare texts by Key(). Line breaks are escaped to keep a fault on one line.
  QString Name() const {
    // The two-argument arg() substitutes in one pass, so a "%1" inside the source text is printed
    // as it stands.
    return QStringLiteral("%1 \"%2\"").arg(context, QString(source).replace(u'\n', QStringLiteral("\\n")));
  }
};

// After a failed read the list may be empty or cut short, so check error before relying on
// messages.
struct Catalogue {
  QString language;
  QList<Message> messages;
  QString error;  // why the file could not be read
};

// Walks the XML once. The context and the message being built live outside the loop, because their
// parts arrive as separate elements.
Catalogue ParseTs(const QByteArray& xml) {
  Catalogue catalogue;
  QXmlStreamReader reader(xml);
  QString context;
  Message message;
  // atEnd() also turns true on a parse error, so malformed XML ends the loop instead of spinning.
  // Messages completed before the error stay in the list.
  while (!reader.atEnd()) {
    reader.readNext();
    if (reader.isStartElement()) {
      const auto name = reader.name();
      if (name == u"TS") {
        catalogue.language = reader.attributes().value(QLatin1String("language")).toString();
      } else if (name == u"context") {
        // Without this, a context that has no name would take over the name of the one before it.
        context.clear();
      } else if (name == u"name") {
        context = reader.readElementText();
      } else if (name == u"message") {
        // Starting afresh keeps a message that lacks a comment or a translation from inheriting
        // those of the previous one.
        message = Message{};
        message.context = context;
        message.numerus = reader.attributes().value(QLatin1String("numerus")) == QLatin1String("yes");
      } else if (name == u"source") {
        message.source = reader.readElementText();
      } else if (name == u"comment") {
        // The exact name matters: notes in elements such as extracomment or translatorcomment do
        // not enter the text's identity.
        message.comment = reader.readElementText();
      } else if (name == u"translation") {
        message.type = reader.attributes().value(QLatin1String("type")).toString();
        // For a plural text the element must be left unread here, since readElementText() would
        // consume the numerusform children before the loop reaches them.
        if (!message.numerus)
          message.translations << reader.readElementText(QXmlStreamReader::IncludeChildElements);
      } else if (name == u"numerusform") {
        // An empty form is stored as an empty string, which TranslationFaults then reports.
        message.translations << reader.readElementText();
      }
    } else if (reader.isEndElement() && reader.name() == u"message") {
      // Stored at the end tag, when all children have been seen. A message without a translation
      // element is kept too, with an empty list.
      catalogue.messages << message;
    }
  }
  if (reader.hasError()) catalogue.error = reader.errorString();
  return catalogue;
}

// A file that cannot be opened is reported through the same error field as bad XML, so callers
// need one check for both.
Catalogue ReadTs(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    Catalogue failed;
    failed.error = file.errorString();
    return failed;
  }
  return ParseTs(file.readAll());
}

// The placeholders of a text (%1 … %99, and %n of plural texts), sorted.
QStringList Placeholders(const QString& text) {
  // At most two digits are taken, so "%123" counts as "%12".
  static const QRegularExpression placeholder(QStringLiteral("%(\\d{1,2}|n)"));
  QStringList found;
  for (const QRegularExpressionMatch& m : placeholder.globalMatch(text)) found << m.captured();
  found.sort();
  // Sorting and dropping repeats lets a translation reorder or repeat placeholders: "%2, %1, %2"
  // and "%1: %2" both give %1 %2.
  found.removeDuplicates();
  return found;
}

// What is wrong with the catalogue's translations, one line per fault.
QStringList TranslationFaults(const Catalogue& catalogue) {
  QStringList faults;
  for (const Message& m : catalogue.messages) {
    // Any type at all counts as a fault, whatever the text says. The continue keeps such a message
    // to a single fault.
    if (!m.type.isEmpty()) {
      faults << QStringLiteral("%1: the translation is %2").arg(m.Name(), m.type);
      continue;
    }
    // The empty list needs its own test because any_of() is false for it. One blank form is enough
    // to fail a plural text.
    if (m.translations.isEmpty() ||
        std::any_of(m.translations.cbegin(), m.translations.cend(),
                    [](const QString& t) { return t.trimmed().isEmpty(); })) {
      faults << QStringLiteral("%1: no translation").arg(m.Name());
      continue;
    }
    // Each plural form is compared by itself, so a form that drops %n is a fault, and one message
    // can give several faults.
    for (const QString& t : m.translations)
      if (Placeholders(t) != Placeholders(m.source))
        faults << QStringLiteral("%1: the translation \"%2\" has placeholders %3, the text %4")
                      .arg(m.Name(), t, Placeholders(t).join(u' '),
                           Placeholders(m.source).join(u' '));
  }
  return faults;
}

// The texts one catalogue holds and the other lacks, by name.
QStringList Difference(const Catalogue& from, const Catalogue& without) {
  // Works in one direction only; cataloguesAreCurrent calls it twice with the arguments swapped to
  // find both missing and stale texts.
  QSet<QString> keys;
  for (const Message& m : without.messages) keys << m.Key();
  QStringList names;
  for (const Message& m : from.messages)
    if (!keys.contains(m.Key())) names << m.Name();
  return names;
}

// Skipping empty parts means an empty option string yields no arguments rather than one empty
// argument. No item may itself contain "|".
QStringList Split(const char* joined) {
  return QString::fromUtf8(joined).split(u'|', Qt::SkipEmptyParts);
}

// Wraps message elements in a single context named Box, which is why the expected faults begin
// with Box.
QByteArray Ts(const QByteArray& messages) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n"
         "<TS version=\"2.1\" language=\"en\" sourcelanguage=\"ru\">\n"
         "<context><name>Box</name>\n" +
         messages + "</context>\n</TS>\n";
}

}  // namespace

class TranslationsTest : public QObject {
  Q_OBJECT

 private slots:
  void faultsAreFound_data();
  void faultsAreFound();
  void everyTextIsTranslated_data();
  void everyTextIsTranslated();
  void cataloguesAreCurrent_data();
  void cataloguesAreCurrent();
};

// The check itself, on small catalogues: each kind of fault is reported, a
// sound translation is not.
void TranslationsTest::faultsAreFound_data() {
  QTest::addColumn<QByteArray>("messages");
  QTest::addColumn<QString>("fault");  // a part of the one fault expected; empty: none

  QTest::newRow("finished") << QByteArray(
                                   "<message><source>Файл %1 не найден</source>"
                                   "<translation>File %1 not found</translation></message>")
                            << QString();
  QTest::newRow("finished, plural")
      << QByteArray(
             "<message numerus=\"yes\"><source>%n ход(ов)</source><translation>"
             "<numerusform>%n move</numerusform><numerusform>%n moves</numerusform>"
             "</translation></message>")
      << QString();
  QTest::newRow("unfinished")
      << QByteArray(
             "<message><source>Ввод</source>"
             "<translation type=\"unfinished\">Enter</translation></message>")
      << QStringLiteral("Box \"Ввод\": the translation is unfinished");
  QTest::newRow("vanished from the sources")
      << QByteArray(
             "<message><source>Ввод</source>"
             "<translation type=\"vanished\">Enter</translation></message>")
      << QStringLiteral("is vanished");
  // Here the list holds one empty string, while the row without a translation element leaves the
  // list empty: the two halves of the check in TranslationFaults.
  QTest::newRow("empty")
      << QByteArray("<message><source>Ввод</source><translation></translation></message>")
      << QStringLiteral("Box \"Ввод\": no translation");
  QTest::newRow("blank")
      << QByteArray("<message><source>Ввод</source><translation>  </translation></message>")
      << QStringLiteral("no translation");
  QTest::newRow("no translation element")
      << QByteArray("<message><source>Ввод</source></message>") << QStringLiteral("no translation");
  QTest::newRow("one plural form empty")
      << QByteArray(
             "<message numerus=\"yes\"><source>%n ход(ов)</source><translation>"
             "<numerusform>%n move</numerusform><numerusform></numerusform>"
             "</translation></message>")
      << QStringLiteral("no translation");
  // The source gives %1 %2 and the translation only %2, so the lists differ.
  QTest::newRow("a placeholder lost")
      << QByteArray(
             "<message><source>Файл %1 не показан: %2.</source>"
             "<translation>The file is not shown: %2.</translation></message>")
      << QStringLiteral("has placeholders %2, the text %1 %2");
  QTest::newRow("a placeholder too many") << QByteArray(
                                                 "<message><source>Справка</source>"
                                                 "<translation>Help %1</translation></message>")
                                          << QStringLiteral("has placeholders %1, the text ");
}

void TranslationsTest::faultsAreFound() {
  QFETCH(QByteArray, messages);
  QFETCH(QString, fault);
  const Catalogue catalogue = ParseTs(Ts(messages));
  QVERIFY2(catalogue.error.isEmpty(), qPrintable(catalogue.error));
  // Guards the rows that expect no fault: had the parser found no message, they would pass without
  // checking anything.
  QCOMPARE(catalogue.messages.size(), 1);
  const QStringList faults = TranslationFaults(catalogue);
  if (fault.isEmpty()) {
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
  } else {
    QCOMPARE(faults.size(), 1);
    QVERIFY2(faults.first().contains(fault), qPrintable(faults.first()));
  }
}

void TranslationsTest::everyTextIsTranslated_data() {
  QTest::addColumn<QString>("ts");
  for (const QString& ts : Split(ZUMBAROK_TS_FILES))
    QTest::newRow(qPrintable(QFileInfo(ts).fileName())) << ts;
}

void TranslationsTest::everyTextIsTranslated() {
  QFETCH(QString, ts);
  const Catalogue catalogue = ReadTs(ts);
  QVERIFY2(catalogue.error.isEmpty(), qPrintable(ts + QStringLiteral(": ") + catalogue.error));
  // An empty catalogue has no faults either, so it must be ruled out first.
  QVERIFY2(!catalogue.messages.isEmpty(), qPrintable(ts));
  // zumbarok_<language>.ts is the catalogue of that language.
  const QString language = QFileInfo(ts).completeBaseName().section(u'_', 1);
  QCOMPARE(catalogue.language, language);
  const QStringList faults = TranslationFaults(catalogue);
  QVERIFY2(faults.isEmpty(), qPrintable(u'\n' + faults.join(u'\n')));
}

void TranslationsTest::cataloguesAreCurrent_data() {
  everyTextIsTranslated_data();
}

// lupdate, as `update_translations` runs it, into a fresh catalogue: the
// committed one must hold the same texts.
void TranslationsTest::cataloguesAreCurrent() {
  QFETCH(QString, ts);
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  // Writing to a temporary folder leaves the committed file untouched and gives lupdate no old
  // entries to merge.
  const QString fresh = dir.filePath(QFileInfo(ts).fileName());
  QProcess lupdate;
  lupdate.setProcessChannelMode(QProcess::MergedChannels);
  // The "@" argument makes lupdate read its source files from a list, and the output path has to
  // follow -ts.
  const QStringList arguments = Split(ZUMBAROK_LUPDATE_OPTIONS)
                                << QStringLiteral("@" ZUMBAROK_TRANSLATED_SOURCES_LIST)
                                << QStringLiteral("-ts") << fresh;
  lupdate.start(QStringLiteral(ZUMBAROK_LUPDATE), arguments);
  // Also false when the program could not be started, not only after the two minutes run out.
  QVERIFY2(lupdate.waitForFinished(120000), qPrintable(lupdate.errorString()));
  const QString output = QString::fromLocal8Bit(lupdate.readAll());
  // An exit code means something only after a normal exit, so a crash is tested for separately.
  QVERIFY2(lupdate.exitStatus() == QProcess::NormalExit && lupdate.exitCode() == 0,
           qPrintable(output));

  const Catalogue marked = ReadTs(fresh);
  QVERIFY2(marked.error.isEmpty(), qPrintable(marked.error + u'\n' + output));
  // The sources do mark texts: an empty list would make the comparison vain.
  QVERIFY2(!marked.messages.isEmpty(), qPrintable(output));
  const Catalogue committed = ReadTs(ts);
  QVERIFY2(committed.error.isEmpty(), qPrintable(committed.error));

  const QStringList missing = Difference(marked, committed);
  // The path is filled in before the names are appended, as those may contain %1 themselves. A
  // reworded text fails here first, and its old wording is listed as stale only once nothing is
  // missing.
  QVERIFY2(missing.isEmpty(),
           qPrintable(QStringLiteral("\nmarked in the sources but not in %1 (build the target "
                                     "update_translations, then translate them):\n")
                          .arg(ts) +
                      missing.join(u'\n')));
  // Entries kept in the committed file as vanished count as well, since ParseTs stores messages of
  // every type.
  const QStringList stale = Difference(committed, marked);
  QVERIFY2(stale.isEmpty(),
           qPrintable(QStringLiteral("\nin %1 but no longer marked in the sources (build the "
                                     "target update_translations):\n")
                          .arg(ts) +
                      stale.join(u'\n')));
}

// Runs on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TranslationsTest)
#include "TranslationsTest.moc"
