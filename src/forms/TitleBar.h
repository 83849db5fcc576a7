// SPDX-License-Identifier: GPL-3.0-or-later
// The title bar of a dialog where the game must draw it itself (rule 10
// under Wayland).
//
// A Wayland compositor that does not decorate windows leaves that to the
// client, and Qt's own decoration gives every window a minimise and a
// maximise button, dialogs included.  There a dialog is shown without Qt's
// decoration and carries this bar instead: its caption and a close box,
// nothing else; dragging the bar moves the dialog (the compositor does the
// moving).
#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

class TTitleBar : public QWidget {
  Q_OBJECT

 public:
  explicit TTitleBar(QWidget* window);

  QLabel* Caption() const { return caption_; }
  QToolButton* CloseBox() const { return close_; }

  // Whether a dialog must carry this bar: under Wayland, while Qt decorates
  // the game's windows itself (a shown window has a frame of Qt's drawing).
  static bool Needed(const QWidget* dialog);

 protected:
  bool event(QEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  QLabel* caption_;
  QToolButton* close_;
};
