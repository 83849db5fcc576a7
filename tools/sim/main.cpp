// SPDX-License-Identifier: GPL-3.0-or-later
// zumbarok-sim: plays many computer searches against random player secrets
// and prints, per digit count, how many guesses and passes the computer needed
// and how long its moves took.  Every guess is checked against every earlier
// answer and its own answer is recounted; the first violation, or an internal
// error of the engine, ends the run with a non-zero exit status.
//
//   zumbarok-sim [--games N] [--digits 3-9 | --digits D] [--seed S] [--reference]
//
// --reference runs the plain transcription of the search that the tests use
// as their oracle, to compare the cost of a pass in one run.

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "GameEngine.h"
#include "ReferenceSearch.h"

namespace {

struct Options {
  long games = 2000;
  int firstDigits = 3;
  int lastDigits = 9;
  std::uint32_t seed = 0;
  bool seeded = false;
  bool reference = false;
};

[[noreturn]] void Usage(const char* why) {
  std::fprintf(stderr,
               "zumbarok-sim: %s\n"
               "usage: zumbarok-sim [--games N] [--digits 3-9 | --digits D] [--seed S] "
               "[--reference]\n",
               why);
  std::exit(2);
}

long ParseNumber(const char* text, long low, long high, const char* what) {
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || value < low || value > high)
    Usage((std::string("bad ") + what + ": " + text).c_str());
  return value;
}

Options ParseOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> const char* {
      if (i + 1 >= argc) Usage(("missing value for " + arg).c_str());
      return argv[++i];
    };
    if (arg == "--games") {
      o.games = ParseNumber(value(), 1, 100'000'000, "game count");
    } else if (arg == "--digits") {
      const std::string v = value();
      const auto dash = v.find('-');
      if (dash == std::string::npos) {
        o.firstDigits = o.lastDigits = static_cast<int>(ParseNumber(v.c_str(), 3, 9, "digits"));
      } else {
        o.firstDigits = static_cast<int>(ParseNumber(v.substr(0, dash).c_str(), 3, 9, "digits"));
        o.lastDigits = static_cast<int>(ParseNumber(v.substr(dash + 1).c_str(), 3, 9, "digits"));
        if (o.firstDigits > o.lastDigits) Usage("empty digit range");
      }
    } else if (arg == "--seed") {
      o.seed = static_cast<std::uint32_t>(ParseNumber(value(), 0, 4294967295L, "seed"));
      o.seeded = true;
    } else if (arg == "--reference") {
      o.reference = true;
    } else if (arg == "--help" || arg == "-h") {
      Usage("statistics of the computer's search");
    } else {
      Usage(("unknown option " + arg).c_str());
    }
  }
  return o;
}

// Bulls and cows of b against a, counted here rather than by the engine.
struct Answer {
  int bulls = 0;
  int cows = 0;
};

Answer Score(const TCell* a, const TCell* b, int digits) {
  Answer r;
  for (int i = 1; i <= digits; ++i)
    for (int k = 1; k <= digits; ++k)
      if (a[i] == b[k]) ++(i == k ? r.bulls : r.cows);
  return r;
}

[[noreturn]] void Fail(long game, int m, const std::string& what) {
  std::fprintf(stderr, "game %ld move %d: %s\n", game, m, what.c_str());
  std::exit(1);
}

