// SPDX-License-Identifier: GPL-3.0-or-later
// zumbarok-sim: plays many computer searches against random player secrets
// and prints, per digit count, how many guesses and passes the computer needed
// and how long its moves took.  Every guess is checked against every earlier
// answer and its own answer is recounted; the first violation, or an internal
// error of the engine, ends the run with a non-zero exit status.
//
//   zumbarok-sim [--games N] [--digits 3-9 | --digits D] [--seed S]
//                [--search portable|avx2|avx512|reference[,...]] [--reference]
//                [--rounds R] [--move-cpu] [--check]
//
// --search picks the searches that play (the game's own choice unless told):
// one of the game's paths, each refused in words with status 77 where the CPU
// lacks it, or the plain transcription the tests use as their oracle
// (--reference is short for --search reference).  --rounds R plays the same
// games R times with every search in turn and ends with the medians.
// --check plays the same games with the transcription and with every path
// this CPU runs (or those given), from seeds S, S+1 and S+2 (S is 1 unless
// given) for every digit count, hashes every guess and the passes that found
// it, and fails unless the hashes agree.
//
// Each move is timed by the steady clock, or by the thread's CPU clock with
// --move-cpu; the thread's CPU time is read around all games of a digit
// count, and apart around the checks of their guesses.  The load average of the machine is
// printed first and last where the system tells it.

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

// Which search plays: one of the game's paths, or the transcription.
struct Searcher {
  bool reference = false;
  TSearchPath path = TSearchPath::Portable;

  const char* Name() const { return reference ? "reference" : SearchPathName(path); }
};

// The exit status of a path this CPU cannot run (ctest reads it as skipped).
constexpr int kPathMissing = 77;

struct Options {
  long games = 2000;
  int firstDigits = 3;
  int lastDigits = 9;
  std::uint32_t seed = 0;
  bool seeded = false;
  std::vector<Searcher> searchers;  // empty: the game's own choice
  int rounds = 1;
  bool moveCpu = false;
  bool check = false;
};

