// SPDX-License-Identifier: GPL-3.0-or-later
// The game's log categories, for finding out why a desktop misbehaves.  All
// are off by default; QT_LOGGING_RULES="zumbarok.*=true" turns them on
// (or "zumbarok.modal=true" one of them), and the messages go to standard
// error.
#pragma once

#include <QLoggingCategory>

// A window of the game made active, given its focus back, or taking the
// activation back (rules 9 and 14).
Q_DECLARE_LOGGING_CATEGORY(lcActivation)
// Modal showings beginning and ending, and dialogs kept within reach
// (rules 5, 6 and 10).
Q_DECLARE_LOGGING_CATEGORY(lcModal)
// The game's own font, when it cannot be loaded from the resources.
Q_DECLARE_LOGGING_CATEGORY(lcFont)
// Everything the help refuses to read or show, and why.
Q_DECLARE_LOGGING_CATEGORY(lcHelp)

// How a window is named in the log: its class and caption.
QString LogName(const QObject* window);
