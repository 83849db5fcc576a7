// SPDX-License-Identifier: GPL-3.0-or-later
#include "Application.h"

#include <QApplication>
#include <QEventLoop>
#include <QIconEngine>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

#include "Accessibility.h"
#include "Guards.h"
#include "Language.h"
#include "ModalShowing.h"

TApplication* Application = nullptr;

namespace {

// While F10 selects the menu bar.
bool selectingMenuBar = false;

// Whether the menu bar's keyboard navigation is on for `widget`: while F10
// selects the menu bar, and while the menu bar, or a menu it opened, holds
// the keyboard, so that its keys open, move through and leave its menus.
bool MenuBarKeys(const QWidget* widget) {
  if (selectingMenuBar) return true;
  if (qobject_cast<const QMenuBar*>(widget) == nullptr) return false;
  const QWidget* popup = QApplication::activePopupWidget();
  return widget->hasFocus() || (popup != nullptr && popup->parentWidget() == widget);
}

// A standard icon of the style, made the first time it is drawn or measured.
// Qt reads each of its standard icons from an image file as the icon is
// made, and reading the first loads every image format plugin there is; the
// menu bar asks for its extension button's icon as it is built, though the
// button is seldom shown.
class DeferredIcon : public QIconEngine {
 public:
  DeferredIcon(QStyle* style, QStyle::StandardPixmap which) : style_(style), which_(which) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    Real().paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  // Device pixels, one to one (QIcon::pixmap without a ratio would take the
  // screen's).
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return Real().pixmap(size, 1.0, mode, state);
  }
  // Qt 6.4 passes `size` in device pixels, Qt 6.8 (Debian 13) in
  // device-independent ones: the real icon is asked for the same size in
  // device-independent pixels at `scale`.
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                       qreal scale) override {
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    return Real().pixmap(size, scale, mode, state);
#else
    return Real().pixmap(scale > 0 ? size / scale : size, scale, mode, state);
#endif
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return Real().actualSize(size, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    return Real().availableSizes(mode, state);
  }
  bool isNull() override { return Real().isNull(); }
  QString key() const override { return QStringLiteral("zumbarok-deferred"); }
  QIconEngine* clone() const override { return new DeferredIcon(*this); }

 private:
  // The style's own icon; none once the style is gone.
  QIcon& Real() {
    if (!made_ && style_ != nullptr) {
      real_ = style_->standardIcon(which_);
      made_ = true;
    }
    return real_;
  }

  QPointer<QStyle> style_;
  QStyle::StandardPixmap which_;
  QIcon real_;
  bool made_ = false;
};

// The platform's own style underneath, as the build names it (the native
// one on Windows, Fusion elsewhere), or Fusion should that one be missing.
QStyle* PlatformStyle() {
  QStyle* style = QStyleFactory::create(QStringLiteral(ZUMBAROK_PLATFORM_STYLE));
  return style != nullptr ? style : QStyleFactory::create(QStringLiteral("Fusion"));
}

