// SPDX-License-Identifier: GPL-3.0-or-later
// What differs between the platforms in the help viewer's process: the
// front window's rule, the window's keeping by the game's, the viewer's line
// to the game (its standard input and output), and the signals that end it.
// HelpProcessPosix.cpp and HelpProcessWindows.cpp implement it, and on POSIX
// systems HelpOwnerX11.cpp (or HelpOwnerNone.cpp, without xcb) the keeping.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QWidget>

#include <functional>

// Lets the process `process` bring its window to the front now (Windows
// lets only the foreground process do it, or one it allows); elsewhere any
// may.
void AllowToFront(qint64 process);
// Lets the game, once the viewer knows it (PutInKeepingOf), take the front
// back from its viewer, as a click on it would.
void AllowGameToFront();

// Puts the viewer's window in the keeping of the game's window `owner`:
// transient for it on X11, owned by it on Windows, so that it stays above
// the game and goes down with it.  (Qt marks only dialogs and tool windows
// transient, and only for a window of its own process.)  Nothing elsewhere.
void PutInKeepingOf(WId viewer, quint64 owner);

// Calls `ready`, from the event loop, whenever the viewer's standard input
// may have something to read, for as long as `watcher` lives.
void WatchGameInput(QObject* watcher, std::function<void()> ready);
// Reads what is at hand on the standard input into `buffer`: the number of
// bytes read; 0 once the game is gone (the input's end, or an error reading
// it); -1 when nothing is there yet.
qint64 ReadGameInput(char* buffer, qint64 size);
// Writes `bytes` to the standard output, which the game reads.
void WriteGameOutput(const QByteArray& bytes);

// Makes the signals that ask a process to end end the viewer at once.
void EndViewerOnSignals();
