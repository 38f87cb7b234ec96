// text: a growing buffer that never ends the program on a failed allocation.
#include "text.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace numex {

Text::~Text()
{
    std::free(data_);
}

void Text::append(const char* bytes, std::size_t size)
{
    if (failed_ || size == 0) {
        return;
    }
    if (size > capacity_ - size_) {
        // Doubling keeps appends linear; the extra byte holds a NUL, so that
        // data() can be read as a C string by the conversions.
        std::size_t wanted = size_ + size;
        std::size_t grown = wanted < 2 * capacity_ ? 2 * capacity_ : wanted;
        char* bigger = wanted < size_ ? nullptr : static_cast<char*>(std::realloc(data_, grown + 1));
        if (bigger == nullptr) {
            failed_ = true;
            return;
        }
        data_ = bigger;
        capacity_ = grown;
    }
    std::memcpy(data_ + size_, bytes, size);
    size_ += size;
    data_[size_] = '\0';
}

void Text::append(const char* text)
{
    append(text, std::strlen(text));
}

void Text::printf(const char* format, ...)
{
    char piece[4096];
    va_list arguments;
    va_start(arguments, format);
    int formatted = std::vsnprintf(piece, sizeof piece, format, arguments);
    va_end(arguments);
    if (formatted > 0) {
        append(piece, static_cast<std::size_t>(formatted) < sizeof piece ? static_cast<std::size_t>(formatted)
                                                                            : sizeof piece - 1);
    }
}

} // namespace numex