// The platform's style, without the menu bar's lone-Alt navigation (rule
// 8): only F10 selects the menu bar (rule 13, its second half); a menu's
// arrow keys stop at its items that are not available as well, framed when
// reached.
class GameStyle : public QProxyStyle {
 public:
  GameStyle()
      : QProxyStyle(PlatformStyle()),
        themedFields_(baseStyle()->name().compare(QStringLiteral("fusion"), Qt::CaseInsensitive) != 0),
        themeFieldColour_(baseStyle()->standardPalette().color(QPalette::Base)) {}
  // The native style draws an edit field as the system's theme has it,
  // whatever the palette says: right in the system's own scheme, but in
  // another one (a dark or high-contrast palette) the text, coloured for
  // that palette, would not read on it.  There the field takes the
  // palette's colour inside the style's frame, as Fusion always draws it.
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    if (element == PE_PanelLineEdit && themedFields_ &&
        option->palette.color(QPalette::Base) != themeFieldColour_) {
      painter->fillRect(option->rect, option->palette.brush(QPalette::Base));
      QProxyStyle::drawPrimitive(PE_FrameLineEdit, option, painter, widget);
      return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
  }
  // Made as they are first drawn; the base style's icon for a control does
  // not depend on the control.
  QIcon standardIcon(StandardPixmap which, const QStyleOption*, const QWidget*) const override {
    return QIcon(new DeferredIcon(baseStyle(), which));
  }
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* data) const override {
    if (hint == SH_MenuBar_AltKeyNavigation) return MenuBarKeys(widget) ? 1 : 0;
    // As on the desktop the game was first written for, the arrow keys
    // reach an item that is not available too, and it is drawn greyed: a
    // menu sounds as it looks (Accessibility.h, rule A6).
    if (hint == SH_Menu_AllowActiveAndDisabled) return 1;
    return QProxyStyle::styleHint(hint, option, widget, data);
  }
  // Neither style highlights a menu of the menu bar unless it is open or
  // pressed; the menu that F10 selected is highlighted as well.
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    if (element == CE_MenuBarItem && (option->state & State_Selected) && widget != nullptr &&
        widget->hasFocus()) {
      if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
        QStyleOptionMenuItem selected = *item;
        selected.state |= State_Sunken;
        QProxyStyle::drawControl(element, &selected, painter, widget);
        return;
      }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
    // Neither style marks an item the arrow keys reached that is not
    // available; it keeps its grey text inside a frame of the highlight's
    // colour, so the eye, too, sees where the keys are.
    if (element == CE_MenuItem && (option->state & State_Selected) &&
        !(option->state & State_Enabled)) {
      painter->save();
      painter->setPen(option->palette.color(QPalette::Active, QPalette::Highlight));
      painter->setBrush(Qt::NoBrush);
      painter->drawRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5));
      painter->restore();
    }
  }

 private:
  const bool themedFields_;
  const QColor themeFieldColour_;
};

}  // namespace

TApplication::TApplication() {
  Application = this;
  if (QCoreApplication::instance() != nullptr)
    terminationSignals_ = std::make_unique<TTerminationSignals>();
  if (qApp != nullptr) dialogKeeper_ = std::make_unique<TDialogKeeper>();
}

TApplication::~TApplication() {
  while (!forms_.empty()) {
    TForm* form = forms_.back();
    forms_.pop_back();
    delete form;
  }
  if (Application == this) Application = nullptr;
}

void TApplication::Initialize() {
  QApplication::setStyle(new GameStyle);
  // The game's own font, registered here, before any window exists.
  QApplication::setFont(DesignFont());
  QApplication::setQuitOnLastWindowClosed(false);
  InstallAccessibility();
  // Russian, the language the texts are written in, unless the desktop
  // prefers one that the game has a catalogue of; Qt's own texts follow.
  InstallGameLanguage();
}

void TApplication::SetTitle(const QString& title) {
  title_ = title;
  QCoreApplication::setApplicationName(title);
}

void TApplication::Run() {
  if (MainForm == nullptr || terminated_) return;
  ShowWindow(MainForm);
  QEventLoop loop;
  mainLoop_ = &loop;
  loop.exec();
  mainLoop_ = nullptr;
}

// Each loop is ended on its own: QCoreApplication::exit() would also make
// every loop started later in the process return at once.
void TApplication::Terminate() {
  terminated_ = true;
  TModalShowing::EndAll(mrCancel);
  if (mainLoop_ != nullptr) mainLoop_->exit();
}

// Qt's menu bar has no call that selects it from the keyboard; it selects
// itself on a lone Alt in its window (seen by the filter it installs on the
// window, then by the one it installs on the application), when the style
// lets it.  F10 lets it for one such Alt, sent to the window.  (A window's
// key handlers see an Alt pressed and released alone, which none of the
// game's acts on.)
void SelectMenuBar(QMenuBar* bar) {
  QWidget* window = bar->window();
  selectingMenuBar = true;
  QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_Alt, Qt::AltModifier);
  QCoreApplication::sendEvent(window, &override);
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
  QCoreApplication::sendEvent(window, &press);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &release);
  selectingMenuBar = false;
}

void TApplication::ShowException(const std::exception& e) {
  ShowExceptionBox(MainForm, title_, e);
}
