// SPDX-License-Identifier: GPL-3.0-or-later
// Measures whether a move costs more when the logs are long: the time of
// Enter (the turn's handler and the events it leaves, painting included)
// for the first five moves of one 9-digit game, the same game every time
// (the same secrets, guesses and searches), with the logs holding 0 to 2,000
// lines before it starts.  Not a test: it prints one line a log length.
//   LogTiming             offscreen: QT_QPA_PLATFORM=offscreen tests/windows/LogTiming
//   LogTiming --accessible  the same with accessibility on, as under a screen reader

#include <QAccessible>
#include <QElapsedTimer>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "WindowFixture.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  WindowFixture fx;
  if (!fx.Show()) std::fprintf(stderr, "the main window did not become active\n");
  if (argc > 1 && std::strcmp(argv[1], "--accessible") == 0) QAccessible::setActive(true);
  const QString line = QStringLiteral("1  1234  Быков: 1  Коров: 2");
  std::printf("lines_before moves_1_to_5_us median_us\n");
  for (int rounds = 0; rounds < 2; ++rounds)
    for (const int lines : {0, 4, 8, 12, 16, 24, 100, 2000}) {
      WindowFixture::Play(9);
      SplitNumber(123456789, 9, Engine->PlayerSecret);
      Engine->ResetCandidates();
      RandomSeed(1);
      Engine->GenerateSecret();
      Engine->Move = 0;
      Form1->Memo->Clear();
      Form1->Memo1->Clear();
      for (int i = 0; i < lines; ++i) {
        Form1->Memo->Append(line);
        Form1->Memo1->Append(line);
      }
      QCoreApplication::processEvents();
      std::vector<double> us;
      std::printf("%d", lines);
      for (int m = 0; m < 5; ++m) {
        Form1->Edit->SetText(QStringLiteral("987654321"));
        Entered = 9;
        QElapsedTimer t;
        t.start();
        Form1->Button12Click(nullptr);
        QCoreApplication::processEvents();
        us.push_back(static_cast<double>(t.nsecsElapsed()) / 1000.0);
        std::printf(" %.0f", us.back());
      }
      std::nth_element(us.begin(), us.begin() + 2, us.end());
      std::printf(" %.0f\n", us[2]);
    }
  return 0;
}