[[noreturn]] void Usage(const char* why) {
  std::fprintf(stderr,
               "zumbarok-sim: %s\n"
               "usage: zumbarok-sim [--games N] [--digits 3-9 | --digits D] [--seed S]\n"
               "                    [--search portable|avx2|avx512|reference[,...]] [--reference]\n"
               "                    [--rounds R] [--move-cpu] [--check]\n",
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

// What a path needs that this CPU may lack, in words.
const char* PathNeeds(TSearchPath path) {
  switch (path) {
    case TSearchPath::Avx2:
      return "AVX2 and BMI1";
    case TSearchPath::Avx512:
      return "AVX-512 F, BW and BITALG";
    case TSearchPath::Portable:
      break;
  }
  return "nothing";
}

Searcher ParseSearcher(const std::string& name) {
  if (name == "reference") return Searcher{true};
  for (const TSearchPath path : {TSearchPath::Portable, TSearchPath::Avx2, TSearchPath::Avx512}) {
    if (name != SearchPathName(path)) continue;
    if (!SearchPathAvailable(path)) {
      std::fprintf(stderr,
                   "zumbarok-sim: the %s search needs %s, which this CPU (or this build) does "
                   "not have; it cannot run here\n",
                   name.c_str(), PathNeeds(path));
      std::exit(kPathMissing);
    }
    return Searcher{false, path};
  }
  Usage(("unknown search " + name + " (portable, avx2, avx512 or reference)").c_str());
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
    } else if (arg == "--search") {
      const std::string list = value();
      for (std::size_t from = 0;;) {
        const std::size_t comma = list.find(',', from);
        o.searchers.push_back(ParseSearcher(list.substr(from, comma - from)));
        if (comma == std::string::npos) break;
        from = comma + 1;
      }
    } else if (arg == "--reference") {
      o.searchers.push_back(Searcher{true});
    } else if (arg == "--rounds") {
      o.rounds = static_cast<int>(ParseNumber(value(), 1, 1000, "round count"));
    } else if (arg == "--move-cpu") {
      o.moveCpu = true;
    } else if (arg == "--check") {
      o.check = true;
    } else if (arg == "--help" || arg == "-h") {
      Usage("statistics of the computer's search");
    } else {
      Usage(("unknown option " + arg).c_str());
    }
  }
  for (const Searcher& s : o.searchers)
    if (o.check && s.reference) Usage("--check plays the transcription itself");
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
// used, whatever else the machine runs.  A system call (about 0.4 µs here),
// so it is read around a whole batch, and per move only when told.
double ThreadCpuNs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

// The per-move clock: the steady clock (read without a system call where
// the system allows, about 20 ns here), or the thread's CPU time.
double MoveClockNs(bool cpu) {
  if (cpu) return ThreadCpuNs();
  return std::chrono::duration<double, std::nano>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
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
  double cpuNs = 0;    // the thread's CPU time over the games, checks left out
  double moveNs = 0;   // the moves' times summed, by the per-move clock
  double checkNs = 0;  // the thread's CPU time of checking every guess
  std::vector<double> moveUs;
  Hash hash;
};

// One finished game as the checks read it: the player's secret, then each
// move's guess and its answer, `digits` + 2 cells a move.
struct GameRecord {
  long game;
  int moves;
  std::size_t at;  // where the secret starts in the run's cells
};

// Plays o.games games of `digits` digits with search s from the random
// source as it stands, every move timed.  The games' guesses and answers are
// kept and checked once all games are played, so that the thread's CPU time
// is read four times a run: around the games and around the checks.
Run Play(const Options& o, int digits, Searcher s, TGameEngine& e) {
  if (!s.reference) SetSearchPath(s.path);
  Run r;
  r.games = o.games;
  r.moveUs.reserve(static_cast<std::size_t>(o.games) * 12);
  std::vector<GameRecord> games;
  games.reserve(static_cast<std::size_t>(o.games));
  std::vector<TCell> cells;
  cells.reserve(static_cast<std::size_t>(o.games) * 12 * static_cast<std::size_t>(digits + 2));
  const double cpuStart = ThreadCpuNs();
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
      const double start = MoveClockNs(o.moveCpu);
      std::uint64_t passes = 0;
      if (s.reference) {
        passes = reference::ComputerMove(e);
      } else {
        e.ComputerMove();
        passes = SearchPassCount() - before;
      }
      const double ns = MoveClockNs(o.moveCpu) - start;
      r.moveNs += ns;
      r.moveUs.push_back(ns / 1000.0);
      r.totalPasses += passes;
      r.maxPassesMove = std::max(r.maxPassesMove, passes);
      r.hash.Add(static_cast<std::uint64_t>(FormNumber(e.ComputerGuesses[e.Move], digits)));
      r.hash.Add(passes);
    } while (e.ComputerBulls() != digits);
    games.push_back(GameRecord{game, e.Move, cells.size()});
    cells.insert(cells.end(), e.PlayerSecret + 1, e.PlayerSecret + 1 + digits);
    for (int m = 1; m <= e.Move; ++m) {
      cells.insert(cells.end(), e.ComputerGuesses[m] + 1, e.ComputerGuesses[m] + 1 + digits);
      cells.push_back(e.RemainingBulls[0][m]);
      cells.push_back(e.RemainingCows[0][m]);
    }
    r.totalGuesses += e.Move;
    r.maxGuesses = std::max(r.maxGuesses, static_cast<int>(e.Move));
    r.longGames += e.Move >= 13;
  }
  const double checkStart = ThreadCpuNs();
  r.cpuNs = checkStart - cpuStart;
  static TGameEngine replay;
  for (const GameRecord& g : games) {
    const TCell* c = &cells[g.at];
    std::copy(c, c + digits, replay.PlayerSecret + 1);
    c += digits;
    for (int m = 1; m <= g.moves; ++m, c += digits + 2) {
      std::copy(c, c + digits, replay.ComputerGuesses[m] + 1);
      replay.RemainingBulls[0][m] = c[digits];
      replay.RemainingCows[0][m] = c[digits + 1];
      CheckGuess(replay, m, digits, g.game);
    }
  }
  r.checkNs = ThreadCpuNs() - checkStart;
  return r;
}

void PrintHeader(bool moveCpu) {
  std::printf("# per move: %s\n",
              moveCpu ? "the thread's CPU time" : "the steady clock (wall time)");
  std::printf(
      "search digits games avg_guesses share_13plus max_guesses avg_passes max_passes_move "
      "cpu_ns_per_pass move_ns_per_pass move_p50_us move_p99_us move_p999_us move_max_us "
      "check_ns_per_move check_share\n");
}

