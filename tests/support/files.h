// Small file helpers of the tests: a scratch folder of the test program's
// own, and whole-file reads and writes.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// The test program's scratch folder, made under /tmp on first use and
// removed when the program ends; parallel test programs never share one.
const std::string& scratch_root(void);
// A path NAME inside the scratch folder (nothing is created).
std::string scratch_path(const std::string& name);
// An empty folder NAME inside the scratch folder, emptied if it was used.
std::string fresh_dir(const std::string& name);

bool file_exists(const std::string& path);
// The whole file; empty when it cannot be read.
std::string read_file(const std::string& path);
std::vector<uint8_t> read_bytes(const std::string& path);
// Up to max bytes into dst, their count in *got; false when it cannot be opened.
bool read_file_into(const std::string& path, uint8_t* dst, size_t max, size_t* got);
// Writes text as the whole file; returns the path.
std::string write_file(const std::string& path, const std::string& text);

// A character device whose writes fail, as /dev/full: a node made in dir
// where mknod is allowed, else /dev/full itself when this process cannot
// remove it; "" when neither (a test never risks a real device node).
std::string failing_device(const std::string& dir);

// What stands at an output's name in the tests of the outputs' rules.
enum output_case { OUT_FAILING_DEVICE, OUT_UNREAD_FIFO, OUT_DANGLING_LINK, OUT_PLAIN_FILE };
extern const output_case OUTPUT_CASES[4];
const char* output_case_name(output_case c);
// Puts the case at dir/name: a failing device (failing_device, whose own
// name it keeps), a FIFO, a link to outside/name (which does not exist), or
// a file holding "earlier". Its path; "" when it cannot be made here.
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

// f's result as the exit code of a child process, or -1 when it has not
// ended within the seconds (it is then killed): a call that blocks cannot
// hold the test.
int in_child(const std::function<int()>& f, double seconds);
