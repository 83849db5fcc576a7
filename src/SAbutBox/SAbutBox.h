// The About box, the game's icon and the help viewer.
#pragma once

#include <QFrame>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QStringList>
#include <QTextBrowser>
#include <QUrl>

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

 private:
  void BitBtn1Click(QObject* sender);
};

extern TAboutBox* AboutBox;

// The largest file the help reads: the help document itself, and each page,
// style sheet or image it refers to.  The help is a document of a few
// kilobytes (the one that ships is 12 KB).  Laying text out costs Qt time
// that grows with the square of a paragraph's length when the paragraph mixes
// many scripts: 20 KB of such text takes a third of a second, 100 KB four
// seconds and 300 KB half a minute, during which the game cannot be used.
inline constexpr qint64 kHelpSizeLimit = 64 * 1024;

// Reads a file for the help without ever waiting on it: only a regular file
// of at most kHelpSizeLimit bytes is read, and it is opened without blocking,
// so that a FIFO or a device in its place is refused at once.  Returns why
// the file was not read (a short Russian phrase), or an empty string when
// `bytes` holds its contents.
QString ReadHelpFile(const QString& path, QByteArray& bytes);

// Decodes the bytes of a help document or page: they must be UTF-8 text, with
// no control characters other than tab, line and page breaks.  Returns why
// they are not (a short Russian phrase), or an empty string when `text` holds
// the decoded text.
QString DecodeHelpText(const QByteArray& bytes, QString& text);

// The browser of the help window.  What the help document refers to (images,
// style sheets, other pages) is loaded only from regular files inside the
// folder of the help document, through ReadHelpFile; anything else (another
// folder, reached by an absolute path, by "..", or through a symbolic link;
// a device; a URL that is not a local file) is refused.
class THelpBrowser : public QTextBrowser {
  Q_OBJECT

 public:
  explicit THelpBrowser(QWidget* parent);

  // The folder that the help document is in, and from which alone it may
  // load; empty while no document is shown, when nothing is loaded.
  void SetFolder(const QString& folder);
  QString Folder() const { return folder_; }

  // The local file that url names, when it is a file inside the help's
  // folder (after following links and resolving ".."); empty otherwise.
  QString FileInFolder(const QUrl& url) const;

  QVariant loadResource(int type, const QUrl& name) override;

  // What a picture that is refused or cannot be decoded shows instead.
  static QImage MissingPicture();

 private:
  QString folder_;  // canonical
};

// The help document's window: a browser over the help file, owned by the
// window that asked for it and closed with it.
class THelpViewer : public QWidget {
  Q_OBJECT

 public:
  explicit THelpViewer(QWidget* owner);

  THelpBrowser* Browser() const { return browser_; }
  // Shows the help file found by that name, or says inside the window that
  // it is missing or why it cannot be shown.
  void Load(const QString& helpFile);

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void ShowMessage(const QString& text);

  THelpBrowser* browser_;
};

// Where a help file of that bare name is looked for, in this order: the
// current directory, the directory of the executable, the installed data
// directory.
QStringList HelpFileCandidates(const QString& helpFile);
// The first of the candidates that exists (whatever it is: the viewer says
// why it cannot show something that is not a regular file); empty when there
// is none.
QString FindHelpFile(const QString& helpFile);

// Opens the help file in the viewer owned by `owner`, without blocking: the
// first call makes the viewer, later calls bring the same one to the front.
THelpViewer* ShowHelp(QWidget* owner, const QString& helpFile);
