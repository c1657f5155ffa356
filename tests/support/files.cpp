/*
 * Makes scratch files, reads and writes them whole, and sets up outputs that are awkward to write
 * to. A test calls output_case_make, runs the writer on the path it gets, then asks
 * output_case_left what is wrong; an empty path means the case cannot be made here and there is
 * nothing to run. On POSIX, link_racer and no_new_files disturb writes for as long as they live,
 * the first from a thread of its own, the second through the limit on the whole process.
 */
#include "tests/support/files.h"

#include <stdio.h>
#include <stdlib.h>
#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

#include <filesystem>

namespace fs = std::filesystem;

std::string scratch_path(const std::string& name) { return scratch_root() + "/" + name; }

// A failure to remove is ignored, but one to create throws. Parents are made too, so the name may
// hold slashes.
std::string fresh_dir(const std::string& name)
{
    std::string d = scratch_path(name);
    std::error_code ec;
    fs::remove_all(d, ec);
    fs::create_directories(d);
    return d;
}

std::string read_file(const std::string& path)
{
    std::string s;
    FILE* f = open_file(path, "rb");
    if (!f) return s;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    fclose(f);
    return s;
}

std::string read_output(const std::string& path)
{
    std::string s = read_file(path);
#ifdef _WIN32
    std::string t;
    t.reserve(s.size());
    // Drops a CR only when an LF follows directly: "a\r\r\n" becomes "a\r\n", and a lone CR or one
    // at the very end stays.
    for (size_t i = 0; i < s.size(); i++)
        if (s[i] != '\r' || i + 1 >= s.size() || s[i + 1] != '\n') t += s[i];
    s.swap(t);
#endif
    return s;
}

std::vector<uint8_t> read_bytes(const std::string& path)
{
    std::string s = read_file(path);
    return std::vector<uint8_t>(s.begin(), s.end());
}

// When the file cannot be opened, *got keeps its old value, so look at the result first.
bool read_file_into(const std::string& path, uint8_t* dst, size_t max, size_t* got)
{
    FILE* f = open_file(path, "rb");
    if (!f) return false;
    *got = fread(dst, 1, max, f);
    fclose(f);
    return true;
}

std::string write_file(const std::string& path, const std::string& text)
{
    FILE* f = open_file(path, "wb");
    if (f) {
        fwrite(text.data(), 1, text.size(), f);
        fclose(f);
    }
    return path;
}

// dir/name, with one separator between them.
static std::string in_dir(const std::string& dir, const std::string& name)
{
    return !dir.empty() && dir.back() == '/' ? dir + name : dir + "/" + name;
}

#ifndef _WIN32

std::string failing_device(const std::string& dir)
{
    std::string node = in_dir(dir, "full");
    // Major 1, minor 7 is the number of /dev/full on Linux. Making a device node takes privilege,
    // so an ordinary user goes on to the check of /dev below.
    if (mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0) {
        // A folder mounted without devices makes the node but opens none.
        int fd = open(node.c_str(), O_WRONLY);
        if (fd >= 0) {
            // The node is handed out only after a real one-byte write to it has failed.
            bool fails = write(fd, "x", 1) < 0;
            close(fd);
            if (fails) return node;
        }
        unlink(node.c_str());
    }
    struct stat st;
    // Removing a name takes write access to its folder, so a process that may write in /dev gets
    // no path here: the program under test could replace the real device.
    if (access("/dev", W_OK) != 0 && stat("/dev/full", &st) == 0 && S_ISCHR(st.st_mode)) return "/dev/full";
    return "";
}
#endif

const output_case OUTPUT_CASES[4] = {OUT_FAILING_DEVICE, OUT_UNREAD_FIFO, OUT_DANGLING_LINK, OUT_PLAIN_FILE};

const char* output_case_name(output_case c)
{
    switch (c) {
    case OUT_FAILING_DEVICE: return "a device whose writes fail";
    case OUT_UNREAD_FIFO: return "a FIFO nobody reads";
    case OUT_DANGLING_LINK: return "a dangling link out of the folder";
    case OUT_PLAIN_FILE: return "a plain file";
    }
    return "?";
}

bool link_or_copy(const std::string& target, const std::string& link)
{
    if (make_link(target, link)) return true;
    std::error_code ec;
    fs::copy(target, link, fs::copy_options::recursive, ec);
    return !ec;
}

std::string output_case_make(output_case c, const std::string& dir, const std::string& name,
                             const std::string& outside)
{
    std::string path = in_dir(dir, name);
    switch (c) {
#ifndef _WIN32
    case OUT_FAILING_DEVICE: return failing_device(dir);
    case OUT_UNREAD_FIFO: return mkfifo(path.c_str(), 0600) == 0 ? path : "";
    // The link stores this text as it is, and a relative one would be looked up from the link's
    // own folder, so outside should be an absolute path.
    case OUT_DANGLING_LINK: return symlink(in_dir(outside, name).c_str(), path.c_str()) == 0 ? path : "";
#else
    case OUT_FAILING_DEVICE: return "";
    case OUT_UNREAD_FIFO: return "";
    case OUT_DANGLING_LINK: return make_link(in_dir(outside, name), path) ? path : "";
#endif
    case OUT_PLAIN_FILE: return write_file(path, "earlier");
    }
    return "";
}

