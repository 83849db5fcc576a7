// SPDX-License-Identifier: GPL-3.0-or-later
// Finding the help document: where a help file of a name is looked for, in
// the game's language first.  Places are bytes, as the system has them
// (HelpRead.h).
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The name of the help file's translation into `language`: the language's
// code before the name's last suffix ("zumbhelp.hlp" in English is
// "zumbhelp.en.hlp"); the name itself for Russian, the help's own language.
QString HelpFileInLanguage(const QString& helpFile, const QString& language);

// Where a help file of that bare name is looked for, in this order: the
// current directory, the directory of the executable, the data folder of an
// installation relative to the executable (../share/zumbarok), the standard
// data locations, the data directory compiled in.  When the game speaks
// another language than Russian (GameLanguage()), its translation
// (HelpFileInLanguage) is looked for in all these places first, and the
// Russian help after it.
QList<QByteArray> HelpFileCandidates(const QString& helpFile);
// The first of the candidates that exists (whatever it is: the viewer says
// why it cannot show something that is not a regular file); empty when there
// is none.
QByteArray FindHelpFile(const QString& helpFile);