void PrintRun(const char* name, int digits, Run& r) {
  const double games = static_cast<double>(r.games);
  const double passes = static_cast<double>(std::max<std::uint64_t>(r.totalPasses, 1));
  const double moves = static_cast<double>(std::max<long>(r.totalGuesses, 1));
  std::vector<double>& v = r.moveUs;
  const double max = v.empty() ? 0 : *std::max_element(v.begin(), v.end());
  std::printf("%s %d %ld %.3f %.4f %d %.1f %llu %.2f %.2f %.1f %.1f %.1f %.1f %.1f %.4f\n", name,
              digits, r.games, static_cast<double>(r.totalGuesses) / games,
              static_cast<double>(r.longGames) / games, r.maxGuesses,
              static_cast<double>(r.totalPasses) / games,
              static_cast<unsigned long long>(r.maxPassesMove), r.cpuNs / passes,
              r.moveNs / passes, Percentile(v, 0.50), Percentile(v, 0.99), Percentile(v, 0.999),
              max, r.checkNs / moves, r.checkNs / std::max(r.cpuNs, 1.0));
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

// Every path of the game's search plays the same games as the transcription
// from the same seed; their hashes must agree.
int Check(const Options& o, TGameEngine& e) {
  std::vector<Searcher> searchers = {Searcher{true}};
  if (o.searchers.empty()) {
    for (const TSearchPath path : {TSearchPath::Portable, TSearchPath::Avx2, TSearchPath::Avx512})
      if (SearchPathAvailable(path)) searchers.push_back(Searcher{false, path});
  } else {
    searchers.insert(searchers.end(), o.searchers.begin(), o.searchers.end());
  }
  const std::uint32_t first = o.seeded ? o.seed : 1;
  bool same = true;
  std::printf("digits seed games");
  for (const Searcher& s : searchers) std::printf(" %s", s.Name());
  std::printf("\n");
  for (int digits = o.firstDigits; digits <= o.lastDigits; ++digits)
    for (std::uint32_t seed = first; seed != first + 3; ++seed) {
      std::printf("%d %lu %ld", digits, static_cast<unsigned long>(seed), o.games);
      std::uint64_t oracle = 0;
      bool agree = true;
      for (const Searcher& s : searchers) {
        RandomSeed(seed);
        const std::uint64_t hash = Play(o, digits, s, e).hash.value;
        if (s.reference) oracle = hash;
        agree = agree && hash == oracle;
        std::printf(" %016llx", static_cast<unsigned long long>(hash));
      }
      same = same && agree;
      std::printf("%s\n", agree ? "" : " DIFFER");
      std::fflush(stdout);
    }
  std::printf(same ? "every hash agrees\n" : "hashes differ\n");
  return same ? 0 : 1;
}

// Rounds of every search in turn, from the same seed, so that a change of
// the machine's load falls on all of them alike; with more than one round or
// search, the medians of each search's CPU time a pass close the output,
// beside the first search's.
int Measure(const Options& o, TGameEngine& e) {
  std::vector<Searcher> searchers = o.searchers;
  if (searchers.empty()) searchers.push_back(Searcher{false, SearchPath()});
  std::uint32_t seed = o.seed;
  if (!o.seeded) {
    Randomize();
    seed = static_cast<std::uint32_t>(RandomBelow(0x7FFFFFFF));
  }
  const int digitCounts = o.lastDigits - o.firstDigits + 1;
  // cpu[s][digits][round], and the slowest move of each over all rounds.
  std::vector<std::vector<std::vector<double>>> cpu(
      searchers.size(), std::vector<std::vector<double>>(static_cast<std::size_t>(digitCounts)));
  std::vector<std::vector<double>> slowest(searchers.size(),
                                           std::vector<double>(static_cast<std::size_t>(digitCounts)));
  PrintLoad();
  std::printf("# seed %lu\n", static_cast<unsigned long>(seed));
  PrintHeader(o.moveCpu);
  for (int round = 0; round < o.rounds; ++round)
    for (std::size_t i = 0; i < searchers.size(); ++i) {
      RandomSeed(seed);
      for (int digits = o.firstDigits; digits <= o.lastDigits; ++digits) {
        Run r = Play(o, digits, searchers[i], e);
        const auto k = static_cast<std::size_t>(digits - o.firstDigits);
        cpu[i][k].push_back(r.cpuNs / static_cast<double>(std::max<std::uint64_t>(r.totalPasses, 1)));
        for (const double us : r.moveUs) slowest[i][k] = std::max(slowest[i][k], us);
        PrintRun(searchers[i].Name(), digits, r);
      }
    }
  PrintLoad();
  if (o.rounds == 1 && searchers.size() == 1) return 0;
  std::printf("# medians over %d round(s)\nsearch digits cpu_ns_per_pass share_of_%s move_max_us\n",
              o.rounds, searchers[0].Name());
  for (int digits = o.firstDigits; digits <= o.lastDigits; ++digits) {
    const auto k = static_cast<std::size_t>(digits - o.firstDigits);
    const double base = Percentile(cpu[0][k], 0.5);
    for (std::size_t i = 0; i < searchers.size(); ++i) {
      const double median = Percentile(cpu[i][k], 0.5);
      std::printf("%s %d %.2f %.3f %.1f\n", searchers[i].Name(), digits, median, median / base,
                  slowest[i][k]);
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = ParseOptions(argc, argv);
  static TGameEngine engine;  // large tables: keep them off the stack
  try {
    return o.check ? Check(o, engine) : Measure(o, engine);
  } catch (const EngineInternalError& e) {
    std::fprintf(stderr, "zumbarok-sim: %s\n", e.what());
    return 1;
  }
}
