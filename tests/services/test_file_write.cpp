#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <stddef.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "services/file_write.h"
#include "tests/support/files.h"

namespace {

const uid_t NOBODY = 65534;

// The same as another user (nobody), when other is set.
int in_child_as(const std::function<int()>& f, double seconds, bool other)
{
    return in_child(
        [&] {
            if (other && (setgroups(0, nullptr) != 0 || setgid(NOBODY) != 0 || setuid(NOBODY) != 0)) return 120;
            return f();
        },
        seconds);
}

// A process of its own holding the folder lock at path until it is killed;
// -1 when it could not take it within ten seconds.
pid_t lock_holder(const std::string& path)
{
    int ready[2];
    if (pipe(ready) != 0) return -1;
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        close(ready[0]);
        std::string folder = path.substr(0, path.rfind('/') + 1);
        if (host_folder_lock(path.c_str(), folder.c_str()) != HOST_LOCK_HELD || write(ready[1], "r", 1) != 1) _exit(1);
        pause();
        _exit(0);
    }
    close(ready[1]);
    struct pollfd p = {ready[0], POLLIN, 0};
    char c;
    bool held = poll(&p, 1, 10000) == 1 && read(ready[0], &c, 1) == 1;
    close(ready[0]);
    if (!held) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return -1;
    }
    return pid;
}

// From here on flock fails in this process with ENOLCK, as on a file
// system that keeps no locks; false where no such filter can be set.
bool without_locks(void)
{
    struct sock_filter code[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_flock, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOLCK),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    struct sock_fprog prog = {(unsigned short)(sizeof code / sizeof code[0]), code};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &prog) == 0;
}

