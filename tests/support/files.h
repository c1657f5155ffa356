// Small file helpers of the tests: a scratch folder of the test program's
// own, folders and links, whole-file reads and writes, and a call run in a
// child process with a time limit.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// The test program's scratch folder, made in the system's temporary folder
// (TMPDIR or /tmp; GetTempPathW's on Windows) on first use and removed when the
// program ends; parallel test programs never share one. Its path has "/"
// between names on every system.
const std::string& scratch_root(void);
// A path NAME inside the scratch folder (nothing is created).
std::string scratch_path(const std::string& name);
// An empty folder NAME inside the scratch folder, emptied if it was used.
std::string fresh_dir(const std::string& name);

// A new empty folder prefix + a unique tail in the system's temporary
// folder (mkdtemp's); "" when it cannot be made.
std::string temp_folder(const std::string& prefix);
// One folder (its parent must exist); false when it cannot be made or is there.
bool make_dir(const std::string& path);
// A second name for the file at from (a hard link); false when refused.
bool hard_link(const std::string& from, const std::string& to);
// A symbolic link at link to target, a folder's when target is a folder;
// false when refused (mingw-w64's std::filesystem makes none at all).
bool make_link(const std::string& target, const std::string& link);
// A link as make_link's, or where links are refused a copy (of the whole
// tree for a folder): what a test links only to read through.
bool link_or_copy(const std::string& target, const std::string& link);
// Paths as the program wrote them, with "/" for Windows' "\\" there, to
// compare with the paths a test made.
std::string forward_slashes(std::string path);

// fopen and stat of a path in UTF-8, whatever the system's code page.
FILE* open_file(const std::string& path, const char* mode);
bool file_exists(const std::string& path);
// The names in a folder, "." and ".." aside; false when it cannot be read.
// Unlike std::filesystem on mingw-w64, it also reads a folder whose path
// is longer than Windows' MAX_PATH.
bool folder_names(const std::string& dir, std::vector<std::string>* names);
bool folder_is_empty(const std::string& dir);
// The whole file; empty when it cannot be read.
std::string read_file(const std::string& path);
std::vector<uint8_t> read_bytes(const std::string& path);
// A program's standard stream caught in a file, as text: on Windows its C
// runtime wrote each "\n" as CR LF, which this reads as "\n" again.
std::string read_output(const std::string& path);
// Up to max bytes into dst, their count in *got; false when it cannot be opened.
bool read_file_into(const std::string& path, uint8_t* dst, size_t max, size_t* got);
// Writes text as the whole file; returns the path.
std::string write_file(const std::string& path, const std::string& text);
// Cuts or grows the file to size bytes; what it grows by is a hole that
// takes no disk (sparse). False when refused.
bool resize_file(const std::string& path, uint64_t size);

// Windows has no device nodes, FIFOs or inotify, and no limit on a
// process's open files: the helpers below within #ifndef _WIN32 are POSIX's.
#ifndef _WIN32
// A character device whose writes fail, as /dev/full: a node made in dir
// where mknod is allowed, else /dev/full itself when this process cannot
// remove it; "" when neither (a test never risks a real device node).
std::string failing_device(const std::string& dir);
#endif

// What stands at an output's name in the tests of the outputs' rules.
enum output_case { OUT_FAILING_DEVICE, OUT_UNREAD_FIFO, OUT_DANGLING_LINK, OUT_PLAIN_FILE };
extern const output_case OUTPUT_CASES[4];
const char* output_case_name(output_case c);
// Puts the case at dir/name: a failing device (failing_device, whose own
// name it keeps), a FIFO, a link to outside/name (which does not exist), or
// a file holding "earlier". Its path; "" when it cannot be made here (on
// Windows neither a device nor a FIFO).
std::string output_case_make(output_case c, const std::string& dir, const std::string& name,
                             const std::string& outside);
// After a run: what is wrong with the entry at path ("" when nothing): it is
// still what was made there, the link's target was not created, and no
// temporary file is left beside it.
std::string output_case_left(output_case c, const std::string& path, const std::string& outside,
                             const std::string& name);

// The temporary files the writers left beside path (its name, then
// ".kp<pid>-<tag>.tmp"): none once every write has ended.
std::vector<std::string> temporaries_beside(const std::string& path);

#ifndef _WIN32
// A racing process in a test: every file made in folder whose name starts
// with prefix and ends with ".tmp" is replaced at once by a link to target,
// until the racer is stopped or destroyed. swaps counts the links put in
// place.
class link_racer {
public:
    link_racer(const std::string& folder, const std::string& prefix, const std::string& target);
    ~link_racer();
    // Ends the racing and returns the swaps: a count read while it still
    // races may miss the swap that made the last write fail.
    int stop();
    std::atomic<int> swaps{0};

private:
    void run();
    std::string folder_, prefix_, target_;
    int fd_ = -1;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// While it lives, no file can be opened in this process (a write then fails
// before its temporary file is made): the files already open stay usable.
class no_new_files {
public:
    no_new_files();
    ~no_new_files();

private:
    unsigned long long cur_ = 0;
};

#endif

#ifdef _WIN32
// Windows has no limit on a file's size or on a process's open files: there
// a write is made to fail by the files at its names held open without
// sharing, which no program can replace (the writer's rename fails once its
// tries are over). Let go when it ends, or at let_go(); every path must be a
// file already.
class held_open {
public:
    explicit held_open(const std::vector<std::string>& paths);
    ~held_open();
    void let_go();

private:
    std::vector<void*> handles_;
};

// Windows has no FIFO at a name in a folder; its named pipes live at
// \\.\pipe\NAME alone. One of the test's own, for one program: a thread
// gives that program `text` to read and closes (PIPE_GIVES), or reads
// whatever the program writes until it closes (PIPE_TAKES); PIPE_SILENT is
// there to be read and never written. Nobody needs to come: the end lets
// the thread go.
enum pipe_role { PIPE_GIVES, PIPE_TAKES, PIPE_SILENT };
class named_pipe {
public:
    named_pipe(const std::string& name, pipe_role role, const std::string& text = "");
    ~named_pipe();
    const std::string& path() const { return path_; }
    // Waits for the program to be done with the pipe: what it wrote.
    std::string taken();

private:
    void* handle_ = nullptr;
    std::string path_, text_, got_;
    bool take_ = false, ended_ = false;
    void* thread_ = nullptr;
    static unsigned long __stdcall serve(void* self);
};
#endif

// The peak memory this process has used so far, in bytes: its resident
// set's (getrusage's; on Windows its working set's).
long long peak_memory(void);

// f's result as the exit code of a child process, or -1 when it has not
// ended within the seconds (it is then killed): a call that blocks cannot
// hold the test. A child ended by a signal gives 128 + the signal; on
// Windows one ended by an exception gives its code (above 255). *err, when
// given, gets what the child wrote on its standard error stream.
//
// Windows has no fork: there the child is this test program again, run on
// the current test alone. It repeats the test up to this call (the calls
// before it give the results they gave here, without running), runs f and
// ends with its result; so the test must do the same each time up to here.
// The seconds count from the call: the child's way there has a limit of
// its own (two minutes).
int in_child(const std::function<int()>& f, double seconds, std::string* err = nullptr);
