// Streams over a test's own text: fmemopen and open_memstream where the C
// library has them; on Windows, which has neither, a file in the scratch
// folder.
#pragma once
#include <stdio.h>

#include <string>

// A stream that reads text (which must outlive it); fclose ends it.
FILE* text_reader(const std::string& text);

// A stream whose writes the test reads back.
class text_writer {
public:
    text_writer();
    ~text_writer();
    FILE* stream() { return f_; }
    // What was written so far (the stream is flushed first).
    std::string text();
    // Closes the stream and gives all that was written to it.
    std::string close();

private:
    FILE* f_ = nullptr;
    char* buf_ = nullptr;
    size_t len_ = 0;
    std::string path_;
};