// Whether s is well-formed UTF-8.
bool utf8(const std::string& s)
{
    for (size_t i = 0; i < s.size();) {
        unsigned char c = (unsigned char)s[i];
        size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        if (!n || i + n > s.size()) return false;
        for (size_t k = 1; k < n; k++)
            if (((unsigned char)s[i + k] & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

std::vector<std::string> names_in(const std::string& dir)
{
    std::vector<std::string> v;
    for (const auto& e : std::filesystem::directory_iterator(dir)) v.push_back(e.path().filename().string());
    std::sort(v.begin(), v.end());
    return v;
}

// A writer of data to path in a child process of its own, driven one step
// at a time through pipes: the test sends a step's letter, the child
// answers 'k' once it is done or 'f' when it failed.
//   o  host_atomic_open
//   p  a piece of 1000 bytes, flushed
//   w  all the rest, flushed
//   c  host_atomic_commit
struct stepped_writer {
    pid_t pid = -1;
    int to = -1, from = -1;
};

stepped_writer stepped_start(const std::string& path, const std::string& data)
{
    int down[2], up[2];
    if (pipe(down) != 0) return {};
    if (pipe(up) != 0) {
        close(down[0]);
        close(down[1]);
        return {};
    }
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        close(down[1]);
        close(up[0]);
        host_atomic_file f = {};
        size_t at = 0;
        char c;
        while (read(down[0], &c, 1) == 1) {
            bool ok = c == 'o' ? host_atomic_open(&f, path.c_str(), "wb") == 0 : c == 'c' ? host_atomic_commit(&f, 1) == 0 : true;
            if (c == 'p' || c == 'w') {
                size_t n = c == 'p' ? std::min<size_t>(1000, data.size() - at) : data.size() - at;
                ok = f.f && fwrite(data.data() + at, 1, n, f.f) == n && fflush(f.f) == 0;
                at += n;
            }
            char answer = ok ? 'k' : 'f';
            if (write(up[1], &answer, 1) != 1) break;
        }
        _exit(0);
    }
    close(down[0]);
    close(up[1]);
    return {pid, down[1], up[0]};
}

// One step and its answer, waited for ten seconds at most: 'k', 'f', or 0
// when the child did not answer.
char stepped_do(const stepped_writer& w, char step)
{
    if (w.pid < 0 || write(w.to, &step, 1) != 1) return 0;
    struct pollfd p = {w.from, POLLIN, 0};
    char answer = 0;
    if (poll(&p, 1, 10000) != 1 || read(w.from, &answer, 1) != 1) return 0;
    return answer;
}

void stepped_kill(stepped_writer& w)
{
    if (w.pid > 0) {
        kill(w.pid, SIGKILL);
        waitpid(w.pid, nullptr, 0);
    }
    close(w.to);
    close(w.from);
    w = {};
}

bool make_socket(const std::string& path)
{
    int s = socket(AF_UNIX, SOCK_STREAM, 0);
    struct sockaddr_un a = {};
    a.sun_family = AF_UNIX;
    if (s < 0 || path.size() >= sizeof a.sun_path) return false;
    memcpy(a.sun_path, path.c_str(), path.size() + 1);
    bool made = bind(s, (struct sockaddr*)&a, sizeof a) == 0;
    close(s);
    return made;
}

}  // namespace

TEST(FileWriteAtomic, ReplacesTheFileAndLeavesNoTemporary)
{
    std::string dir = fresh_dir("replace");
    std::string path = dir + "/a.ini";
    ASSERT_EQ(host_write_file_atomic(path.c_str(), "old", 3), 0);
    ASSERT_EQ(host_write_file_atomic(path.c_str(), "new text", 8), 0);
    EXPECT_EQ(read_file(path), "new text");
    EXPECT_TRUE(temporaries_beside(path).empty());
    ASSERT_EQ(host_write_file_atomic(path.c_str(), "", 0), 0);
    EXPECT_TRUE(file_exists(path));
    EXPECT_EQ(read_file(path), "");
    remove(path.c_str());
    rmdir(dir.c_str());
}

TEST(FileWriteAtomic, AFailedWriteKeepsTheOldFile)
{
    std::string dir = fresh_dir("keep");
    std::string path = dir + "/keep.ini";
    ASSERT_EQ(host_write_file_atomic(path.c_str(), "precious", 8), 0);
    // No file can be opened at all: the temporary file is never made.
    EXPECT_EQ(in_child([&] {
                  struct rlimit none = {0, 0};
                  setrlimit(RLIMIT_NOFILE, &none);
                  return host_write_file_atomic(path.c_str(), "lost?", 5) == -1 ? 0 : 1;
              }, 10),
              0);
    EXPECT_EQ(read_file(path), "precious");
    EXPECT_TRUE(temporaries_beside(path).empty());
    std::filesystem::remove_all(dir);
}

// A write past a file-size limit fails (the signal ignored, as the
// programs do) and the earlier file stays; run in a child, which alone has
// the limit.
TEST(FileWriteAtomic, AWriteThatRunsOutOfSpaceFailsAndKeepsTheOldFile)
{
    std::string dir = fresh_dir("full");
    std::string path = dir + "/full.ini";
    ASSERT_EQ(host_write_file_atomic(path.c_str(), "before", 6), 0);
    pid_t pid = fork();
    if (pid == 0) {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit r = {4096, 4096};
        setrlimit(RLIMIT_FSIZE, &r);
        std::string big(8192, 'x');
        _exit(host_write_file_atomic(path.c_str(), big.data(), big.size()) == -1 ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(read_file(path), "before");
    EXPECT_TRUE(temporaries_beside(path).empty());
    remove(path.c_str());
    rmdir(dir.c_str());
}

// The temporary name is always a new file of the writer's own: what stands
// at the name earlier writers used (a link to a file outside, a dangling
// link, a FIFO that would block an open, a stale file) is neither opened nor
// followed nor removed, and each write runs with a time limit.
TEST(FileWriteAtomic, TheTemporaryNameIsAlwaysANewFile)
{
    std::string dir = fresh_dir("planted");
    std::string outside = fresh_dir("planted_outside");
    std::string path = dir + "/korvan4.ini", tmp = path + ".tmp";
    struct planted {
        const char* what;
        std::function<void()> plant;
    };
    const planted cases[] = {
        {"a link to a file outside", [&] { write_file(outside + "/victim", "keep me");
                                           symlink((outside + "/victim").c_str(), tmp.c_str()); }},
        {"a dangling link", [&] { symlink((outside + "/created").c_str(), tmp.c_str()); }},
        {"a FIFO", [&] { mkfifo(tmp.c_str(), 0600); }},
        {"a stale file", [&] { write_file(tmp, "stale data, longer than the new"); }},
    };
    for (const planted& c : cases) {
        c.plant();
        auto kind = std::filesystem::symlink_status(tmp).type();
        ASSERT_TRUE(kind != std::filesystem::file_type::not_found) << c.what;
        ASSERT_EQ(in_child([&] { return host_write_file_atomic(path.c_str(), "new", 3) == 0 ? 0 : 1; }, 10), 0)
            << c.what;
        EXPECT_EQ(read_file(path), "new") << c.what;
        EXPECT_FALSE(std::filesystem::is_symlink(path)) << c.what;
        EXPECT_EQ(std::filesystem::symlink_status(tmp).type(), kind) << c.what;
        EXPECT_TRUE(temporaries_beside(path).empty()) << c.what;
        EXPECT_EQ(read_file(outside + "/victim"), file_exists(outside + "/victim") ? "keep me" : "") << c.what;
        EXPECT_FALSE(file_exists(outside + "/created")) << c.what;
        remove(tmp.c_str());
    }
    // The stream form the same way.
    symlink((outside + "/victim").c_str(), tmp.c_str());
    EXPECT_EQ(in_child([&] {
                  host_atomic_file a;
                  if (host_atomic_open(&a, path.c_str(), "w") != 0) return 1;
                  fputs("streamed", a.f);
                  return host_atomic_commit(&a, 0) == 0 ? 0 : 2;
              }, 10),
              0);
    EXPECT_EQ(read_file(path), "streamed");
    EXPECT_EQ(read_file(outside + "/victim"), "keep me");
    std::filesystem::remove_all(dir);
    std::filesystem::remove_all(outside);
}

// A racing process puts a link to a file outside in place of each new
// temporary file as soon as it appears: no write goes through it, the
// final name never becomes the link, and each write either puts its data
// in place or fails leaving the earlier file.
TEST(FileWriteAtomic, ALinkRacingInAtTheTemporaryNameIsNeverFollowedNorPublished)
{
    std::string dir = fresh_dir("racing");
    std::string outside = fresh_dir("racing_outside");
    std::string path = dir + "/sram.bin", victim = outside + "/victim";
    write_file(victim, "keep me");
    ASSERT_EQ(host_write_file_atomic(path.c_str(), "0", 1), 0);
    std::string last = "0";
    int failed = 0, swaps = 0;
    {
        link_racer racer(dir, "sram.bin.", victim);
        // On a busy machine the racer may need more tries to get in.
        for (int i = 1; (i <= 40 || racer.swaps == 0) && i <= 2000; i++) {
            std::string data(4096 + i, (char)('a' + i % 26));
            if (host_write_file_atomic(path.c_str(), data.data(), data.size()) == 0) last = data;
            else failed++;
            ASSERT_FALSE(std::filesystem::is_symlink(path)) << i;
            ASSERT_EQ(read_file(path), last) << i;
        }
        swaps = racer.stop();
    }
    EXPECT_GT(swaps, 0) << "the racer never got in";
    // A swap late enough to meet the earlier file at the temporary name,
    // once the new one is in place, costs no write.
    EXPECT_LE(failed, swaps) << "a write failed that the racer never got into";
    EXPECT_EQ(read_file(victim), "keep me");
    std::filesystem::remove_all(dir);
    std::filesystem::remove_all(outside);
}

// The racer's worst moment, made to order: the linker hands this binary's
// renames to these, which put a link at the name being renamed once armed.
static std::string link_before_rename;
extern "C" int __real_rename(const char* from, const char* to);
extern "C" int __real_renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned flags);
static void swap_in_link(const char* from)
{
    if (link_before_rename.empty()) return;
    unlink(from);
    if (symlink(link_before_rename.c_str(), from) != 0) ADD_FAILURE() << "no link at " << from;
    link_before_rename.clear();
}
// A file system that cannot exchange names (NFS, CIFS, exFAT, most FUSE
// ones), when set: renameat2 answers EINVAL, as theirs does.
static bool no_exchange;
// Run once each, when set, right before and right after the next rename
// (its from and to names).
static std::function<void(const char*, const char*)> at_rename, after_rename;
static void run_once(std::function<void(const char*, const char*)>& f, const char* from, const char* to)
{
    if (!f) return;
    auto g = std::move(f);
    f = nullptr;
    int e = errno;
    g(from, to);
    errno = e;
}
extern "C" int __wrap_rename(const char* from, const char* to)
{
    swap_in_link(from);
    run_once(at_rename, from, to);
    int r = __real_rename(from, to);
    run_once(after_rename, from, to);
    return r;
}
extern "C" int __wrap_renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned flags)
{
    if (no_exchange) {
        errno = EINVAL;
        return -1;
    }
    swap_in_link(from);
    run_once(at_rename, from, to);
    int r = __real_renameat2(from_dir, from, to_dir, to, flags);
    run_once(after_rename, from, to);
    return r;
}

// A link put at the temporary name after its last check, right before the
// rename: it is never published, and the earlier file (or nothing) stays.
TEST(FileWriteAtomic, ALinkSwappedInRightBeforeTheRenameIsNeverPublished)
{
    for (bool earlier : {true, false}) {
        SCOPED_TRACE(earlier ? "over an earlier file" : "where nothing stood");
        std::string dir = fresh_dir("swapped"), outside = fresh_dir("swapped_outside");
        std::string path = dir + "/sram.bin", victim = outside + "/victim";
        write_file(victim, "keep me");
        if (earlier) {
            ASSERT_EQ(host_write_file_atomic(path.c_str(), "0", 1), 0);
        }
        link_before_rename = victim;
        EXPECT_EQ(host_write_file_atomic(path.c_str(), "new", 3), -1);
        EXPECT_TRUE(link_before_rename.empty()) << "nothing was renamed";
        link_before_rename.clear();
        EXPECT_FALSE(std::filesystem::is_symlink(path));
        if (earlier) {
            EXPECT_EQ(read_file(path), "0");
        } else {
            EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(path)));
        }
        EXPECT_EQ(read_file(victim), "keep me");
        // The next write is the player's file again.
        EXPECT_EQ(host_write_file_atomic(path.c_str(), "next", 4), 0);
        EXPECT_EQ(read_file(path), "next");
        std::filesystem::remove_all(dir);
        std::filesystem::remove_all(outside);
    }
}

