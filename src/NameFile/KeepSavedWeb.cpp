// SPDX-License-Identifier: GPL-3.0-or-later
// In the browser the page's files live in its memory and are gone with it.
// The folder of the name file is the browser's storage (IndexedDB) mounted
// there by KeepSavedWeb.js, which filled it before the game started; after
// a save the folder is copied back to the storage.  The copy runs on its
// own after the save has returned; where the browser refused the storage
// (a private window of some browsers, a page not allowed to keep data), the
// player is told that the name lasts only as long as the page.
#include <QCoreApplication>

#include <emscripten.h>

#include "NameFileSystem.h"

namespace {

// 0 when the copy to the browser's storage has started, 1 when the browser
// does not keep this page's files.
EM_JS(int, StartKeepingSaved, (), {
  return Module.zumbarokKeepSaved ? Module.zumbarokKeepSaved() : 1;
});

}  // namespace

namespace name_file_system {

std::optional<QString> KeepSaved(const QByteArray&) {
  if (StartKeepingSaved() == 0) return std::nullopt;
  return QCoreApplication::translate(
      "PlayerNameFile",
      "браузер не дает этой странице хранить данные, и после ее закрытия имя забудется");
}

}  // namespace name_file_system
