// SPDX-License-Identifier: GPL-3.0-or-later
// The help: its document found and read safely, and the window that shows
// it beside the game.
#pragma once

#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QTextBrowser>
#include <QUrl>
#include <QWidget>

// The largest file the help reads: the help document itself, and each page,
// style sheet or image it refers to.  The help is a document of a few
// kilobytes (the one that ships is 12 KB).  Laying text out costs Qt time
// that grows with the square of a paragraph's length when the paragraph mixes
// many scripts: 20 KB of such text takes a third of a second, 100 KB four
// seconds and 300 KB half a minute, during which the game cannot be used.
inline constexpr qint64 kHelpSizeLimit = 64 * 1024;

// The deepest nesting of tables, lists and quoted blocks a page may have.
// Qt lays nested tables out in a time that doubles with each level (16
// levels take half a second, 22 levels most of a minute); the help that
// ships nests one level.
inline constexpr int kHelpNestingLimit = 8;

// The largest picture the help decodes, and the decoded bytes one page's
// pictures may take together.  The help's own pictures are icon-sized.
inline constexpr int kHelpPictureSide = 2048;
inline constexpr qint64 kHelpPictureBytes = 4 * 1024 * 1024;
inline constexpr qint64 kHelpPicturesBytes = 16 * 1024 * 1024;

// Reads a file for the help without ever waiting on it: only a regular file
// of at most kHelpSizeLimit bytes is read, and it is opened without blocking,
// so that a FIFO or a device in its place is refused at once.  Returns why
// the file was not read (a short phrase in the game's language), or an empty
// string when `bytes` holds its contents.
QString ReadHelpFile(const QString& path, QByteArray& bytes);

// Decodes the bytes of a help document or page: they must be UTF-8 text, with
// no control characters other than tab, line and page breaks.  Returns why
// they are not (a short phrase in the game's language), or an empty string
// when `text` holds the decoded text.
QString DecodeHelpText(const QByteArray& bytes, QString& text);

// Whether a page's text is HTML; anything else is read as Markdown.
bool IsHtmlPage(const QString& text);

// Checks a page before it is laid out: why it may not be shown (its
// tables, lists or quoted blocks nest deeper than kHelpNestingLimit), or an
// empty string when it may.
QString CheckHelpPage(const QString& text, bool html);

// The browser of the help window.  What the help document refers to (images,
// style sheets, other pages) is loaded only from regular files inside the
// folder of the help document, through ReadHelpFile; anything else (another
// folder, reached by an absolute path, by "..", or through a symbolic link;
// a device; a URL that is not a local file) is refused.  A link is followed
// only inside the help: nothing is ever handed to the desktop's URL opener.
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
  void FollowLink(const QUrl& link);
  QImage LoadPicture(const QString& path, const QUrl& name);
  QSize ShownSize(const QUrl& name) const;

  QString folder_;  // canonical
  // Every picture decoded, by file and shown size: each is decoded once
  // however often a page shows it or the viewer repaints it.
  QHash<QString, QImage> pictures_;
  qint64 pictureBytes_ = 0;
};

// The help document's window: a browser over the help file, owned by the
// window that asked for it and closed with it, and usable while a dialog of
// the game is shown modally.
class THelpViewer : public QWidget {
  Q_OBJECT

 public:
  explicit THelpViewer(QWidget* owner);

  THelpBrowser* Browser() const { return browser_; }
  // Shows the help file found by that name, from its start, or says inside
  // the window that it is missing or why it cannot be shown.
  void Load(const QString& helpFile);

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void ShowMessage(const QString& text);

  THelpBrowser* browser_;
};

// The name of the help file's translation into `language`: the language's
// code before the name's last suffix ("zumbhelp.hlp" in English is
// "zumbhelp.en.hlp"); the name itself for Russian, the help's own language.
QString HelpFileInLanguage(const QString& helpFile, const QString& language);

// Where a help file of that bare name is looked for, in this order: the
// current directory, the directory of the executable, the data folder of an
// installation relative to the executable (../share/zumbarok), the standard
// data locations, the data directory compiled in.  When the game speaks
// another language than Russian (GameLanguage()), its translation
// (HelpFileInLanguage) is looked for in all these places first, and the
// Russian help after it.
QStringList HelpFileCandidates(const QString& helpFile);
// The first of the candidates that exists (whatever it is: the viewer says
// why it cannot show something that is not a regular file); empty when there
// is none.
QString FindHelpFile(const QString& helpFile);

// Opens the help file in the viewer owned by `owner`, without blocking: the
// first call makes the viewer, later calls bring the same one to the front,
// restored if it was minimised.
THelpViewer* ShowHelp(QWidget* owner, const QString& helpFile);