// Fails the run when guess `m` is malformed, repeats an earlier guess, does
// not agree with an earlier answer, or was answered wrongly itself.
void CheckGuess(TGameEngine& e, int m, int digits, long game) {
  const TCell* g = e.ComputerGuesses[m];
  bool seen[10] = {};
  for (int p = 1; p <= digits; ++p) {
    if (g[p] < 0 || g[p] > 9 || seen[g[p]] || (p == 1 && g[p] == 0))
      Fail(game, m, "malformed guess");
    seen[g[p]] = true;
  }
  const Answer own = Score(g, e.PlayerSecret, digits);
  if (own.bulls != e.RemainingBulls[0][m] || own.cows != e.RemainingCows[0][m])
    Fail(game, m, "answered wrongly");
  for (int j = 1; j < m; ++j) {
    const Answer a = Score(e.ComputerGuesses[j], g, digits);
    if (a.bulls == digits) Fail(game, m, "repeats the guess of move " + std::to_string(j));
    if (a.bulls != e.RemainingBulls[0][j] || a.cows != e.RemainingCows[0][j])
      Fail(game, m, "disagrees with the answer of move " + std::to_string(j));
  }
}

double Percentile(std::vector<double>& v, double share) {
  if (v.empty()) return 0;
  const auto k = static_cast<std::size_t>(share * static_cast<double>(v.size() - 1));
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
  return v[k];
}

void RunDigits(const Options& o, int digits, TGameEngine& e) {
  using Clock = std::chrono::steady_clock;
  long totalGuesses = 0, longGames = 0;
  int maxGuesses = 0;
  std::uint64_t totalPasses = 0, maxPassesMove = 0;
  double searchNs = 0;
  std::vector<double> moveUs;
  moveUs.reserve(static_cast<std::size_t>(o.games) * 12);

  for (long game = 0; game < o.games; ++game) {
    e.Digits = digits;
    e.GenerateSecret();  // the player's secret, drawn as the computer draws its own
    for (int p = 1; p <= digits; ++p) e.PlayerSecret[p] = e.ComputerSecret[p];
    e.ResetCandidates();
    e.Move = 0;
    do {
      if (e.Move == kMaxMoves) {
        std::fprintf(stderr, "game %ld: no end after %d moves\n", game, kMaxMoves);
        std::exit(1);
      }
      ++e.Move;
      const std::uint64_t before = SearchPassCount();
      const auto start = Clock::now();
      std::uint64_t passes;
      if (o.reference) {
        passes = reference::ComputerMove(e);
      } else {
        e.ComputerMove();
        passes = SearchPassCount() - before;
      }
      const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
      searchNs += ns;
      moveUs.push_back(ns / 1000.0);
      totalPasses += passes;
      maxPassesMove = std::max(maxPassesMove, passes);
      CheckGuess(e, e.Move, digits, game);
    } while (e.ComputerBulls() != digits);
    totalGuesses += e.Move;
    maxGuesses = std::max(maxGuesses, static_cast<int>(e.Move));
    longGames += e.Move >= 13;
  }

  const double games = static_cast<double>(o.games);
  const double moveMax = moveUs.empty() ? 0 : *std::max_element(moveUs.begin(), moveUs.end());
  const double p50 = Percentile(moveUs, 0.50);
  const double p99 = Percentile(moveUs, 0.99);
  std::printf(
      "%d %ld %.3f %.4f %d %.1f %llu %.1f %.1f %.1f %.1f\n", digits, o.games,
      static_cast<double>(totalGuesses) / games, static_cast<double>(longGames) / games, maxGuesses,
      static_cast<double>(totalPasses) / games, static_cast<unsigned long long>(maxPassesMove),
      searchNs / static_cast<double>(std::max<std::uint64_t>(totalPasses, 1)), p50, p99, moveMax);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = ParseOptions(argc, argv);
  if (o.seeded) {
    RandomSeed(o.seed);
  } else {
    Randomize();
  }
  std::printf(
      "digits games avg_guesses share_13plus max_guesses avg_passes max_passes_move ns_per_pass "
      "move_p50_us move_p99_us move_max_us\n");
  static TGameEngine engine;  // large tables: keep them off the stack
  try {
    for (int digits = o.firstDigits; digits <= o.lastDigits; ++digits) RunDigits(o, digits, engine);
  } catch (const EngineInternalError& e) {
    std::fprintf(stderr, "zumbarok-sim: %s\n", e.what());
    return 1;
  }
  return 0;
}
