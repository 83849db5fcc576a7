// What a screen reader learns of the game's windows.
//
// Qt gives every widget an accessible interface of its own; these rules
// (A1 to A4, apart from the form layer's numbered rules) change what the
// game needs changed, once for every window:
//
// A1. A top-level window of the game is an application window (a frame) and a
//    window of dialog type a dialog, named by its caption.  Qt leaves a plain
//    top-level QWidget a "filler", of which a screen reader reads only the
//    caption; a dialog it reads whole as it opens, its texts included.
// A2. A control that shows text is named by that text (Qt's own rule for
//    labels and the status bar's message); a control's accessible name is set
//    only where it shows a symbol or no text of its own, and context goes
//    into its description.
// A3. The items of a TRadioGroup do, through their accessible action (press
//    or toggle), what a click does: the group's OnClick runs.
// A4. Announce has a window's news spoken.  A screen reader such as Orca says
//    nothing of text inserted into a log that does not hold the focus, nor of
//    a label's new text, but it does speak a notification as it is shown.
#pragma once

#include <QString>

class QWidget;

// Installs the interfaces of rules A1 and A3 for every widget created from now
// on; TApplication::Initialize calls it before any window exists.
void InstallAccessibility();

// Shows `text` as a notification of the window that holds `control`: a
// screen reader speaks it at once.  Nothing is seen on the screen.
void Announce(QWidget* control, const QString& text);
