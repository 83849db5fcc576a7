// SPDX-License-Identifier: GPL-3.0-or-later
// The help's window, which shows the help document beside the game (found
// as HelpFind.h says, read as HelpRead.h does).
#pragma once

#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QTextBrowser>
#include <QUrl>
#include <QWidget>

#include "HelpFind.h"
#include "HelpRead.h"

// The largest picture the help decodes, and the decoded bytes that all the
// pictures a viewer keeps may take together: every picture it has decoded,
// on any page, for as long as the viewer lives (a picture changed on the
// disk takes the place of its old copy).  The help's own pictures are
// icon-sized.
inline constexpr int kHelpPictureSide = 2048;
inline constexpr qint64 kHelpPictureBytes = 4 * 1024 * 1024;
inline constexpr qint64 kHelpPicturesBytes = 16 * 1024 * 1024;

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
  // Every picture decoded, by file and decoded size, with a digest of the
  // bytes it was decoded from: each is decoded once however often a page
  // shows it or the viewer repaints it, and again once the file changes.
  struct TDecodedPicture {
    QByteArray Digest;
    QImage Image;
  };
  QHash<QString, TDecodedPicture> pictures_;
  qint64 pictureBytes_ = 0;  // the decoded bytes of pictures_ together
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

// Opens the help file in the viewer owned by `owner`, without blocking: the
// first call makes the viewer, later calls bring the same one to the front,
// restored if it was minimised.
THelpViewer* ShowHelp(QWidget* owner, const QString& helpFile);
