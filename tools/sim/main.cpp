// SPDX-License-Identifier: GPL-3.0-or-later
// zumbarok-sim: plays many computer searches against random player secrets
// and prints, per digit count, how many guesses and passes the computer needed
// and how long its moves took.  Every guess is checked against every earlier
// answer and its own answer is recounted; the first violation, or an internal
// error of the engine, ends the run with a non-zero exit status.
//
//   zumbarok-sim [--games N] [--digits 3-9 | --digits D] [--seed S]
//                [--reference | --check]
//
// --reference runs the plain transcription of the search that the tests use
// as their oracle, to compare the cost of a pass in one run.  --check plays
// the same games with both, from seeds S, S+1 and S+2 (S is 1 unless given)
// for every digit count, hashes every guess and the passes that found it,
// and fails unless the hashes agree.
//
// Times are taken per move, as the thread's CPU time and as wall time; the
// load average of the machine is printed first where the system tells it.

#include <time.h>

#include <algorithm>
#include <charconv>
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

// Which search plays.
enum class Searcher { Engine, Reference };

const char* Name(Searcher s) {
  switch (s) {
    case Searcher::Engine:
      return "engine";
    case Searcher::Reference:
      return "reference";
  }
  return "?";
}

struct Options {
  long games = 2000;
  int firstDigits = 3;
  int lastDigits = 9;
  std::uint32_t seed = 0;
  bool seeded = false;
  Searcher searcher = Searcher::Engine;
  bool check = false;
};

[[noreturn]] void Usage(const char* why) {
  std::fprintf(stderr,
               "zumbarok-sim: %s\n"
               "usage: zumbarok-sim [--games N] [--digits 3-9 | --digits D] [--seed S] "
               "[--reference | --check]\n",
               why);
  std::exit(2);
}

// A decimal number from low to high.  64 bits on every platform: a seed goes
// up to 2^32 - 1, beyond a 32-bit long.
std::int64_t ParseNumber(const char* text, std::int64_t low, std::int64_t high, const char* what) {
  std::int64_t value = 0;
  const char* end = text + std::strlen(text);
  const auto [stop, error] = std::from_chars(text, end, value);
  if (error != std::errc() || stop == text || stop != end || value < low || value > high)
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
      o.games = static_cast<long>(ParseNumber(value(), 1, 100'000'000, "game count"));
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
      o.seed = static_cast<std::uint32_t>(ParseNumber(value(), 0, UINT32_MAX, "seed"));
      o.seeded = true;
    } else if (arg == "--reference") {
      o.searcher = Searcher::Reference;
    } else if (arg == "--check") {
      o.check = true;
    } else if (arg == "--help" || arg == "-h") {
      Usage("statistics of the computer's search");
    } else {
      Usage(("unknown option " + arg).c_str());
    }
  }
  if (o.check && o.searcher != Searcher::Engine) Usage("--check plays every search itself");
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

// CPU time of the calling thread, in nanoseconds: what the search itself
// used, whatever else the machine runs.
double ThreadCpuNs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

// FNV-1a, 64 bits, over every guess and the passes that found it.
struct Hash {
  std::uint64_t value = 0xCBF29CE484222325ull;
  void Add(std::uint64_t word) {
    for (int i = 0; i < 8; ++i, word >>= 8) value = (value ^ (word & 0xFF)) * 0x100000001B3ull;
  }
};

// What the games of one digit count came to.
struct Run {
  long games = 0;
  long totalGuesses = 0;
  long longGames = 0;
  int maxGuesses = 0;
  std::uint64_t totalPasses = 0;
  std::uint64_t maxPassesMove = 0;
  double cpuNs = 0;
  double wallNs = 0;
  std::vector<double> moveCpuUs, moveWallUs;
  Hash hash;
};

