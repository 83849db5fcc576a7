// SPDX-License-Identifier: GPL-3.0-or-later
#include "TitleBar.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolButton>
#include <QWindow>

// Builds a slim bar that stands in for a window frame, with a centred caption copied from the
// window's title and a button that closes the window. Polish and Show events refresh the caption,
// a left press hands the move to the window system, and painting adds just the bottom line. Needed
// is static and judges from the other windows on screen whether a dialog must carry the bar.
TTitleBar::TTitleBar(QWidget* window) : QWidget(window) {
  setObjectName(QStringLiteral("zumbarok_title_bar"));
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Button);
  setFixedHeight(24);
  caption_ = new QLabel(window->windowTitle(), this);
  QFont bold = caption_->font();
  bold.setBold(true);
  caption_->setFont(bold);
  caption_->setAlignment(Qt::AlignCenter);
  // The caption is the window's name already; a screen reader need not
  // read it twice.
  caption_->setAccessibleName(QString());
  // Presses on the caption thus go to the bar itself, whose mousePressEvent starts the move.
  caption_->setAttribute(Qt::WA_TransparentForMouseEvents);
  close_ = new QToolButton(this);
  close_->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
  close_->setAutoRaise(true);
  close_->setFocusPolicy(Qt::NoFocus);
  close_->setAccessibleName(tr("Закрыть"));
  connect(close_, &QToolButton::clicked, window, &QWidget::close);
  auto* row = new QHBoxLayout(this);
  // The wide left margin offsets the room the close box takes on the right, keeping the caption
  // near the middle of the bar.
  row->setContentsMargins(24, 0, 2, 0);
  row->setSpacing(0);
  row->addWidget(caption_, 1);
  row->addWidget(close_);
}

bool TTitleBar::Needed(const QWidget* dialog) {
  if (dialog->windowType() != Qt::Dialog) return false;
  if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return false;
  for (const QWidget* w : QApplication::topLevelWidgets()) {
    // A window without a native handle has no frame margins to ask for, so it is passed over.
    if (w == dialog || !w->isVisible() || w->windowHandle() == nullptr) continue;
    // A frameless window has no frame whoever decorates the others, so it proves nothing either
    // way.
    if ((w->windowFlags() & Qt::FramelessWindowHint) != 0) continue;
    if (!w->windowHandle()->frameMargins().isNull()) return true;
  }
  return false;
}

// The caption follows the window's.
bool TTitleBar::event(QEvent* e) {
  if (e->type() == QEvent::Polish || e->type() == QEvent::Show)
    caption_->setText(window()->windowTitle());
  return QWidget::event(e);
}

void TTitleBar::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && window()->windowHandle() != nullptr) {
    window()->windowHandle()->startSystemMove();
    return;
  }
  QWidget::mousePressEvent(e);
}

// A line beneath the bar parts it from the dialog's client area.
void TTitleBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setPen(palette().color(QPalette::Mid));
  // The last pixel row: y is 23 in a bar 24 high.
  p.drawLine(0, height() - 1, width() - 1, height() - 1);
}
