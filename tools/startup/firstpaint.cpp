// SPDX-License-Identifier: GPL-3.0-or-later
// firstpaint: starts a program on the X display and prints how long it took
// to draw its first pixels on the screen, and how much memory it then held.
//   firstpaint SETTLE_MS PROGRAM [ARG...]
// prints one line: "first_paint_ms RSS_KiB".  The time runs from just before
// the program is started until the X server reports the first damage to the
// screen (the Damage extension, watching the root window and every window
// on it); without a window manager nothing else draws.  The resident memory
// is read SETTLE_MS after the first paint, then the program is ended.
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <signal.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/wait.h>
#include <ctime>
#include <unistd.h>

static double Now() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

static long RssKiB(pid_t pid) {
  char path[64], line[256];
  snprintf(path, sizeof path, "/proc/%d/status", static_cast<int>(pid));
  FILE* f = fopen(path, "r");
  long kib = -1;
  if (f == nullptr) return -1;
  while (fgets(line, sizeof line, f) != nullptr)
    if (strncmp(line, "VmRSS:", 6) == 0) kib = std::strtol(line + 6, nullptr, 10);
  fclose(f);
  return kib;
}

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: firstpaint SETTLE_MS PROGRAM [ARG...]\n");
    return 2;
  }
  const int settle = atoi(argv[1]);
  Display* dpy = XOpenDisplay(nullptr);
  if (dpy == nullptr) {
    fprintf(stderr, "firstpaint: no X display\n");
    return 1;
  }
  int damageEvent, damageError;
  if (!XDamageQueryExtension(dpy, &damageEvent, &damageError)) {
    fprintf(stderr, "firstpaint: the X server has no Damage extension\n");
    return 1;
  }
  const Window root = DefaultRootWindow(dpy);
  XDamageCreate(dpy, root, XDamageReportRawRectangles);
  XSync(dpy, False);
  // Damage reported before the start (none is expected) is not the program's.
  while (XPending(dpy) > 0) {
    XEvent e;
    XNextEvent(dpy, &e);
  }

  const double start = Now();
  const pid_t pid = fork();
  if (pid == 0) {
    close(ConnectionNumber(dpy));
    execvp(argv[2], argv + 2);
    _exit(127);
  }
  double painted = -1;
  pollfd fd = {ConnectionNumber(dpy), POLLIN, 0};
  while (painted < 0) {
    while (XPending(dpy) > 0) {
      XEvent e;
      XNextEvent(dpy, &e);
      if (e.type == damageEvent + XDamageNotify && painted < 0) painted = Now();
    }
    if (painted >= 0) break;
    if (waitpid(pid, nullptr, WNOHANG) == pid) {
      fprintf(stderr, "firstpaint: %s ended before it drew anything\n", argv[2]);
      return 1;
    }
    if (Now() - start > 20000) {
      fprintf(stderr, "firstpaint: nothing drawn within 20 s\n");
      kill(pid, SIGKILL);
      return 1;
    }
    poll(&fd, 1, 100);
  }
  usleep(static_cast<useconds_t>(settle) * 1000);
  const long rss = RssKiB(pid);
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  printf("%.2f %ld\n", painted - start, rss);
  return 0;
}
