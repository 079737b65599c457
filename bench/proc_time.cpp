// Whole-process wall time of shell commands, taken in turns (A B A B ...) so that a
// drift of the machine's speed touches each alike. Before every run the output file is
// removed and the file system synced, untimed, as the peers' copy timing does; each
// command runs under /bin/sh -c, as theirs do. Prints one row per command in the
// peers' row format, with the best and the median of the runs.
//   proc_time -n RUNS -b BYTES -r OUTPUT LABEL COMMAND [LABEL COMMAND ...]
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Seconds the command took, or a negative value when it failed.
double RunOnce(const char* command) {
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        execl("/bin/sh", "sh", "-c", command, static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) {
        return -1;
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? s : -1;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 5;
    double bytes = 0;
    const char* output = nullptr;
    int i = 1;
    for (; i + 1 < argc && argv[i][0] == '-'; i += 2) {
        if (std::strcmp(argv[i], "-n") == 0) {
            runs = std::atoi(argv[i + 1]);
        } else if (std::strcmp(argv[i], "-b") == 0) {
            bytes = std::atof(argv[i + 1]);
        } else if (std::strcmp(argv[i], "-r") == 0) {
            output = argv[i + 1];
        }
    }
    if (runs < 1 || bytes <= 0 || output == nullptr || i >= argc || (argc - i) % 2 != 0) {
        std::fprintf(stderr, "usage: proc_time -n RUNS -b BYTES -r OUTPUT LABEL COMMAND ...\n");
        return 2;
    }
    const int commands = (argc - i) / 2;
    std::vector<std::vector<double>> times(static_cast<std::size_t>(commands));
    for (int r = 0; r < runs; ++r) {
        for (int c = 0; c < commands; ++c) {
            unlink(output);
            sync();
            const double s = RunOnce(argv[i + 2 * c + 1]);
            if (s < 0) {
                std::fprintf(stderr, "proc_time: failed: %s\n", argv[i + 2 * c + 1]);
                return 1;
            }
            times[static_cast<std::size_t>(c)].push_back(s);
        }
    }
    unlink(output);
    for (int c = 0; c < commands; ++c) {
        std::vector<double>& t = times[static_cast<std::size_t>(c)];
        std::sort(t.begin(), t.end());
        const double best = t.front();
        const double median = t[t.size() / 2];
        std::printf("%-34s bytes=%.0f best=%.4fs  %9.1f MB/s median=%.4fs runs=%d\n",
                    argv[i + 2 * c], bytes, best, bytes / best / 1e6, median, runs);
    }
    return 0;
}
