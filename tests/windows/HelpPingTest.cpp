// SPDX-License-Identifier: GPL-3.0-or-later
// The game, measured from outside while its help viewer struggles: the real
// game is started on an X server with a window manager (under-openbox.sh),
// F1 is pressed on its window, and its window is asked _NET_WM_PING every
// 50 ms, as a window manager asks to find a window that does not answer.
// Whatever the viewer does (lays out a hostile document, is killed, is
// stopped, cannot be started), every ping is answered within a second; the
// viewer ends with the game, and ends itself when the game is killed.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <map>

#include <xcb/xcb.h>

#include "HostileHelp.h"

namespace {

// Pings a window as a window manager does and tells how long the answers
// take.
class TPinger {
 public:
  TPinger() : connection_(xcb_connect(nullptr, nullptr)) {
    if (xcb_connection_has_error(connection_) != 0) return;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    // The answers go to the root window, to those who watch it (Qt sends
    // them to those who watch its structure, and to the window manager).
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
    protocols_ = Atom("WM_PROTOCOLS");
    ping_ = Atom("_NET_WM_PING");
  }
  ~TPinger() { xcb_disconnect(connection_); }
  bool ok() const { return root_ != 0; }

  // Pings `window` every 50 ms for `ms` milliseconds, and then waits for
  // the last answers; returns the longest time a ping waited for its
  // answer, unanswered ones counted until the end of the wait.
  qint64 LongestWait(xcb_window_t window, int ms) {
    std::map<uint32_t, qint64> sent;  // by the ping's stamp, when it was sent
    qint64 longest = 0;
    QElapsedTimer clock;
    clock.start();
    qint64 next = 0;
    while (clock.elapsed() < ms + 1000 && (clock.elapsed() < ms || !sent.empty())) {
      if (clock.elapsed() >= next && clock.elapsed() < ms) {
        const uint32_t stamp = ++stamp_;
        Send(window, stamp);
        sent[stamp] = clock.elapsed();
        next += 50;
      }
      while (xcb_generic_event_t* e = xcb_poll_for_event(connection_)) {
        if ((e->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
          auto* m = reinterpret_cast<xcb_client_message_event_t*>(e);
          if (m->type == protocols_ && m->data.data32[0] == ping_) {
            const auto it = sent.find(m->data.data32[1]);
            if (it != sent.end()) {
              longest = std::max(longest, clock.elapsed() - it->second);
              sent.erase(it);
            }
          }
        }
        std::free(e);
      }
      QTest::qSleep(5);
    }
    for (const auto& [stamp, when] : sent) longest = std::max(longest, clock.elapsed() - when);
    return longest;
  }

 private:
  xcb_atom_t Atom(const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : 0;
    std::free(reply);
    return atom;
  }

  void Send(xcb_window_t window, uint32_t stamp) {
    xcb_client_message_event_t m{};
    m.response_type = XCB_CLIENT_MESSAGE;
    m.format = 32;
    m.window = window;
    m.type = protocols_;
    m.data.data32[0] = ping_;
    m.data.data32[1] = stamp;
    m.data.data32[2] = window;
    xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&m));
    xcb_flush(connection_);
  }

  xcb_connection_t* connection_;
  xcb_window_t root_ = 0;
  xcb_atom_t protocols_ = 0, ping_ = 0;
  uint32_t stamp_ = 0x10000;
};

QString XDo(const QStringList& arguments) {
  QProcess x;
  x.start(QStringLiteral("xdotool"), arguments);
  x.waitForFinished(20000);
  return QString::fromLatin1(x.readAllStandardOutput()).trimmed();
}

// The game's main window: the first window its process shows.
xcb_window_t GameWindow(qint64 pid) {
  QString found;
  (void)QTest::qWaitFor(
      [&] {
        found = XDo({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                     QStringLiteral("--pid"), QString::number(pid)})
                    .section(u'\n', 0, 0);
        return !found.isEmpty();
      },
      20000);
  return xcb_window_t(found.toULong());
}

// The processes the game started (its viewer).
QList<qint64> Children(qint64 pid) {
  QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(pid));
  QList<qint64> all;
  if (children.open(QIODevice::ReadOnly))
    for (const QByteArray& child : children.readAll().split(' '))
      if (child.toLongLong() > 0) all << child.toLongLong();
  return all;
}

bool Alive(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return false;
  const QByteArray line = stat.readAll();
  const qsizetype close = line.lastIndexOf(')');
  return close > 0 && line.mid(close + 2, 1) != "Z";
}

