// SPDX-License-Identifier: GPL-3.0-or-later
// The language the game speaks.  Its texts are written in Russian, in the
// sources; another language is a catalogue built into the game's resources
// (:/i18n/zumbarok_<code>.qm, compiled from translations/zumbarok_<code>.ts).
// The desktop's preferred languages choose among them at start.
#pragma once

#include <QString>
#include <QStringList>

// The language the game's texts are written in: it needs no catalogue.
inline const QString kSourceLanguage = QStringLiteral("ru");

// The codes of the languages that have a catalogue in the resources ("en"),
// from the catalogues' names.
QStringList TranslatedLanguages();

// The language that `preferred` chooses: the first of them, in order, that is
// the source language or has a catalogue among `translated`; the source
// language when none does.  `preferred` holds BCP 47 names as
// QLocale::uiLanguages() gives them ("en-US", "en-Latn-US", "en"); "C" and
// other names of no language are passed over.  Catalogues are per language:
// "en-GB" and "en-US" both choose "en".
QString ChooseGameLanguage(const QStringList& preferred, const QStringList& translated);

// Chooses the language from the desktop's (QLocale::system().uiLanguages(),
// made from LANGUAGE, LC_ALL, LC_MESSAGES and LANG), installs the game's
// catalogue for it and Qt's own (qtbase_<code> from Qt's translations
// folder), and returns it.  Called at start, before any window is made;
// calling it again replaces the catalogues it installed before.
QString InstallGameLanguage();
// The same, choosing from `preferred` (BCP 47 names, best first) instead of
// the desktop's languages.
QString InstallGameLanguage(const QStringList& preferred);

// The language chosen at start: kSourceLanguage until InstallGameLanguage has
// chosen another.
QString GameLanguage();
