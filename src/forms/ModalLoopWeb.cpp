// SPDX-License-Identifier: GPL-3.0-or-later
// A modal showing's loop in a browser.  Qt's WebAssembly platform suspends a
// waiting loop through Asyncify and resumes only one: a second loop started
// while one waits never returns, and the page stops.  So a dialog asked for
// after Close, from a handler of the showing that waits, is shown once that
// showing's loop has returned, while its window is still on screen.
#include "ModalShowing.h"

#include <QPointer>

#include <utility>
#include <vector>

#include "Form.h"

namespace {

// The showing whose loop waits now, or null.
TModalShowing* waiting = nullptr;

// The showings deferred, each with the showing it waits for.
struct TDeferred {
  const TModalShowing* after;
  QPointer<TForm> form;
};
std::vector<TDeferred> deferred;

}  // namespace

void TModalShowing::Run() {
  TModalShowing* outer = std::exchange(waiting, this);
  loop_.exec(QEventLoop::DialogExec);
  waiting = outer;
  // One after another, as the handlers asked for them; each may defer more
  // to its own showing, never to this one, whose loop has returned.
  std::vector<QPointer<TForm>> mine;
  std::erase_if(deferred, [&](const TDeferred& d) {
    if (d.after != this) return false;
    mine.push_back(d.form);
    return true;
  });
  for (const QPointer<TForm>& form : mine)
    if (form != nullptr) form->ShowModal();
}

bool TModalShowing::Defer(TForm* form) {
  if (waiting == nullptr || !waiting->ended_) return false;
  deferred.push_back({waiting, form});
  return true;
}
