// SPDX-License-Identifier: GPL-3.0-or-later
// The help's window, which shows the help document (found as HelpFind.h
// says, read as HelpRead.h does).  It runs in a process of its own, the help
// viewer (Help.h), never in the game's.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QString>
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

// The URL scheme of the help's own files: "zumbhelp:/name" is the file name
// in the help document's folder, whatever that folder is called (its path
// stays bytes, and never passes through a URL).
inline const QString kHelpScheme = QStringLiteral("zumbhelp");

// The browser of the help window.  What the help document refers to (images,
// style sheets, other pages) is loaded only from regular files inside the
// folder of the help document, read as ReadForHelp does; anything else
// (another folder, reached through a symbolic link or by a file URL; a
// device; a URL that is not one of the help's) is refused.  A link is
// followed only inside the help: nothing is ever handed to the desktop's URL
// opener.
class THelpBrowser : public QTextBrowser {
  Q_OBJECT

 public:
  explicit THelpBrowser(QWidget* parent);

  // The folder that the help document is in, and from which alone it may
  // load (canonical, ending in '/'); empty while no document is shown, when
  // nothing is loaded.  A file is inside it when its real place is, with
  // links followed.
  QByteArray Folder() const { return folder_; }
  // The URL of a file in the folder by its path there.
  static QUrl UrlOf(const QByteArray& name);

  QVariant loadResource(int type, const QUrl& name) override;

  // Shows the help document at `real` (canonical) whose text has been read
  // and checked already: Qt reads it once, and the browser does not read
  // the file again.
  void ShowDocument(const QByteArray& real, const QString& text, bool html);
  // Shows a message instead of a document.
  void ShowMessage(const QString& text);

  // What a picture that is refused or cannot be decoded shows instead.
  static QImage MissingPicture();

 private:
  void FollowLink(const QUrl& link);
  QByteArray FileOf(const QUrl& name) const;
  QImage LoadPicture(QByteArray bytes, const QByteArray& path, const QUrl& name);
  QSizeF ShownSize(const QUrl& name);

  QByteArray folder_;  // canonical, ending in '/'
  // The size each picture of the page is shown at, by URL; collected once
  // per page.
  QHash<QUrl, QSizeF> shownSizes_;
  bool shownSizesKnown_ = false;
  // The document's text, read by the viewer, for the browser to show.
  QUrl prefetchedUrl_;
  QString prefetchedText_;
  // Every picture decoded, by file and decoded size, with a digest of the
  // bytes it was decoded from: each is decoded once however often a page
  // shows it or the viewer repaints it, and again once the file changes.
  struct TDecodedPicture {
    QByteArray Digest;
    QImage Image;
  };
  QHash<QByteArray, TDecodedPicture> pictures_;
  qint64 pictureBytes_ = 0;  // the decoded bytes of pictures_ together
};

// The help document's window: a browser over the help file.  Escape closes
// it.
class THelpViewer : public QWidget {
  Q_OBJECT

 public:
  explicit THelpViewer(QWidget* parent = nullptr);

  THelpBrowser* Browser() const { return browser_; }
  // Shows the help file found by that name, from its start, or says inside
  // the window that it is missing or why it cannot be shown.
  void Load(const QString& helpFile);

 protected:
  void keyPressEvent(QKeyEvent* e) override;

 private:
  THelpBrowser* browser_;
};