// A racer puts a stranger in place of the writer's file at each step: at
// the temporary name after the open, after the writing, right before the
// rename, and at the final name right after it; with names exchanged and
// where they cannot be. Every such write fails; no stranger is left at the
// player's name, nothing outside is touched, and nothing of ours is left
// behind. With exchange the earlier file stays; without, a stranger that the
// rename put over it costs it (nothing can put it back there).
TEST(FileWriteAtomic, AStrangerSwappedInAtAnyStepIsNeverPublished)
{
    std::string outside = fresh_dir("stranger_outside");
    std::string victim = outside + "/victim", created = outside + "/created";
    write_file(victim, "keep me");
    bool nodes = true;
    struct stranger {
        const char* what;
        std::function<bool(const std::string&)> make;   // at a name nothing stands at
    };
    const stranger strangers[] = {
        {"a link to a file outside", [&](const std::string& n) { return symlink(victim.c_str(), n.c_str()) == 0; }},
        {"a dangling link", [&](const std::string& n) { return symlink(created.c_str(), n.c_str()) == 0; }},
        {"a hard link to a file outside", [&](const std::string& n) { return link(victim.c_str(), n.c_str()) == 0; }},
        {"a FIFO", [](const std::string& n) { return mkfifo(n.c_str(), 0600) == 0; }},
        {"a folder", [](const std::string& n) { return mkdir(n.c_str(), 0700) == 0; }},
        {"a device", [&](const std::string& n) {
             nodes = nodes && mknod(n.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
             return nodes ? true : symlink("/dev/null", n.c_str()) == 0;
         }},
    };
    enum step { AFTER_OPEN, AFTER_WRITING, BEFORE_RENAME, AFTER_RENAME };
    const char* const STEP_NAMES[] = {"after the open", "after the writing", "right before the rename",
                                      "right after the rename"};
    const std::string ours = "our new data", earlier = "earlier";
    for (bool exchange : {true, false}) {
        no_exchange = !exchange;
        for (step st : {AFTER_OPEN, AFTER_WRITING, BEFORE_RENAME, AFTER_RENAME}) {
            for (const stranger& x : strangers) {
                SCOPED_TRACE(std::string(exchange ? "exchange, " : "no exchange, ") + STEP_NAMES[st] + ", " + x.what);
                std::string dir = fresh_dir("stranger"), path = dir + "/sram.bin";
                ASSERT_EQ(host_write_file_atomic(path.c_str(), earlier.data(), earlier.size()), 0);
                bool planted = false;
                auto plant = [&](const char* name) {
                    unlink(name);
                    planted = x.make(name);
                };
                if (st == BEFORE_RENAME) at_rename = [&](const char* from, const char*) { plant(from); };
                if (st == AFTER_RENAME) after_rename = [&](const char*, const char* to) { plant(to); };
                host_atomic_file f;
                ASSERT_EQ(host_atomic_open(&f, path.c_str(), "wb"), 0);
                if (st == AFTER_OPEN) plant(f.tmp);
                fwrite(ours.data(), 1, ours.size(), f.f);
                fflush(f.f);
                if (st == AFTER_WRITING) plant(f.tmp);
                EXPECT_EQ(host_atomic_commit(&f, 1), -1);
                at_rename = after_rename = nullptr;
                EXPECT_TRUE(planted);
                auto kind = std::filesystem::symlink_status(path).type();
                EXPECT_TRUE(kind == std::filesystem::file_type::not_found ||
                            kind == std::filesystem::file_type::regular)
                    << (int)kind;
                if (kind == std::filesystem::file_type::regular) {
                    EXPECT_EQ(read_file(path), earlier);
                    EXPECT_EQ(std::filesystem::hard_link_count(path), 1u);
                }
                if (exchange) {
                    EXPECT_EQ(kind, std::filesystem::file_type::regular);
                }
                EXPECT_EQ(read_file(victim), "keep me");
                EXPECT_FALSE(file_exists(created));
                for (const std::string& n : names_in(dir)) {
                    std::string e = dir + "/" + n;
                    if (std::filesystem::is_regular_file(std::filesystem::symlink_status(e))) {
                        EXPECT_NE(read_file(e), ours) << n << ": ours, left behind";
                    }
                }
                // And the next write, with nobody racing, is the player's file.
                if (kind == std::filesystem::file_type::regular || kind == std::filesystem::file_type::not_found) {
                    EXPECT_EQ(host_write_file_atomic(path.c_str(), "next", 4), 0);
                    EXPECT_EQ(read_file(path), "next");
                }
                std::filesystem::remove_all(dir);
            }
        }
    }
    no_exchange = false;
    EXPECT_EQ(read_file(victim), "keep me");
    std::filesystem::remove_all(outside);
    if (!nodes) GTEST_SKIP() << "device nodes cannot be made here (mknod needs root): a link to one stood in";
}

// Another writer commits in the moment after this writer's rename: its
// reported success stands, and this write fails, with names exchanged and
// where they cannot be.
TEST(FileWriteAtomic, AnotherWritersCommitMeanwhileIsNeverUndone)
{
    for (bool exchange : {true, false}) {
        SCOPED_TRACE(exchange ? "exchange" : "no exchange");
        no_exchange = !exchange;
        std::string dir = fresh_dir("commit_meanwhile"), path = dir + "/state_1.bin";
        ASSERT_EQ(host_write_file_atomic(path.c_str(), "earlier", 7), 0);
        int theirs = 1;
        after_rename = [&](const char*, const char*) { theirs = host_write_file_atomic(path.c_str(), "theirs", 6); };
        int mine = host_write_file_atomic(path.c_str(), "mine", 4);
        after_rename = nullptr;
        EXPECT_EQ(theirs, 0);
        EXPECT_EQ(mine, -1);
        EXPECT_EQ(read_file(path), "theirs");
        EXPECT_TRUE(temporaries_beside(path).empty());
        std::filesystem::remove_all(dir);
    }
    no_exchange = false;
}

// Device nodes made in a scratch folder (never the system's own), FIFOs and
// links at an output's name. Check data is written into a character device
// or a FIFO in place (a FIFO nobody reads fails at once); a player's file
// is never written there; the entry is left as it was in every case.
TEST(FileWriteAtomic, DevicesAndFifosAtTheFinalName)
{
    std::string dir = fresh_dir("devices");
    bool nodes = mknod((dir + "/null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0 &&
                 mknod((dir + "/full").c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0;
    if (nodes) {
        int fd = open((dir + "/null").c_str(), O_WRONLY);   // a folder mounted without devices
        nodes = fd >= 0;
        if (fd >= 0) close(fd);
    }
    ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((dir + "/unread").c_str(), 0600), 0);
    symlink((dir + "/fifo").c_str(), (dir + "/to_fifo").c_str());
    if (nodes) symlink((dir + "/null").c_str(), (dir + "/to_null").c_str());
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    std::string fd_path = "/proc/self/fd/" + std::to_string(pipe_fds[1]);   // as the shell's >(cat) gives
    struct entry {
        std::string name;
        bool node;                 // needs mknod
        int output_result;         // host_write_file_replace's
        const char* read_from;     // where the data goes: a FIFO read meanwhile, or the pipe
    };
    const entry entries[] = {
        {"null", true, 0, nullptr},    {"full", true, -1, nullptr},   {"to_null", true, 0, nullptr},
        {"fifo", false, 0, "fifo"},   {"to_fifo", false, 0, "fifo"}, {"unread", false, -1, nullptr},
        {fd_path, false, 0, "pipe"},
    };
    const std::string data(100000, 'd');   // more than a pipe holds
    for (const entry& e : entries) {
        SCOPED_TRACE(e.name);
        if (e.node && !nodes) continue;
        std::string p = e.name[0] == '/' ? e.name : dir + "/" + e.name;
        auto kind = std::filesystem::symlink_status(p).type();
        std::string got;
        std::thread reader;
        if (e.read_from) {
            // Open before the writer comes (O_RDWR never waits); read for at
            // most ten seconds.
            int fd = strcmp(e.read_from, "pipe") == 0 ? pipe_fds[0] : open((dir + "/" + e.read_from).c_str(), O_RDWR);
            ASSERT_GE(fd, 0);
            reader = std::thread([&got, fd, own = fd != pipe_fds[0], want = data.size()] {
                char buf[65536];
                for (int waited = 0; got.size() < want && waited < 10000;) {
                    struct pollfd p = {fd, POLLIN, 0};
                    if (poll(&p, 1, 100) <= 0) {
                        waited += 100;
                        continue;
                    }
                    ssize_t n = read(fd, buf, sizeof buf);
                    if (n <= 0) break;
                    got.append(buf, (size_t)n);
                }
                if (own) close(fd);
            });
        }
        int r = in_child([&] { return host_write_file_replace(p.c_str(), data.data(), data.size()) == 0 ? 0 : 1; }, 10);
        if (reader.joinable()) reader.join();
        EXPECT_EQ(r, e.output_result == 0 ? 0 : 1) << "(-1: it hung)";
        if (e.read_from) {
            EXPECT_EQ(got.size(), data.size());
        }
        if (e.name[0] != '/') {
            EXPECT_EQ(std::filesystem::symlink_status(p).type(), kind);
            EXPECT_TRUE(temporaries_beside(p).empty());
        }
        // A player's file in such a place is refused at once and said once.
        testing::internal::CaptureStderr();
        int player = in_child([&] {
            int a = host_write_file_atomic(p.c_str(), "x", 1), b = host_write_file_atomic(p.c_str(), "x", 1);
            return a == -1 && b == -1 ? 0 : 1;
        }, 10);
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(player, 0);
        size_t at = said.find(p + " is not a regular file");
        EXPECT_NE(at, std::string::npos) << said;
        EXPECT_EQ(said.find(p + " is not a regular file", at + 1), std::string::npos) << "said once";
        if (e.name[0] != '/') {
            EXPECT_EQ(std::filesystem::symlink_status(p).type(), kind);
        }
    }
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    // Nothing else is written in place: a folder or a dangling link is no output.
    std::filesystem::create_directory(dir + "/folder");
    symlink((dir + "/nowhere").c_str(), (dir + "/dangling").c_str());
    EXPECT_EQ(host_write_file_replace((dir + "/folder").c_str(), "x", 1), -1);
    EXPECT_EQ(host_write_file_replace((dir + "/dangling").c_str(), "x", 1), -1);
    EXPECT_FALSE(file_exists(dir + "/nowhere"));
    std::filesystem::remove_all(dir);
    if (!nodes) GTEST_SKIP() << "device nodes cannot be made here (mknod needs root); the FIFO cases ran";
}

// Two writers of one file, killed together at any moment: the file is
// always the earlier one or one writer's whole data, never cut. First the
// moments that break writers sharing one temporary file, step by step: A
// commits while B, who opened after A, has written a piece, or B has a
// piece when A opens; B writes on after A's commit and is killed. Then the
// two are killed at random moments.
TEST(FileWriteAtomic, TwoWritersKilledTogetherLeaveTheFileWhole)
{
    std::string dir = fresh_dir("two_writers");
    std::string path = dir + "/state_1.bin";
    const std::string first(300000, '0');
    const std::string a(200000, 'a'), b(250000, 'b');
    struct interleaving {
        const char* what;
        const char* steps;   // pairs: the writer (A or B) and its step
    };
    const interleaving orders[] = {
        {"B opens after A wrote all, A commits", "AoAwBoBpAcBp"},
        {"A opens after B wrote a piece, A commits", "BoBpAoAwAcBp"},
    };
    sighandler_t was = signal(SIGPIPE, SIG_IGN);   // a child that ended answers nothing
    for (const interleaving& o : orders) {
        SCOPED_TRACE(o.what);
        ASSERT_EQ(host_write_file_atomic(path.c_str(), first.data(), first.size()), 0);
        stepped_writer w[2] = {stepped_start(path, a), stepped_start(path, b)};
        for (const char* s = o.steps; s[0] && s[1]; s += 2) {
            // A commit may fail; every step answers in time.
            char answer = stepped_do(w[s[0] - 'A'], s[1]);
            EXPECT_NE(answer, 0) << s[0] << "'s step " << s[1] << " had no answer in time";
            if (s[1] != 'c') {
                EXPECT_EQ(answer, 'k') << s[0] << "'s step " << s[1];
            }
        }
        stepped_kill(w[1]);
        stepped_kill(w[0]);
        std::string now = read_file(path);
        EXPECT_TRUE(now == first || now == a) << now.size() << " bytes, " << std::count(now.begin(), now.end(), 'b')
                                              << " of them B's";
    }
    signal(SIGPIPE, was);
    ASSERT_EQ(host_write_file_atomic(path.c_str(), first.data(), first.size()), 0);
    for (int round = 0; round < 30; round++) {
        pid_t writers[2];
        for (int w = 0; w < 2; w++) {
            writers[w] = fork();
            if (writers[w] == 0) {
                // In pieces, as a stream is written: each write lasts a while.
                const std::string& mine = w ? b : a;
                for (;;) {
                    host_atomic_file f;
                    if (host_atomic_open(&f, path.c_str(), "wb") != 0) continue;
                    for (size_t at = 0; at < mine.size(); at += 1000) {
                        fwrite(mine.data() + at, 1, std::min<size_t>(1000, mine.size() - at), f.f);
                        fflush(f.f);
                    }
                    host_atomic_commit(&f, 1);
                }
            }
        }
        usleep(3000 + 1000 * (round % 20));
        for (pid_t p : writers) kill(p, SIGKILL);
        for (pid_t p : writers) waitpid(p, nullptr, 0);
        std::string now = read_file(path);
        ASSERT_TRUE(now == first || now == a || now == b) << "round " << round << ": " << now.size() << " bytes";
    }
    // Two writers let go at once, to the end: whenever one reports success,
    // the file holds what a writer that reported success wrote, never the
    // earlier file or a failed writer's; with names exchanged and without.
    for (bool exchange : {true, false}) {
        no_exchange = !exchange;
        std::string held = read_file(path);
        for (int round = 0; round < 300; round++) {
            std::string data[2] = {"a" + std::to_string(round), "b" + std::to_string(round)};
            int go[2];
            ASSERT_EQ(pipe(go), 0);
            pid_t writers[2];
            for (int w = 0; w < 2; w++) {
                writers[w] = fork();
                if (writers[w] == 0) {
                    char c;
                    close(go[1]);
                    if (read(go[0], &c, 1) < 0) _exit(2);   // the end of the pipe lets go
                    _exit(host_write_file_atomic(path.c_str(), data[w].data(), data[w].size()) == 0 ? 0 : 1);
                }
            }
            close(go[0]);
            close(go[1]);   // both let go at once
            bool ok[2];
            for (int w = 0; w < 2; w++) {
                int status = 0;
                ok[w] = waitpid(writers[w], &status, 0) == writers[w] && WIFEXITED(status) && WEXITSTATUS(status) == 0;
            }
            std::string now = read_file(path);
            if (ok[0] || ok[1]) {
                ASSERT_TRUE((ok[0] && now == data[0]) || (ok[1] && now == data[1]))
                    << (exchange ? "exchange" : "no exchange") << ", round " << round << ": " << ok[0] << ok[1]
                    << " reported, the file holds " << now.substr(0, 20);
            } else {
                ASSERT_EQ(now, held) << round;
            }
            held = now;
        }
    }
    no_exchange = false;
    std::filesystem::remove_all(dir);
}

// Temporaries left by writers that were killed are removed by the first
// write into their folder; a young one, one a live writer holds, a link of
// the same pattern and a file of another name are left alone.
TEST(FileWriteAtomic, StaleTemporariesAreCleanedAndLiveOnesKept)
{
    std::string dir = fresh_dir("stale");
    std::string stale = dir + "/sram.bin.kp123-0badf00d.tmp", young = dir + "/sram.bin.kp124-00000001.tmp",
                held = dir + "/korvan4.ini.kp125-00000002.tmp", link = dir + "/state_1.bin.kp126-00000003.tmp",
                other = dir + "/notes.tmp";
    for (const std::string& f : {stale, young, held, other}) write_file(f, "x");
    symlink(stale.c_str(), link.c_str());
    struct timeval old[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
    for (const std::string& f : {stale, held, other}) utimes(f.c_str(), old);
    lutimes(link.c_str(), old);
    // A live writer of another process holds its file locked.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t holder = fork();
    if (holder == 0) {
        int fd = open(held.c_str(), O_RDONLY);
        flock(fd, LOCK_EX);
        if (write(ready[1], "r", 1) != 1) _exit(1);
        pause();
        _exit(0);
    }
    close(ready[1]);   // a holder that fails ends the read
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    EXPECT_EQ(in_child([&] { return host_write_file_atomic((dir + "/progress.ini").c_str(), "p", 1) == 0 ? 0 : 1; }, 10),
              0);
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    EXPECT_FALSE(file_exists(stale));
    for (const std::string& f : {young, held, other}) EXPECT_TRUE(file_exists(f)) << f;
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(read_file(dir + "/progress.ini"), "p");
    std::filesystem::remove_all(dir);
}

// A folder that another copy of the program holds: the lock says so, and
// nothing under a folder protected for that reason is written.
TEST(FileWriteAtomic, AFolderInUseIsNeverWritten)
{
    std::string dir = fresh_dir("in_use");
    std::string lock = dir + "/korvan4.lock";
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t first = fork();
    if (first == 0) {
        if (host_folder_lock(lock.c_str(), (dir + "/").c_str()) != HOST_LOCK_HELD || write(ready[1], "r", 1) != 1)
            _exit(1);
        pause();
        _exit(0);
    }
    close(ready[1]);   // a first copy that fails ends the read
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    EXPECT_EQ(in_child([&] {
                  if (host_folder_lock(lock.c_str(), (dir + "/").c_str()) != HOST_LOCK_BUSY) return 1;
                  bool refused = host_write_file_atomic((dir + "/sram.bin").c_str(), "x", 1) == -1 &&
                                 host_write_file_replace((dir + "/shots/a.bmp").c_str(), "x", 1) == -1 &&
                                 host_write_refused((dir + "/korvan4.ini").c_str()) &&
                                 !host_write_refused((dir + "x/other").c_str());
                  return refused ? 0 : 2;
              }, 10),
              0);
    EXPECT_FALSE(file_exists(dir + "/sram.bin"));
    kill(first, SIGKILL);
    waitpid(first, nullptr, 0);
    // A lock whose holder has ended is free again.
    EXPECT_EQ(in_child([&] { return host_folder_lock(lock.c_str(), (dir + "/").c_str()) == HOST_LOCK_HELD ? 0 : 1; }, 10),
              0);
    std::filesystem::remove_all(dir);
}

// Every name the folder allows is written, by each way of writing: the
// temporary's own name is cut short where the whole would not fit, at a
// character boundary, and still reads as this program's temporary, so that
// one a killed writer left is cleaned as any other. A name longer than the
// folder allows fails cleanly, leaving nothing and saying nothing.
TEST(FileWriteAtomic, EveryNameTheFolderAllowsIsWritten)
{
    std::string dir = fresh_dir("long_names");
    const size_t limit = (size_t)pathconf(dir.c_str(), _PC_NAME_MAX);
    ASSERT_GT(limit, 100u);
    auto ascii = [](size_t n) { return std::string(n - 4, 'n') + ".bin"; };
    std::string two, two_odd = "a", three;   // letters of two bytes, from an even and an odd byte; of three
    while (two.size() + 2 + 5 <= limit) two += "\xC3\xBC";
    two += std::string(limit - two.size() - 4, 'x') + ".bin";
    while (two_odd.size() + 2 + 4 <= limit) two_odd += "\xC3\xBC";
    two_odd += std::string(limit - two_odd.size() - 4, 'x') + ".bin";
    while (three.size() + 3 <= limit) three += "\xE2\x82\xAC";
    const std::string names[] = {ascii(200), ascii(236), ascii(240), ascii(limit), two, two_odd, three};
    enum way { ATOMIC, REPLACE, STREAM };
    const char* const WAY[] = {"host_write_file_atomic", "host_write_file_replace", "host_atomic_open"};
    for (const std::string& name : names) {
        for (way w : {ATOMIC, REPLACE, STREAM}) {
            SCOPED_TRACE(std::to_string(name.size()) + " bytes, " + WAY[w]);
            std::string path = dir + "/" + name, data = "written " + std::to_string(w);
            int r = -1;
            if (w == ATOMIC) r = host_write_file_atomic(path.c_str(), data.data(), data.size());
            if (w == REPLACE) r = host_write_file_replace(path.c_str(), data.data(), data.size());
            if (w == STREAM) {
                host_atomic_file a;
                ASSERT_EQ(host_atomic_open(&a, path.c_str(), "wb"), 0);
                std::string tmp = a.tmp ? std::filesystem::path(a.tmp).filename().string() : "";
                EXPECT_LE(tmp.size(), limit);
                EXPECT_TRUE(utf8(tmp)) << "cut inside a letter";
                size_t kp = tmp.rfind(".kp");
                ASSERT_NE(kp, std::string::npos) << tmp;
                EXPECT_GT(kp, 0u);
                EXPECT_EQ(name.compare(0, kp, tmp, 0, kp), 0) << "the temporary begins with the name";
                std::string tail = tmp.substr(kp);   // .kpPID-XXXXXXXX.tmp
                EXPECT_EQ(tail, ".kp" + std::to_string(getpid()) + tail.substr(tail.size() - 13)) << tail;
                EXPECT_EQ(tail.substr(tail.size() - 4), ".tmp");
                EXPECT_EQ(tail.find_first_not_of("0123456789abcdef", tail.size() - 12), tail.size() - 4) << tail;
                fputs(data.c_str(), a.f);
                r = host_atomic_commit(&a, 1);
            }
            EXPECT_EQ(r, 0);
            EXPECT_EQ(read_file(path), data);
            EXPECT_EQ(names_in(dir), std::vector<std::string>{name}) << "a temporary left";
            remove(path.c_str());
        }
    }
    // A killed writer's temporary of the longest name is cleaned by a later
    // program's first write there, once it is old enough (in a folder this
    // process has not written, as the children then clean it).
    std::string stale = fresh_dir("long_names_stale");
    const std::string longest = stale + "/" + ascii(limit);
    ASSERT_EQ(in_child([&] {
                  host_atomic_file a;
                  return host_atomic_open(&a, longest.c_str(), "wb") == 0 ? 0 : 1;
              }, 10),
              0);
    std::vector<std::string> left = names_in(stale);
    ASSERT_EQ(left.size(), 1u);
    struct timeval old[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
    utimes((stale + "/" + left[0]).c_str(), old);
    EXPECT_EQ(in_child([&] { return host_write_file_atomic((stale + "/other").c_str(), "o", 1) == 0 ? 0 : 1; }, 10), 0);
    EXPECT_EQ(names_in(stale), std::vector<std::string>{"other"});
    std::filesystem::remove_all(stale);
    // One byte more than the folder allows.
    std::string too_long = dir + "/" + ascii(limit + 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(host_write_file_atomic(too_long.c_str(), "x", 1), -1);
    EXPECT_EQ(host_write_file_replace(too_long.c_str(), "x", 1), -1);
    host_atomic_file a;
    EXPECT_EQ(host_atomic_open(&a, too_long.c_str(), "wb"), -1);
    EXPECT_EQ(host_output_open(&a, too_long.c_str(), "wb"), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(names_in(dir).empty());
    std::filesystem::remove_all(dir);
}

// The folder lock against whatever stands at its name and whatever folder
// it is in: it is held, found held by another copy, or the answer says why
// no lock can be had (the caller then writes nothing there). A link is
// never followed, a FIFO or a device never opened, and every try has a
// time limit. A lock file only others may write still locks. Run as root,
// whom permissions do not stop, the rows about permissions lock as nobody
// on root's files in a folder all may write.
TEST(FolderLock, EveryNameLocksOrSaysWhyNot)
{
    const bool root = geteuid() == 0;
    chmod(scratch_root().c_str(), 0755);
    const std::string outside = fresh_dir("lock_outside");
    const std::string target = outside + "/target";
    write_file(target, "keep me");
    struct timeval old[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
    utimes(target.c_str(), old);
    using plant = std::function<bool(const std::string& dir, const std::string& lock)>;
    const plant nothing = [](const std::string&, const std::string&) { return true; };
    const plant others_write = [root](const std::string&, const std::string& lock) {
        write_file(lock, "");
        return chmod(lock.c_str(), root ? 0644 : 0444) == 0;
    };
    struct lock_case {
        const char* what;
        plant put;
        int want;
        bool held = false;     // another copy holds the lock first
        bool other = false;    // as root: the locker is another user
        const char* name = "korvan4.lock";
        bool no_locks = false; // flock fails as on a file system without locks
    };
    const lock_case cases[] = {
        {"nothing at the name", nothing, HOST_LOCK_HELD},
        {"a free lock file", [](auto&, auto& lock) { return !write_file(lock, "").empty(); }, HOST_LOCK_HELD},
        {"a lock file another copy holds", nothing, HOST_LOCK_BUSY, true},
        {"a lock file only others may write, held", others_write, HOST_LOCK_BUSY, true, true},
        {"a lock file only others may write, free", others_write, HOST_LOCK_HELD, false, true},
        {"a link to a file outside", [&](auto&, auto& lock) { return symlink(target.c_str(), lock.c_str()) == 0; },
         HOST_LOCK_LINK},
        {"a dangling link",
         [&](auto&, auto& lock) { return symlink((outside + "/created").c_str(), lock.c_str()) == 0; },
         HOST_LOCK_LINK},
        {"a FIFO", [](auto&, auto& lock) { return mkfifo(lock.c_str(), 0666) == 0; }, HOST_LOCK_PIPE},
        {"a folder", [](auto&, auto& lock) { return mkdir(lock.c_str(), 0777) == 0; }, HOST_LOCK_FOLDER},
        {"a device", [](auto&, auto& lock) { return mknod(lock.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; },
         HOST_LOCK_DEVICE},
        {"a socket", [](auto&, auto& lock) { return make_socket(lock); }, HOST_LOCK_SOCKET},
        {"a missing folder", nothing, HOST_LOCK_NO_ROOM, false, false, "missing/korvan4.lock"},
        {"a folder that takes no new file", [](auto& dir, auto&) { return chmod(dir.c_str(), 0555) == 0; },
         HOST_LOCK_NO_ROOM, false, true},
        {"a lock file nobody lets this user open",
         [root](auto&, auto& lock) { return !write_file(lock, "").empty() && chmod(lock.c_str(), root ? 0600 : 0) == 0; },
         HOST_LOCK_UNOPENED, false, true},
        {"a file system without locks", nothing, HOST_LOCK_UNSUPPORTED, false, false, "korvan4.lock", true},
    };
    std::vector<std::string> not_run;
    int row = 0;
    for (const lock_case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string dir = fresh_dir("lock_" + std::to_string(row++));
        chmod(dir.c_str(), 0777);
        std::string lock = dir + "/" + c.name;
        std::string folder = lock.substr(0, lock.rfind('/') + 1), sram = folder + "sram.bin";
        if (!c.put(dir, lock)) {
            not_run.push_back(c.what);
            chmod(dir.c_str(), 0755);
            continue;
        }
        pid_t holder = c.held ? lock_holder(lock) : 0;
        ASSERT_GE(holder, 0) << "the first copy could not take the lock";
        std::error_code ec;
        auto kind = std::filesystem::symlink_status(lock, ec).type();
        int got = in_child_as(
            [&] {
                if (c.no_locks && !without_locks()) return 98;
                int r = host_folder_lock(lock.c_str(), folder.c_str());
                // Only a copy that holds the folder writes there.
                bool wrote = host_write_file_atomic(sram.c_str(), "x", 1) == 0;
                if (r != HOST_LOCK_HELD) return wrote ? 97 : r;
                // Held indeed: another open of the file finds it locked.
                int fd = open(lock.c_str(), O_RDONLY | O_NOFOLLOW);
                bool taken = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
                return !taken ? 99 : wrote ? r : 96;
            },
            10, c.other && root);
        if (holder > 0) {
            kill(holder, SIGKILL);
            waitpid(holder, nullptr, 0);
        }
        chmod(dir.c_str(), 0755);
        if (got == 98) {
            not_run.push_back(c.what);
            continue;
        }
        EXPECT_EQ(got, c.want) << "(-1: it hung; 99: not held after all; 97: it wrote there; 96: it could not)";
        EXPECT_EQ(file_exists(sram), c.want == HOST_LOCK_HELD);
        if (c.want == HOST_LOCK_HELD) {
            EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(lock, ec)));
        } else {
            // Left as it was; a lock file made where none was stays.
            auto now = std::filesystem::symlink_status(lock, ec).type();
            EXPECT_TRUE(now == kind || (kind == std::filesystem::file_type::not_found &&
                                        now == std::filesystem::file_type::regular))
                << "left as it was";
        }
        EXPECT_EQ(read_file(target), "keep me");
        struct stat st;
        EXPECT_TRUE(stat(target.c_str(), &st) == 0 && st.st_mtime == old[1].tv_sec) << "the target was written";
        EXPECT_FALSE(file_exists(outside + "/created"));
    }
    // A lock whose holder has ended is free again, also to another user.
    std::string dir = fresh_dir("lock_free_again");
    chmod(dir.c_str(), 0777);
    pid_t holder = lock_holder(dir + "/korvan4.lock");
    ASSERT_GT(holder, 0);
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    EXPECT_EQ(in_child_as([&] { return host_folder_lock((dir + "/korvan4.lock").c_str(), (dir + "/").c_str()); }, 10, root),
              HOST_LOCK_HELD);
    std::filesystem::remove_all(outside);
    for (const std::string& w : not_run) printf("not run here: %s\n", w.c_str());
}

TEST(FileWriteAtomic, RefusesAMissingFolderOrPath)
{
    EXPECT_EQ(host_write_file_atomic("/nonexistent_dir_kp/x.ini", "x", 1), -1);
    EXPECT_EQ(host_write_file_atomic(nullptr, "x", 1), -1);
    EXPECT_EQ(host_write_file_atomic("", "x", 1), -1);
}