// Plays o.games games of `digits` digits with search s, every move timed and
// its guess checked, from the random source as it stands.
Run Play(const Options& o, int digits, Searcher s, TGameEngine& e) {
  using Clock = std::chrono::steady_clock;
  Run r;
  r.games = o.games;
  r.moveCpuUs.reserve(static_cast<std::size_t>(o.games) * 12);
  r.moveWallUs.reserve(static_cast<std::size_t>(o.games) * 12);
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
      const double cpuStart = ThreadCpuNs();
      const auto wallStart = Clock::now();
      std::uint64_t passes = 0;
      switch (s) {
        case Searcher::Engine:
          e.ComputerMove();
          passes = SearchPassCount() - before;
          break;
        case Searcher::Reference:
          passes = reference::ComputerMove(e);
          break;
      }
      const double wallNs =
          std::chrono::duration<double, std::nano>(Clock::now() - wallStart).count();
      const double cpuNs = ThreadCpuNs() - cpuStart;
      r.cpuNs += cpuNs;
      r.wallNs += wallNs;
      r.moveCpuUs.push_back(cpuNs / 1000.0);
      r.moveWallUs.push_back(wallNs / 1000.0);
      r.totalPasses += passes;
      r.maxPassesMove = std::max(r.maxPassesMove, passes);
      CheckGuess(e, e.Move, digits, game);
      r.hash.Add(static_cast<std::uint64_t>(FormNumber(e.ComputerGuesses[e.Move], digits)));
      r.hash.Add(passes);
    } while (e.ComputerBulls() != digits);
    r.totalGuesses += e.Move;
    r.maxGuesses = std::max(r.maxGuesses, static_cast<int>(e.Move));
    r.longGames += e.Move >= 13;
  }
  return r;
}

void PrintHeader() {
  std::printf(
      "digits games avg_guesses share_13plus max_guesses avg_passes max_passes_move "
      "cpu_ns_per_pass wall_ns_per_pass cpu_p50_us cpu_p99_us cpu_p999_us cpu_max_us "
      "wall_p50_us wall_p99_us wall_p999_us wall_max_us\n");
}

void PrintRun(int digits, Run& r) {
  const double games = static_cast<double>(r.games);
  const double passes = static_cast<double>(std::max<std::uint64_t>(r.totalPasses, 1));
  auto spread = [](std::vector<double>& v) {
    const double max = v.empty() ? 0 : *std::max_element(v.begin(), v.end());
    char text[128];
    std::snprintf(text, sizeof text, "%.1f %.1f %.1f %.1f", Percentile(v, 0.50),
                  Percentile(v, 0.99), Percentile(v, 0.999), max);
    return std::string(text);
  };
  const std::string cpu = spread(r.moveCpuUs), wall = spread(r.moveWallUs);
  std::printf("%d %ld %.3f %.4f %d %.1f %llu %.1f %.1f %s %s\n", digits, r.games,
              static_cast<double>(r.totalGuesses) / games, static_cast<double>(r.longGames) / games,
              r.maxGuesses, static_cast<double>(r.totalPasses) / games,
              static_cast<unsigned long long>(r.maxPassesMove), r.cpuNs / passes, r.wallNs / passes,
              cpu.c_str(), wall.c_str());
  std::fflush(stdout);
}

// The machine's load when it can be read (Linux), as a comment line.
void PrintLoad() {
  if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
    char line[128] = {};
    if (std::fgets(line, sizeof line, f)) std::printf("# load average %s", line);
    std::fclose(f);
  }
}

// Both searches play the same games from the same seed; their hashes must
// agree.
int Check(const Options& o, TGameEngine& e) {
  const std::uint32_t first = o.seeded ? o.seed : 1;
  bool same = true;
  std::printf("digits seed games engine reference\n");
  for (int digits = o.firstDigits; digits <= o.lastDigits; ++digits)
    for (std::uint32_t seed = first; seed != first + 3; ++seed) {
      std::uint64_t hash[2];
      for (const Searcher s : {Searcher::Engine, Searcher::Reference}) {
        RandomSeed(seed);
        hash[static_cast<int>(s)] = Play(o, digits, s, e).hash.value;
      }
      const bool agree = hash[0] == hash[1];
      same = same && agree;
      std::printf("%d %lu %ld %016llx %016llx%s\n", digits, static_cast<unsigned long>(seed),
                  o.games, static_cast<unsigned long long>(hash[0]),
                  static_cast<unsigned long long>(hash[1]), agree ? "" : " DIFFER");
      std::fflush(stdout);
    }
  std::printf(same ? "every hash agrees\n" : "hashes differ\n");
  return same ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = ParseOptions(argc, argv);
  static TGameEngine engine;  // large tables: keep them off the stack
  try {
    if (o.check) return Check(o, engine);
    if (o.seeded) {
      RandomSeed(o.seed);
    } else {
      Randomize();
    }
    PrintLoad();
    std::printf("# search %s\n", Name(o.searcher));
    PrintHeader();
    for (int digits = o.firstDigits; digits <= o.lastDigits; ++digits) {
      Run r = Play(o, digits, o.searcher, engine);
      PrintRun(digits, r);
    }
    PrintLoad();
  } catch (const EngineInternalError& e) {
    std::fprintf(stderr, "zumbarok-sim: %s\n", e.what());
    return 1;
  }
  return 0;
}