std::string output_case_left(output_case c, const std::string& path, const std::string& outside,
                             const std::string& name)
{
    std::error_code ec;
    // Looks at the entry itself and not through it; followed, a dangling link would count as gone.
    fs::file_status st = fs::symlink_status(path, ec);
    if (ec || !fs::exists(st)) return path + " is gone";
    bool kept = c == OUT_FAILING_DEVICE  ? fs::is_character_file(st)
                : c == OUT_UNREAD_FIFO   ? fs::is_fifo(st)
                : c == OUT_DANGLING_LINK ? fs::is_symlink(st)
                                         : fs::is_regular_file(st);
    if (!kept) return path + " is no longer what was made there";
    if (c == OUT_DANGLING_LINK && fs::exists(fs::symlink_status(in_dir(outside, name), ec)))
        return "the link's target outside was created";
    // For the real /dev/full the folder is the system's, not the test's, so it is not searched.
    if (path.compare(0, 5, "/dev/") != 0 && !temporaries_beside(path).empty()) return "a temporary file is left";
    return "";
}

std::vector<std::string> temporaries_beside(const std::string& path)
{
    std::vector<std::string> v;
    size_t slash = path.find_last_of("/\\");
    // A file directly under the root keeps "/" as its folder. For "/tmp/o.png" the folder is
    // "/tmp" and the stem "o.png.kp".
    std::string folder = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
    std::string stem = (slash == std::string::npos ? path : path.substr(slash + 1)) + ".kp";
    std::vector<std::string> names;
    folder_names(folder, &names);
    // The length test asks for at least one character between stem and ending: "o.png.kp12-a.tmp"
    // counts, "o.png.kp.tmp" does not.
    for (const std::string& n : names)
        if (n.compare(0, stem.size(), stem) == 0 && n.size() > stem.size() + 4 && n.substr(n.size() - 4) == ".tmp")
            v.push_back(folder + "/" + n);
    return v;
}

bool folder_is_empty(const std::string& dir)
{
    std::vector<std::string> names;
    return folder_names(dir, &names) && names.empty();
}

#ifndef _WIN32
link_racer::link_racer(const std::string& folder, const std::string& prefix, const std::string& target)
    : folder_(folder), prefix_(prefix), target_(target)
{
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // The watch stands before the constructor returns, so a file made right afterwards is queued
    // even if the thread has not run yet. Without a descriptor the thread ends at once and swaps
    // stays 0.
    if (fd_ >= 0) inotify_add_watch(fd_, folder.c_str(), IN_CREATE);
    thread_ = std::thread([this] { run(); });
}

link_racer::~link_racer()
{
    // The thread must have ended before the descriptor it polls is closed.
    stop();
    if (fd_ >= 0) close(fd_);
}

int link_racer::stop()
{
    stop_ = true;
    // The joinable check lets a test call stop and the destructor call it again.
    if (thread_.joinable()) thread_.join();
    return swaps;
}

void link_racer::run()
{
    alignas(struct inotify_event) char buf[8192];
    while (!stop_ && fd_ >= 0) {
        struct pollfd p = {fd_, POLLIN, 0};
        // Waits at most 20 ms at a time, so that stop_ is seen even when no file is made.
        if (poll(&p, 1, 20) <= 0) continue;
        ssize_t n = read(fd_, buf, sizeof buf);
        for (ssize_t at = 0; at < n;) {
            const struct inotify_event* e = (const struct inotify_event*)(buf + at);
            // Events vary in length: each is the fixed part plus len bytes of name, padded with
            // zeros.
            at += (ssize_t)(sizeof *e + e->len);
            std::string name = e->len ? e->name : "";
            if (name.compare(0, prefix_.size(), prefix_) != 0 || name.size() < 4 ||
                name.substr(name.size() - 4) != ".tmp")
                continue;
            std::string path = folder_ + "/" + name;
            struct stat st;
            // Putting up the link raises a create event of its own; without this check the racer
            // would replace its own links over and over.
            if (lstat(path.c_str(), &st) != 0 || S_ISLNK(st.st_mode)) continue;   // gone, or our own link
            if (unlink(path.c_str()) == 0 && symlink(target_.c_str(), path.c_str()) == 0) swaps++;
        }
    }
}

no_new_files::no_new_files()
{
    struct rlimit r;
    getrlimit(RLIMIT_NOFILE, &r);
    cur_ = r.rlim_cur;
    // Only the soft limit drops. The hard one stays, which lets the destructor raise the soft
    // limit again without privilege.
    r.rlim_cur = 0;
    setrlimit(RLIMIT_NOFILE, &r);
}

no_new_files::~no_new_files()
{
    struct rlimit r;
    getrlimit(RLIMIT_NOFILE, &r);
    r.rlim_cur = (rlim_t)cur_;
    setrlimit(RLIMIT_NOFILE, &r);
}

#endif
