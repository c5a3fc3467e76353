// Runs a program and reports its own peak resident set. Linux carries the peak of the process that
// starts a program into the program's figure (ru_maxrss keeps it across exec), so a large test or
// benchmark process would be billed to every program it starts; this spawner is a few hundred KiB.
//
// Usage: measure_peak FD PROGRAM [ARGUMENT...]
//   PROGRAM (looked up on the PATH) runs as a child with the spawner's streams, folder and
//   environment; when it ends, "STATUS PEAK_KIB\n" goes to descriptor FD (STATUS as from wait()),
//   and the spawner exits 0. The child is killed when the spawner dies, so killing the spawner
//   kills the run.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: measure_peak FD PROGRAM [ARGUMENT...]\n");
    return 2;
  }
  const int reportFd = std::atoi(argv[1]);
  const pid_t spawner = getpid();
  const pid_t pid = fork();
  if (pid < 0) {
    std::perror("measure_peak: fork");
    return 127;
  }
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != spawner) _exit(127);
    close(reportFd);
    execvp(argv[2], argv + 2);
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  while (wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) return 127;
  }
  char report[64];
  const int length = std::snprintf(report, sizeof report, "%d %ld\n", status, usage.ru_maxrss);
  return write(reportFd, report, static_cast<size_t>(length)) == length ? 0 : 1;
}
