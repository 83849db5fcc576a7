// SPDX-License-Identifier: GPL-3.0-or-later
// In the browser the game's windows are pictures on a canvas, and Qt 6.8's
// own screen-reader support there stops the game from showing its dialogs
// once it is turned on (the page leaves its button out).  What a screen
// reader gets instead is the game's news (Announce, rule A4): each
// notification shown is passed to the page, which puts it in a log region
// that screen readers speak as it grows.  Linked into the game's executable
// on the web only.
#include <QAccessible>
#include <QCoreApplication>

#include <emscripten.h>

namespace {

EM_JS(void, TellThePage, (const char* text), {
  if (Module['zumbarokNews']) Module['zumbarokNews'](UTF8ToString(text));
});

QAccessible::UpdateHandler below = nullptr;

void NewsToThePage(QAccessibleEvent* event) {
  if (event->type() == QAccessible::ObjectShow) {
    QAccessibleInterface* shown = event->accessibleInterface();
    if (shown != nullptr && shown->role() == QAccessible::Notification)
      TellThePage(shown->text(QAccessible::Name).toUtf8().constData());
  }
  if (below != nullptr) below(event);
}

// Before the game's own handler (InstallAccessibility), which passes every
// event on to this one.  Qt tells the handlers only while accessibility is
// active, which nothing else turns on in a browser.
void ListenForNews() {
  below = QAccessible::installUpdateHandler(&NewsToThePage);
  QAccessible::setActive(true);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(ListenForNews)
