// The About box, the game's icon and the help viewer.
#pragma once

#include <QFrame>
#include <QIcon>
#include <QPixmap>
#include <QStringList>

#include "Forms.h"

class QTextBrowser;

// The 32 x 32 icon of the game: a cartoon bull's head.
QPixmap ZumbarokPixmap();
// The same picture as a window icon.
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

 private:
  void BitBtn1Click(QObject* sender);
};

extern TAboutBox* AboutBox;

// The help document's window: a browser over the help file, owned by the
// window that asked for it and closed with it.
class THelpViewer : public QWidget {
  Q_OBJECT

 public:
  explicit THelpViewer(QWidget* owner);

  QTextBrowser* Browser() const { return browser_; }
  // Shows the help file found by that name, or says inside the window that
  // it is missing or cannot be read.
  void Load(const QString& helpFile);

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void ShowMessage(const QString& text);

  QTextBrowser* browser_;
};

// Where a help file of that bare name is looked for, in this order: the
// current directory, the directory of the executable, the installed data
// directory.
QStringList HelpFileCandidates(const QString& helpFile);
// The first of the candidates that is a file; empty when there is none.
QString FindHelpFile(const QString& helpFile);

// Opens the help file in the viewer owned by `owner`, without blocking: the
// first call makes the viewer, later calls bring the same one to the front.
THelpViewer* ShowHelp(QWidget* owner, const QString& helpFile);
