// kcube-run-helper: what the test run's scripts need of the system that bash
// cannot do. scripts/stopping.bash builds it (build/kcube-run-helper) with the
// C compiler that scripts/setup installs.
//
//   kcube-run-helper apart STOP|- COMMAND [ARGS...]
//     Runs COMMAND as its child and takes in, as their subreaper
//     (PR_SET_CHILD_SUBREAPER), every process below COMMAND whose parent
//     ends: whatever COMMAND starts, however deep, stays below this process.
//     When COMMAND ends, exits with its status (128 + the signal's number
//     when a signal ended it), leaving alone what it left running.
//     Ends COMMAND and everything below it when the FIFO STOP becomes
//     readable (the run writes a line into it; nobody reads it, so every
//     helper of the run sees it; STOP "-": no FIFO, the helper's parent
//     signals it instead) or when it is given INT, TERM or HUP: each
//     of its children, and each process it takes in after that, is given TERM
//     and CONT, HUP a second later if it runs on (cmake --build ends on HUP
//     alone, and then its ninja comes to this process and takes TERM), and
//     KILL 10 s after TERM. It signals only its own children that it has
//     not reaped (it reaps only in between its looks at them), whose ids no
//     other process can have taken. Once none is left, exits with 128 + the
//     signal's number (TERM's for STOP).
//
//   kcube-run-helper jack-servers DIR
//     Prints "PID START NAME", one a line, for each socket
//     DIR/jack_NAME_UID_0 (UID this user's id) that takes a connection: where
//     libjack's servers and clients of this user listen. PID is the id of
//     the process that listens there (0 where the system does not tell it,
//     as for a process of another PID namespace) and START when that process
//     started (the 22nd field of /proc/PID/stat; 0 where it cannot be read):
//     the two tell that process from any other that has the same id later.
//     The socket of a server or client that was killed stays in DIR but
//     takes no connection. The connection is closed at once, without a
//     request.
#define _GNU_SOURCE
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

enum {
    kHupMs = 1000,     // from TERM to HUP
    kGraceMs = 10000,  // from TERM to KILL
    kGiveUpMs = 60000, // from the stop to giving up on what still runs
    kLookMs = 50,      // between two looks at the children while ending them
};

