/*
 * Lends a test's text to code that reads a FILE*, and collects what such code writes to one. A
 * writer is open from construction; text() may be called repeatedly because it flushes first.
 * close() comes last, since it frees the buffer or removes the file, and the destructor calls it
 * if the stream is still open.
 */
#include "tests/support/streams.h"

#include <stdlib.h>

#include <filesystem>

#include "tests/support/files.h"

#ifndef _WIN32

FILE* text_reader(const std::string& text) { return fmemopen((void*)text.data(), text.size(), "r"); }

text_writer::text_writer() { f_ = open_memstream(&buf_, &len_); }

std::string text_writer::text()
{
    if (f_) fflush(f_);
    return std::string(buf_ ? buf_ : "", len_);
}

std::string text_writer::close()
{
    // fclose brings buf_ and len_ up to date, so the copy waits for it and precedes the free.
    if (f_) fclose(f_);
    f_ = nullptr;
    std::string s(buf_ ? buf_ : "", len_);
    free(buf_);
    buf_ = nullptr;
    len_ = 0;
    return s;
}

#else

static std::string stream_path(void)
{
    static int streams = 0;
    return scratch_path("stream_" + std::to_string(streams++));
}

FILE* text_reader(const std::string& text)
{
    std::string path = write_file(stream_path(), text);
    return open_file(path, "rb");
}

text_writer::text_writer() : path_(stream_path()) { f_ = open_file(path_, "wb"); }

std::string text_writer::text()
{
    if (f_) fflush(f_);
    return read_file(path_);
}

std::string text_writer::close()
{
    if (f_) fclose(f_);
    f_ = nullptr;
    std::string s = read_file(path_);
    std::error_code ec;
    std::filesystem::remove(path_, ec);
    return s;
}

#endif

text_writer::~text_writer()
{
    if (f_) close();
}
