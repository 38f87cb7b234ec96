// A growing text buffer that reports a failed allocation instead of ending
// the program (the programs are built without exceptions): the captured
// output of a checked run, a student's file, and the report on them.
#ifndef NUMEX_TEXT_H
#define NUMEX_TEXT_H

#include "output.h"

#include <cstddef>

namespace numex {

class Text {
public:
    Text() = default;
    ~Text();
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;

    // Appends `size` bytes; after a failed allocation nothing more is kept
    // and failed() is true.
    void append(const char* bytes, std::size_t size);
    void append(const char* text);
    // Appends what printf would print (at most 4095 bytes).
    void printf(const char* format, ...) NUMEX_PRINTF(2, 3);

    const char* data() const { return data_ != nullptr ? data_ : ""; }
    std::size_t size() const { return size_; }
    bool failed() const { return failed_; }

private:
    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
    bool failed_ = false;
};

} // namespace numex

#endif