static long long nowMs(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

// The children this process has signalled while ending, with when each was
// given TERM and whether HUP since. A reaped child leaves the list: its id
// may come back as another child's.
struct Signalled {
    pid_t pid;
    long long termAt;
    int hup;
};
static struct Signalled* signalled;
static size_t signalledCount, signalledSize;

static struct Signalled* findSignalled(pid_t pid) {
    for (size_t i = 0; i < signalledCount; ++i)
        if (signalled[i].pid == pid) return &signalled[i];
    return NULL;
}

static void noteSignalled(pid_t pid, long long now) {
    if (signalledCount == signalledSize) {
        signalledSize = signalledSize ? 2 * signalledSize : 64;
        signalled = realloc(signalled, signalledSize * sizeof *signalled);
        if (!signalled) {
            perror("kcube-run-helper");
            exit(125);
        }
    }
    signalled[signalledCount++] = (struct Signalled){pid, now, 0};
}

static void forgetSignalled(pid_t pid) {
    for (size_t i = 0; i < signalledCount; ++i)
        if (signalled[i].pid == pid) {
            signalled[i] = signalled[--signalledCount];
            return;
        }
}

// The ids of this process's children (those it has not reaped), from
// /proc/self/task/ID/children; their number, or -1 when it cannot be read.
// The process has a single thread, which every child belongs to.
static long readChildren(pid_t** ids) {
    char path[64];
    snprintf(path, sizeof path, "/proc/self/task/%d/children", (int)getpid());
    FILE* f = fopen(path, "re");
    if (!f) return -1;
    size_t n = 0, size = 0;
    long id;
    while (fscanf(f, "%ld", &id) == 1) {
        if (n == size) {
            size = size ? 2 * size : 64;
            pid_t* more = realloc(*ids, size * sizeof **ids);
            if (!more) {
                fclose(f);
                return -1;
            }
            *ids = more;
        }
        (*ids)[n++] = (pid_t)id;
    }
    fclose(f);
    return (long)n;
}

static int statusOf(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return 1;
}

static int apart(const char* stopPath, char** command) {
    sigset_t handled, before;
    sigemptyset(&handled);
    sigaddset(&handled, SIGCHLD);
    sigaddset(&handled, SIGINT);
    sigaddset(&handled, SIGTERM);
    sigaddset(&handled, SIGHUP);
    if (sigprocmask(SIG_BLOCK, &handled, &before) != 0) return perror("kcube-run-helper: sigprocmask"), 125;
    const int signals = signalfd(-1, &handled, SFD_CLOEXEC | SFD_NONBLOCK);
    if (signals < 0) return perror("kcube-run-helper: signalfd"), 125;
    if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) return perror("kcube-run-helper: PR_SET_CHILD_SUBREAPER"), 125;
    int stop = strcmp(stopPath, "-") == 0 ? -1 : open(stopPath, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (stop < 0 && strcmp(stopPath, "-") != 0) {
        fprintf(stderr, "kcube-run-helper: cannot open %s: %s\n", stopPath, strerror(errno));
        return 125;
    }

    const pid_t child = fork();
    if (child < 0) return perror("kcube-run-helper: fork"), 125;
    if (child == 0) {
        sigprocmask(SIG_SETMASK, &before, NULL);
        execvp(command[0], command);
        fprintf(stderr, "kcube-run-helper: cannot run %s: %s\n", command[0], strerror(errno));
        _exit(127);
    }

    int commandStatus = -1;  // COMMAND's, once reaped
    int stoppedBy = 0;       // the signal that began the end, 0 before it
    long long giveUpAt = 0;
    pid_t* children = NULL;
    for (;;) {
        // Reaps what has ended; the ids of the children that are left are
        // read only after this, and signalled before the next reaping.
        for (;;) {
            int status;
            const pid_t pid = waitpid(-1, &status, WNOHANG);
            if (pid <= 0) break;
            forgetSignalled(pid);
            if (pid == child) commandStatus = status;
        }
        if (!stoppedBy && commandStatus != -1) return statusOf(commandStatus);
        if (stoppedBy) {
            const long n = readChildren(&children);
            if (n < 0) {
                perror("kcube-run-helper: cannot read this process's children");
                return 125;
            }
            if (n == 0) return 128 + stoppedBy;
            const long long now = nowMs();
            if (now >= giveUpAt) {
                fprintf(stderr, "kcube-run-helper: %ld process(es) still run %d s after the stop:", n,
                        kGiveUpMs / 1000);
                for (long i = 0; i < n; ++i) fprintf(stderr, " %d", (int)children[i]);
                fprintf(stderr, "\n");
                return 128 + stoppedBy;
            }
            for (long i = 0; i < n; ++i) {
                struct Signalled* s = findSignalled(children[i]);
                if (!s) {
                    kill(children[i], SIGTERM);
                    kill(children[i], SIGCONT);
                    noteSignalled(children[i], now);
                } else if (now - s->termAt >= kGraceMs) {
                    kill(children[i], SIGKILL);
                } else if (now - s->termAt >= kHupMs && !s->hup) {
                    kill(children[i], SIGHUP);
                    s->hup = 1;
                }
            }
        }

        struct pollfd fds[2] = {{.fd = signals, .events = POLLIN}, {.fd = stop, .events = POLLIN}};
        const int count = stop >= 0 && !stoppedBy ? 2 : 1;
        if (poll(fds, count, stoppedBy ? kLookMs : -1) < 0 && errno != EINTR)
            return perror("kcube-run-helper: poll"), 125;
        int begin = 0;
        struct signalfd_siginfo info;
        while (read(signals, &info, sizeof info) == (ssize_t)sizeof info)
            if (info.ssi_signo != SIGCHLD) begin = (int)info.ssi_signo;
        if (count == 2 && (fds[1].revents & POLLIN)) {
            begin = begin ? begin : SIGTERM;
        } else if (count == 2 && (fds[1].revents & (POLLHUP | POLLERR))) {
            // No writer is left (the run was killed): nothing can ask for
            // the end any more.
            close(stop);
            stop = -1;
        }
        if (begin && !stoppedBy) {
            stoppedBy = begin;
            giveUpAt = nowMs() + kGiveUpMs;
        }
    }
}

// When the process `pid` started, in clock ticks after the boot (the 22nd
// field of /proc/PID/stat, the 20th after the name's closing parenthesis), or
// 0 where it cannot be read.
static unsigned long long startOf(pid_t pid) {
    char path[64], stat[1024];
    snprintf(path, sizeof path, "/proc/%d/stat", (int)pid);
    FILE* f = fopen(path, "re");
    if (!f) return 0;
    const size_t n = fread(stat, 1, sizeof stat - 1, f);
    fclose(f);
    stat[n] = '\0';
    const char* p = strrchr(stat, ')');
    if (!p) return 0;
    for (int field = 2; field < 22; ++field) {
        p = strchr(p + 1, ' ');
        if (!p) return 0;
    }
    return strtoull(p + 1, NULL, 10);
}

static int jackServers(const char* dirPath) {
    DIR* dir = opendir(dirPath);
    if (!dir) {
        fprintf(stderr, "kcube-run-helper: cannot read %s: %s\n", dirPath, strerror(errno));
        return 2;
    }
    char suffix[32];
    snprintf(suffix, sizeof suffix, "_%u_0", (unsigned)getuid());
    const size_t suffixLength = strlen(suffix);
    for (const struct dirent* e; (e = readdir(dir));) {
        const size_t length = strlen(e->d_name);
        if (strncmp(e->d_name, "jack_", 5) != 0 || length <= 5 + suffixLength ||
            strcmp(e->d_name + length - suffixLength, suffix) != 0)
            continue;
        struct sockaddr_un address = {.sun_family = AF_UNIX};
        if ((size_t)snprintf(address.sun_path, sizeof address.sun_path, "%s/%s", dirPath, e->d_name) >=
            sizeof address.sun_path)
            continue;
        struct stat st;
        if (lstat(address.sun_path, &st) != 0 || !S_ISSOCK(st.st_mode)) continue;
        const int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (s < 0) continue;
        // A listener whose queue is full (EAGAIN) is there all the same,
        // though it cannot be told who it is.
        const int connected = connect(s, (const struct sockaddr*)&address, sizeof address) == 0;
        if (connected || errno == EAGAIN) {
            struct ucred peer = {0};
            socklen_t size = sizeof peer;
            if (!connected || getsockopt(s, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) peer.pid = 0;
            printf("%d %llu %.*s\n", (int)peer.pid, peer.pid > 0 ? startOf(peer.pid) : 0ULL,
                   (int)(length - 5 - suffixLength), e->d_name + 5);
        }
        close(s);
    }
    closedir(dir);
    return 0;
}

int main(int argc, char** argv) {
    if (argc >= 4 && strcmp(argv[1], "apart") == 0) return apart(argv[2], argv + 3);
    if (argc == 3 && strcmp(argv[1], "jack-servers") == 0) return jackServers(argv[2]);
    fprintf(stderr,
            "usage: kcube-run-helper apart STOP|- COMMAND [ARGS...]\n"
            "       kcube-run-helper jack-servers DIR\n");
    return 2;
}
