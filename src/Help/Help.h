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

// The most elements (tags, list items, table cells, ...), elements nested in
// each other, and pictures a page may have.  Qt reads a page in a time that
// grows with the square of these in some shapes (20,000 nested <b> took 13 s,
// a list of 12,000 items 20 s), and each picture is a file to read.  The
// help that ships has at most 275 elements, nests them 6 deep and shows no
// pictures; a list of 2,000 items is shown in a fifth of a second.
inline constexpr int kHelpElementLimit = 2000;
inline constexpr int kHelpDepthLimit = 32;
inline constexpr int kHelpPictureLimit = 100;

// The largest picture the help decodes, and the decoded bytes one page's
// pictures may take together.  The help's own pictures are icon-sized.
inline constexpr int kHelpPictureSide = 2048;
inline constexpr qint64 kHelpPictureBytes = 4 * 1024 * 1024;
inline constexpr qint64 kHelpPicturesBytes = 16 * 1024 * 1024;

// Reads a file for the help without ever waiting on it: only a regular file
// of at most kHelpSizeLimit bytes is read, and it is opened without blocking,
// so that a FIFO or a device in its place is refused at once; a disk that
// does not answer within kFileDeadline is given up ("диск не отвечает").
// Returns why the file was not read (a short phrase in the game's language),
// or an empty string when `bytes` holds its contents.
QString ReadHelpFile(const QString& path, QByteArray& bytes);

// Decodes the bytes of a help document or page: they must be UTF-8 text, with
// no control characters other than tab, line and page breaks.  Returns why
// they are not (a short phrase in the game's language), or an empty string
// when `text` holds the decoded text.
QString DecodeHelpText(const QByteArray& bytes, QString& text);

// Whether a page's text is HTML; anything else is read as Markdown.
bool IsHtmlPage(const QString& text);

// What a page would make Qt build, measured on its text before Qt reads it:
// never less than Qt builds.
struct THelpPageShape {
  int Elements = 0;  // elements, those Qt adds of its own included
  int Depth = 0;     // the deepest nesting of elements
  int Nesting = 0;   // the deepest nesting of tables, lists, quotes and divisions
  int Pictures = 0;  // pictures and background pictures
};
THelpPageShape MeasureHelpPage(const QString& text, bool html);

// Checks a page before Qt reads it: why it may not be shown (more elements
// or pictures than the limits above, or nested deeper), or an empty string
// when it may.  It costs a pass over the text; Qt reads the page once, when
// it is shown.
QString CheckHelpPage(const QString& text, bool html);

// The browser of the help window.  What the help document refers to (images,
// style sheets, other pages) is loaded only from regular files inside the
// folder of the help document, read as ReadHelpFile does; anything else (another
// folder, reached by an absolute path, by "..", or through a symbolic link;
// a device; a URL that is not a local file) is refused.  A link is followed
// only inside the help: nothing is ever handed to the desktop's URL opener.
class THelpBrowser : public QTextBrowser {
  Q_OBJECT

 public:
  explicit THelpBrowser(QWidget* parent);

  // The folder that the help document is in, and from which alone it may
  // load (canonical: taken as it is, without asking the disk); empty while
  // no document is shown, when nothing is loaded.  A file is inside it when
  // its real place is, with links followed and ".." resolved.
  void SetFolder(const QString& folder) { folder_ = folder; }
  QString Folder() const { return folder_; }

  QVariant loadResource(int type, const QUrl& name) override;

  // Shows the help document at `real` (canonical) whose text has been read
  // and checked already: Qt reads it once, and the browser does not read
  // the file again.
  void ShowDocument(const QString& real, const QString& text, bool html);

  // What a picture that is refused or cannot be decoded shows instead.
  static QImage MissingPicture();

 private:
  void FollowLink(const QUrl& link);
  QImage LoadPicture(QByteArray bytes, const QString& path, const QUrl& name);
  QSizeF ShownSize(const QUrl& name);

  QString folder_;  // canonical
  // The size each picture of the page is shown at, by URL; collected once
  // per page.
  QHash<QUrl, QSizeF> shownSizes_;
  bool shownSizesKnown_ = false;
  // The document's text, read by the viewer, for the browser to show.
  QString prefetchedPath_;
  QString prefetchedText_;
  // The disk did not answer while this page was loading: its other pictures
  // and style sheets are not asked for.
  bool stalled_ = false;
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
// The lookup waits for the disk at most kFileDeadline: when it does not
// answer by then, *notAnswering is set and the result is empty.
QString FindHelpFile(const QString& helpFile, bool* notAnswering = nullptr);

// Opens the help file in the viewer owned by `owner`, without blocking: the
// first call makes the viewer, later calls bring the same one to the front,
// restored if it was minimised.
THelpViewer* ShowHelp(QWidget* owner, const QString& helpFile);
