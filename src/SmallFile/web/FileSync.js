// SPDX-License-Identifier: GPL-3.0-or-later
// fsync and fdatasync in the browser.  Emscripten's own copies the whole
// file system of the file to the browser's storage and waits for it through
// Asyncify; waiting there, inside a dialog's event loop that is itself
// waiting, brings the page down.  The page's files are in its memory, where
// a write is complete once it returns: the sync has nothing to wait for.
// What is kept in the browser's storage is copied there after a save, on
// its own (src/NameFile/KeepSavedWeb.cpp).
addToLibrary({
  fd_sync: (fd) => 0,
  fd_sync__async: false,
});
