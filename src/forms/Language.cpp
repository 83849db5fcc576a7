// SPDX-License-Identifier: GPL-3.0-or-later
#include "Language.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

const QString kCatalogueFolder = QStringLiteral(":/i18n");
const QString kCataloguePrefix = QStringLiteral("zumbarok_");

QString gameLanguage = kSourceLanguage;
// The catalogues installed by the last InstallGameLanguage.
QTranslator* gameCatalogue = nullptr;
QTranslator* qtCatalogue = nullptr;

void Uninstall(QTranslator*& translator) {
  if (translator == nullptr) return;
  QCoreApplication::removeTranslator(translator);
  delete translator;
  translator = nullptr;
}

QTranslator* Install(const QString& file, const QString& folder) {
  auto* translator = new QTranslator;
  if (translator->load(file, folder) && QCoreApplication::installTranslator(translator))
    return translator;
  delete translator;
  return nullptr;
}

}  // namespace

QStringList TranslatedLanguages() {
  // The names are picked by hand: a name filter would be a regular
  // expression, compiled at every start for this one look.
  const QString suffix = QStringLiteral(".qm");
  QStringList codes;
  for (const QString& file : QDir(kCatalogueFolder).entryList(QDir::Files, QDir::Name))
    if (file.startsWith(kCataloguePrefix) && file.endsWith(suffix) &&
        file.size() > kCataloguePrefix.size() + suffix.size())
      codes << file.mid(kCataloguePrefix.size(),
                        file.size() - kCataloguePrefix.size() - suffix.size());
  return codes;
}

QString ChooseGameLanguage(const QStringList& preferred, const QStringList& translated) {
  for (const QString& name : preferred) {
    const QLocale locale(name);
    if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage) continue;
    const QString language = QLocale::languageToCode(locale.language());
    if (language == kSourceLanguage || translated.contains(language)) return language;
  }
  return kSourceLanguage;
}

QString InstallGameLanguage() {
  return InstallGameLanguage(QLocale::system().uiLanguages());
}

QString InstallGameLanguage(const QStringList& preferred) {
  Uninstall(gameCatalogue);
  Uninstall(qtCatalogue);
  gameLanguage = ChooseGameLanguage(preferred, TranslatedLanguages());
  if (gameLanguage != kSourceLanguage) {
    gameCatalogue = Install(kCataloguePrefix + gameLanguage, kCatalogueFolder);
    // A catalogue that cannot be loaded leaves the game in its own language,
    // whole, rather than half translated.
    if (gameCatalogue == nullptr) gameLanguage = kSourceLanguage;
  }
  // Qt's own texts (its dialogs' buttons, the text fields' context menus),
  // from Debian's qt6-translations-l10n: compiled into the game where no Qt
  // is installed beside it (Windows), else Qt's own.
  const QString qtFile = QStringLiteral("qtbase_") + gameLanguage;
  qtCatalogue = Install(qtFile, kCatalogueFolder);
  if (qtCatalogue == nullptr)
    qtCatalogue = Install(qtFile, QLibraryInfo::path(QLibraryInfo::TranslationsPath));
  return gameLanguage;
}

QString GameLanguage() {
  return gameLanguage;
}