qint64 Viewer(qint64 game) {
  qint64 viewer = 0;
  (void)QTest::qWaitFor(
      [&] {
        const QList<qint64> children = Children(game);
        viewer = children.isEmpty() ? 0 : children.constFirst();
        return viewer != 0;
      },
      20000);
  return viewer;
}

}  // namespace

Q_DECLARE_METATYPE(THostileHelp)

class HelpPingTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    if (QGuiApplication::platformName() != u"xcb" ||
        QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
      QSKIP("needs X11 and xdotool");
    QVERIFY(pinger_.ok());
  }
  void gameAnswersWhateverTheViewerDoes_data();
  void gameAnswersWhateverTheViewerDoes();

 private:
  TPinger pinger_;
};

void HelpPingTest::gameAnswersWhateverTheViewerDoes_data() {
  QTest::addColumn<THostileHelp>("help");
  QTest::addColumn<QString>("fate");  // of the viewer
  for (const THostileHelp& help : HostileHelps())
    if (help.Freezes) QTest::newRow(qPrintable(help.Name)) << help << "";
  const THostileHelp plain{QStringLiteral("plain"), "<p>Справка</p>", false, {}};
  for (const char* fate : {"killed", "stopped", "never starts", "game killed"})
    QTest::newRow(fate) << plain << fate;
}

void HelpPingTest::gameAnswersWhateverTheViewerDoes() {
  QFETCH(THostileHelp, help);
  QFETCH(QString, fate);
  QTemporaryDir dir;
  QVERIFY(QDir::setCurrent(dir.path()));
  QVERIFY(help.Write());
  QString program = QStringLiteral(ZUMBAROK_GAME);
  if (fate == u"never starts") {
    // A copy of the game, gone once started: there is no program to start
    // as the viewer.
    program = dir.filePath(QStringLiteral("zumbarok"));
    QVERIFY(QFile::copy(QStringLiteral(ZUMBAROK_GAME), program));
  }
  QProcess game;
  game.setProcessChannelMode(QProcess::ForwardedChannels);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path());
  game.setProcessEnvironment(env);
  game.start(program, {});
  QVERIFY(game.waitForStarted(20000));
  const xcb_window_t window = GameWindow(game.processId());
  QVERIFY(window != 0);
  if (fate == u"never starts") QVERIFY(QFile::remove(program));
  const QString id = QString::number(window);
  const auto f1 = [&] {
    XDo({QStringLiteral("windowactivate"), QStringLiteral("--sync"), id, QStringLiteral("key"),
         QStringLiteral("F1")});
  };
  const auto answers = [&](int ms) {
    const qint64 wait = pinger_.LongestWait(window, ms);
    qInfo().noquote() << QTest::currentDataTag() << ": the longest answer took" << wait << "ms";
    return wait < 1000;
  };

  f1();
  QVERIFY(answers(1500));
  if (fate == u"never starts") {
    // (A child that could not start the program ends at once.)
    const auto noViewer = [&] {
      const QList<qint64> children = Children(game.processId());
      return std::none_of(children.begin(), children.end(), Alive);
    };
    QTRY_VERIFY_WITH_TIMEOUT(noViewer(), 10000);
  } else {
    const qint64 viewer = Viewer(game.processId());
    QVERIFY(viewer != 0);
    if (fate == u"killed" || fate == u"stopped") {
      QCOMPARE(::kill(pid_t(viewer), fate == u"killed" ? SIGKILL : SIGSTOP), 0);
      f1();
      QVERIFY(answers(1500));
      f1();  // a second after the F1 that the viewer did not answer
      QVERIFY(answers(1000));
      QTRY_VERIFY_WITH_TIMEOUT(!Alive(viewer), 20000);
      const qint64 next = Viewer(game.processId());
      QVERIFY(next != 0 && next != viewer);
    } else if (fate == u"game killed") {
      game.kill();
      QVERIFY(game.waitForFinished(20000));
      QTRY_VERIFY_WITH_TIMEOUT(!Alive(viewer), 20000);
      return;
    }
  }
  // The game ends on SIGTERM, and its viewer with it.
  const QList<qint64> viewers = Children(game.processId());
  game.terminate();
  QVERIFY(game.waitForFinished(20000));
  for (const qint64 viewer : viewers) QTRY_VERIFY_WITH_TIMEOUT(!Alive(viewer), 20000);
}

QTEST_MAIN(HelpPingTest)
#include "HelpPingTest.moc"
