#include "Spoken.h"

#include <QStringList>

namespace {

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

}  // namespace

QString SpokenDigits(const QString& digits) {
  QStringList apart;
  for (const QChar c : digits) apart << QString(c);
  return apart.join(u' ');
}

QString DigitCount(int n) {
  return QString::number(n) + u' ' +
         Plural(n, QStringLiteral("цифра"), QStringLiteral("цифры"), QStringLiteral("цифр"));
}

QString SpokenEntry(const QString& entry) {
  return entry.isEmpty() ? QStringLiteral("пусто") : SpokenDigits(entry);
}

QString SpokenRepeatedDigit(int d) {
  return QString::number(d) + QStringLiteral(" уже есть");
}

QString SpokenZeroFirst() {
  return QStringLiteral("первая цифра не 0");
}

QString SpokenEntryFull(int limit) {
  return QStringLiteral("уже ") + DigitCount(limit);
}

QString SpokenNoGame() {
  return QStringLiteral("игры нет, новая игра — F2");
}

QString SpokenErased(const QString& left) {
  return left.isEmpty() ? QStringLiteral("стёрто, пусто")
                        : QStringLiteral("стёрто, осталось ") + SpokenDigits(left);
}

QString SpokenNothingToErase() {
  return QStringLiteral("пусто");
}

QString SpokenCleared() {
  return QStringLiteral("очищено, пусто");
}

QString SpokenEntryCount(int entered, int limit) {
  const QString verb = Plural(entered, QStringLiteral("набрана"), QStringLiteral("набрано"),
                              QStringLiteral("набрано"));
  return verb + u' ' + DigitCount(entered) + QStringLiteral(" из ") + QString::number(limit);
}

QString SpokenDigitsGoElsewhere() {
  return QStringLiteral("здесь цифры не набираются, перейдите к кнопкам цифр");
}

QString SpokenCountChosen(int n) {
  return QStringLiteral("выбрано ") + DigitCount(n);
}
