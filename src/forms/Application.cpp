#include "Application.h"

#include <QApplication>
#include <QEventLoop>
#include <QProxyStyle>
#include <QStyleFactory>

#include "Accessibility.h"
#include "Guards.h"
#include "Language.h"
#include "ModalShowing.h"

TApplication* Application = nullptr;

namespace {

// Fusion everywhere, without the menu bar's lone-Alt navigation (rule 8).
class GameStyle : public QProxyStyle {
 public:
  GameStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* data) const override {
    if (hint == SH_MenuBar_AltKeyNavigation) return 0;
    return QProxyStyle::styleHint(hint, option, widget, data);
  }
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
  // The windows are designed in "MS Sans Serif"; Liberation Sans has its
  // metrics, so every caption fits where it was designed to.
  QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
  QApplication::setStyle(new GameStyle);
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
  MainForm->show();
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

void TApplication::ShowException(const std::exception& e) {
  ShowExceptionBox(MainForm, title_, e);
}
