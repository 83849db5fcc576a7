// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader learns of the game's windows.
//
// Qt gives every widget an accessible interface of its own; these rules
// (A1 to A11, apart from the form layer's numbered rules) change what the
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
//    News of a window that is not active is spoken once it is.  The
//    notification is the application's, not the window's: a screen reader
//    would read a dialog whole again before each of its notifications.
// A5. A dialog whose accessible description is set tells all its texts
//    there, and its labels say that they label the dialog.  As a dialog
//    opens, Orca reads either its loose labels, and only those of three words
//    or more ("Ничейный исход." is skipped), or, when there are none, its
//    description.
// A6. A menu's items tell their shortcut keys as the accelerator a screen
//    reader speaks with an item ("Сдаться F3"), and their access keys, and
//    an item that is not available says so (the style lets the arrow keys
//    reach it, greyed).
// A7. When the window itself holds the focus (form layer rule 1), a screen
//    reader sees the focus on the window's rest, a filler: were it on the
//    window, the reader would read the window again (a dialog whole, its
//    description included) before every answer.  The window names and
//    describes its rest by where the player is and what to do there
//    (SetOrientation); the screen reader reads that as the focus comes to
//    rest and when the player asks where he is.  A rest the window does not
//    name says nothing.
// A8. What becomes of the text of a control in a window that is not shown
//    (a name put in place and selected before the settings open), or of a
//    control out of the tree (A9), is not told: Orca speaks a change of
//    selection wherever it happens, and drops events when too many come.
// A9. A control hidden from assistive technology (SetAccessiblyHidden) is
//    not among the children of its window's client area: of a log and the
//    reader that stands in for it once the log is disabled, only the one in
//    use is in the tree.
// A10. What the game itself gives a screen reader to speak (notifications,
//    dialogs' names and descriptions, labels, the window's rest) is in its
//    spoken form (SpokenForm).
// A11. A log's text is given a screen reader with a blank between digits
//    side by side ("9 8 7 6", not "9876" read as one number), as the
//    announcements give them, and a comma for a colon; a page's (the
//    help's) with the pauses its dashes, dots, arrows and quotation marks
//    stand for.  Both are read-only texts of many lines, read from the
//    caret's line as they take the focus, line by line as the text has its
//    lines (not as the width wraps them); the caret and the selection are
//    told at the offsets of the spoken text.  What is drawn is unchanged.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QPlainTextEdit;
class QTextEdit;
class QWidget;

// Installs the interfaces of rules A1 to A6 and A9 to A11 for every widget
// created from now on, and the rules A7, A8 and A11 of what is told;
// TApplication::Initialize calls it before any window exists.  Rule A7 passes what it tells on to the update handler that
// was installed before it (QAccessible::installUpdateHandler), or else to
// the platform; calling it again puts it above the handler installed since.
void InstallAccessibility();

// Rule A11: the log's digits are read apart.  Before its interface is first
// asked for.
void ReadDigitsApart(QPlainTextEdit* log);
// Rule A11: the page is read as one.
void ReadAsPage(QTextEdit* page);

// Rule A9: takes a control out of the tree that assistive technology sees,
// or puts it back.
void SetAccessiblyHidden(QWidget* control, bool hidden);

// Rule A7: the name and description of the window's rest, asked for each
// time a screen reader asks (where the player is, what to do).
void SetOrientation(QWidget* window, std::function<QString()> name,
                    std::function<QString()> description);

// Shows `text` as a notification of the window that holds `control`: a
// screen reader speaks it at once, or once the window is active again (rule
// A4).  Nothing is seen on the screen.
void Announce(QWidget* control, const QString& text);

// What a screen reader hears of a key that a window ignores, with the
// buttons it has: "Escape здесь не действует. Кнопки: Применить, Отмена."
QString KeyIgnoredText(const QString& key, const QStringList& buttons);

// Rule A10: a text as a screen reader is given it, without the punctuation
// it would read out as words at its usual level: an ellipsis ends a
// sentence, a hyphen inside a word ("Да-а-а") goes, a dash between words,
// a colon, a semicolon, a middle dot and an arrow are commas, quotation marks
// go.  What is drawn keeps its punctuation.
QString SpokenForm(QString text);

// Rule A5: gives a dialog the description that tells every text it shows,
// in reading order; each text ends as a sentence does.
void DescribeDialog(QWidget* dialog, const QStringList& texts);
