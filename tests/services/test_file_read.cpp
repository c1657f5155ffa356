// The player's text files read whole within a bound, then by lines.
#include <gtest/gtest.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "services/file_read.h"
#include "services/file_write.h"
#include "tests/support/files.h"

namespace {

// Writes text to a scratch file, loads it whole and gathers what host_text_line hands out until it
// returns 0. The cap bytes include the terminator, so a cap of 8 lets through lines of at most 7
// characters.
std::vector<std::string> lines_of(const std::string& text, size_t cap)
{
    std::string path = write_file(scratch_path("lines.txt"), text);
    host_text t;
    EXPECT_EQ(host_text_read(&t, path.c_str()), HOST_READ_OK);
    std::vector<std::string> out;
    std::vector<char> buf(cap);
    while (host_text_line(&t, buf.data(), cap)) out.push_back(buf.data());
    host_text_free(&t);
    return out;
}

// In the row "its tail is no line" the eight bytes before a=6 fill the buffer. A reader that cut
// the line there would hand out a=6 as a setting of its own, though it belongs to a line starting
// with a semicolon.
TEST(FileRead, ALineLongerThanTheBufferIsSkippedWhole)
{
    using lines = std::vector<std::string>;
    struct row {
        const char* what;
        std::string text;
        lines expected;
    } rows[] = {
        {"plain", "a=1\nb=2\n", {"a=1", "b=2"}},
        {"no end at the end", "a=1\nb=2", {"a=1", "b=2"}},
        {"CRLF", "a=1\r\nb=2\r\n", {"a=1", "b=2"}},
        {"blank lines", "\n\na=1\n", {"", "", "a=1"}},
        {"as long as fits", std::string(7, 'x') + "\n", {"xxxxxxx"}},
        {"a CR does not count", std::string(7, 'x') + "\r\n", {"xxxxxxx"}},
        {"one over", std::string(8, 'x') + "\nb=2\n", {"b=2"}},
        {"its tail is no line", ";" + std::string(7, 'x') + "a=6\nb=2\n", {"b=2"}},
        {"long at the end", "b=2\n" + std::string(20, 'x'), {"b=2"}},
        {"empty", "", {}},
        {"a byte-order mark", "\xEF\xBB\xBF[game]\nb=2\n", {"[game]", "b=2"}},
        {"only the mark", "\xEF\xBB\xBF", {}},
        {"a mark further on is text", "a=1\n\xEF\xBB\xBF" "b=2\n", {"a=1", "\xEF\xBB\xBF" "b=2"}},
    };
    for (const row& r : rows) EXPECT_EQ(lines_of(r.text, 8), r.expected) << r.what;
}

// Runs body in a child with a time limit; its exit code, or -1 when it hung
// or died.
int in_child(int (*body)(const char*), const std::string& path, std::string* err)
{
    // The leading :: picks the shared helper, which the function of the same name in this
    // namespace would otherwise hide.
    int code = ::in_child([&] { return body(path.c_str()); }, 10, err);
    return code >= 0 && code < 128 ? code : -1;
}

// Returns 0 only if both reads are refused, the first leaves t empty and the path ends up
// protected. The second read also lets the caller check that the message is printed just once.
int read_twice(const char* path)
{
    host_text t;
    int r = host_text_read(&t, path);
    // Taken before the second read, which reuses t.
    bool empty = t.data == nullptr && t.size == 0;
    int again = host_text_read(&t, path);
    return r == HOST_READ_REFUSED && again == HOST_READ_REFUSED && empty && host_path_protected(path) ? 0 : 1;
}

// Sparse files: no disk is used, and a read to the end would take hours.
TEST(FileRead, ATextLongerThanTheBoundCannotBeRead)
{
    std::string path = scratch_path("long.ini");
    // One byte over the bound, then 2^40, whose low 32 bits are all zero: a size cut to 32 bits
    // would look like an empty file.
    for (uint64_t size : {(uint64_t)HOST_TEXT_MAX + 1, (uint64_t)1 << 40}) {
        SCOPED_TRACE(size);
        write_file(path, "a=1\n");
        ASSERT_TRUE(resize_file(path, size));
        std::string err;
        // The refusal is remembered per process, so it stays in the child and the same path can be
        // read here afterwards.
        EXPECT_EQ(in_child(read_twice, path, &err), 0);
        EXPECT_EQ(err, path + " cannot be read (longer than 1 MiB); it is left as it is and not written in this run\n");
    }
    // Exactly HOST_TEXT_MAX bytes are still accepted: the bound is inclusive.
    write_file(path, "a=1\n");
    ASSERT_TRUE(resize_file(path, HOST_TEXT_MAX));
    host_text t;
    EXPECT_EQ(host_text_read(&t, path.c_str()), HOST_READ_OK);
    EXPECT_EQ(t.size, (size_t)HOST_TEXT_MAX);
    char line[8];
    EXPECT_EQ(host_text_line(&t, line, sizeof line), 1);
    EXPECT_STREQ(line, "a=1");
    host_text_free(&t);
}

}  // namespace
