// SPDX-License-Identifier: GPL-3.0-or-later
#include "Spoken.h"

#include <QCoreApplication>
#include <QStringList>

#include "Language.h"

namespace {

QString Tr(const char* text) {
  return QCoreApplication::translate("Spoken", text);
}

// Russian nouns after a number: the form for 1 (21, 31...), for 2 to 4 (22
// to 24...), and for the rest (5 to 20, 25 to 30...).
QString Plural(int n, const QString& one, const QString& few, const QString& many) {
  const int tens = n % 100;
  const int units = n % 10;
  if (tens >= 11 && tens <= 14) return many;
  if (units == 1) return one;
  if (units >= 2 && units <= 4) return few;
  return many;
}

// A phrase with a number of digits in it.  Russian, the language the texts
// are written in, has no catalogue, so its three forms are chosen here
// (`russian`); another language's catalogue holds the phrase's numerus forms
// for its own plural rules, looked up with n.
QString CountPhrase(const char* numerusText, int n, const QString& russian) {
  if (GameLanguage() == kSourceLanguage) return russian;
  return QCoreApplication::translate("Spoken", numerusText, nullptr, n);
}

QString RussianDigitCount(int n) {
  return QString::number(n) + u' ' +
         Plural(n, QStringLiteral("цифра"), QStringLiteral("цифры"), QStringLiteral("цифр"));
}

}  // namespace

QString SpokenDigits(const QString& digits) {
  QStringList apart;
  for (const QChar c : digits) apart << QString(c);
  return apart.join(u' ');
}

QString DigitCount(int n) {
  return CountPhrase(QT_TRANSLATE_N_NOOP("Spoken", "%n цифр"), n, RussianDigitCount(n));
}

QString SpokenEntry(const QString& entry) {
  return entry.isEmpty() ? Tr(QT_TRANSLATE_NOOP("Spoken", "пусто")) : SpokenDigits(entry);
}

QString SpokenRepeatedDigit(int d) {
  return Tr(QT_TRANSLATE_NOOP("Spoken", "%1 уже есть")).arg(d);
}

QString SpokenZeroFirst() {
  return Tr(QT_TRANSLATE_NOOP("Spoken", "первая цифра не 0"));
}

QString SpokenEntryFull(int limit) {
  return CountPhrase(QT_TRANSLATE_N_NOOP("Spoken", "уже %n цифр"), limit,
                     QStringLiteral("уже ") + RussianDigitCount(limit));
}

QString SpokenNoGame() {
  return Tr(QT_TRANSLATE_NOOP("Spoken", "игры нет, новая игра — F2"));
}

QString SpokenErased(const QString& left) {
  return left.isEmpty()
             ? Tr(QT_TRANSLATE_NOOP("Spoken", "стерто, пусто"))
             : Tr(QT_TRANSLATE_NOOP("Spoken", "стерто, осталось %1")).arg(SpokenDigits(left));
}

QString SpokenNothingToErase() {
  return Tr(QT_TRANSLATE_NOOP("Spoken", "пусто"));
}

QString SpokenCleared() {
  return Tr(QT_TRANSLATE_NOOP("Spoken", "очищено, пусто"));
}

QString SpokenEntryCount(int entered, int limit) {
  const QString verb = Plural(entered, QStringLiteral("набрана"), QStringLiteral("набрано"),
                              QStringLiteral("набрано"));
  const QString russian = verb + u' ' + RussianDigitCount(entered) + QStringLiteral(" из %1");
  return CountPhrase(QT_TRANSLATE_N_NOOP("Spoken", "набрано %n цифр из %1"), entered, russian)
      .arg(limit);
}

QString SpokenDigitsGoElsewhere() {
  return Tr(QT_TRANSLATE_NOOP("Spoken", "здесь цифры не набираются, перейдите к кнопкам цифр"));
}

QString SpokenCountChosen(int n) {
  return CountPhrase(QT_TRANSLATE_N_NOOP("Spoken", "выбрано %n цифр"), n,
                     QStringLiteral("выбрано ") + RussianDigitCount(n));
}

QString SpokenCountHowToChange(int n) {
  return CountPhrase(
      QT_TRANSLATE_N_NOOP("Spoken", "выбрано %n цифр; другая разрядность — Tab, затем стрелки"), n,
      QStringLiteral("выбрано ") + RussianDigitCount(n) +
          QStringLiteral("; другая разрядность — Tab, затем стрелки"));
}
