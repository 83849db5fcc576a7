// SPDX-License-Identifier: GPL-3.0-or-later
// The About box and the game's icon.
#pragma once

#include <QFrame>
#include <QIcon>
#include <QPixmap>

#include "Controls.h"
#include "Form.h"

// The 32 x 32 icon of the game: a cartoon bull's head.
QPixmap ZumbarokPixmap();
// The same picture as a window icon, also at 64 x 64 and 128 x 128.
QIcon ZumbarokIcon();

class TAboutBox : public TForm {
  Q_OBJECT

 public:
  TAboutBox();

  TLabel* Label1;    // the title
  TLabel* Label2;    // the version
  TLabel* Label4;    // the date of this version
  QLabel* Image1;    // the icon
  TLabel* Label5;    // the date of the algorithm
  QFrame* Bevel1;    // the frame around the icon and the texts
  TButton* BitBtn1;  // "OK", the default button

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void BitBtn1Click(QObject* sender);

  bool titleFont_ = false;  // the title is in its own font
};

extern TAboutBox* AboutBox;
