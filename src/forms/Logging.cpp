// SPDX-License-Identifier: GPL-3.0-or-later
#include "Logging.h"

#include <QWidget>

// Only warnings are on by default, and the categories log nothing but debug
// messages.
Q_LOGGING_CATEGORY(lcActivation, "zumbarok.activation", QtWarningMsg)
Q_LOGGING_CATEGORY(lcModal, "zumbarok.modal", QtWarningMsg)
Q_LOGGING_CATEGORY(lcFont, "zumbarok.font", QtWarningMsg)
Q_LOGGING_CATEGORY(lcHelp, "zumbarok.help", QtWarningMsg)

QString LogName(const QObject* window) {
  if (window == nullptr) return QStringLiteral("(none)");
  const QString name = QString::fromLatin1(window->metaObject()->className());
  const auto* widget = qobject_cast<const QWidget*>(window);
  if (widget == nullptr || widget->windowTitle().isEmpty()) return name;
  return name + QStringLiteral(" \"") + widget->windowTitle() + u'"';
}
