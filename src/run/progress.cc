#include "run/progress.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "text/shown_text.h"

namespace {

void show(const std::string& text) {
  // The line is a courtesy: a failed write to the terminal does not stop the run.
  [[maybe_unused]] const ssize_t ignored = write(2, text.data(), text.size());
}

}  // namespace

Progress startProgress(bool shown, const std::string& name, int64_t total) {
  Progress progress;
  progress.shown = shown;
  progress.name = shownText(name);  // a path with control characters must not steer the terminal
  progress.total = std::max<int64_t>(total, 1);
  progress.start = progress.lastShown = std::chrono::steady_clock::now();
  return progress;
}

void reportProgress(Progress& progress, int64_t bytesRead) {
  if (!progress.shown) return;
  const auto now = std::chrono::steady_clock::now();
  // A few updates a second are enough to read, and cost nothing against the pass.
  if (now - progress.lastShown < std::chrono::milliseconds(200)) return;
  progress.lastShown = now;
  const double seconds = std::chrono::duration<double>(now - progress.start).count();
  const double done = std::min(1.0, static_cast<double>(bytesRead) / static_cast<double>(progress.total));
  const double rate = seconds > 0 ? static_cast<double>(bytesRead) / seconds : 0;
  const double left = rate > 0 ? static_cast<double>(progress.total - std::min(bytesRead, progress.total)) / rate : 0;
  char line[256];
  std::snprintf(line, sizeof line, "\rreading %.120s: %3.0f %%, %.0f MB/s, %.0f s left\033[K", progress.name.c_str(),
                done * 100.0, rate / 1e6, left);
  show(line);
}

void endProgress(Progress& progress) {
  if (progress.shown) show("\r\033[K");
  progress.shown = false;
}
