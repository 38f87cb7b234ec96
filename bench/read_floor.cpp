// The floor of eigpair's job on one thread, for tools/bench_read.py: the
// least a program can do that reads the same matrix and makes the same
// products. It reads standard input in 64 KiB blocks, converts the tokens
// with fast_float (the reader's own conversion) straight into one array,
// and makes the 22 matrix-vector products of eigpair's schedule, each
// normalised. No prompts, no checks of a token's end beyond what the
// conversion does, no messages: whatever eigpair spends beyond this is the
// price of its rules.
#include <fast_float/fast_float.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t kBlock = 65536;

class Blocks {
public:
    // The next token converted into `value`; false at the end of the input
    // or on a token that is not a number.
    template <typename T>
    bool next(T& value)
    {
        for (;;) {
            while (at_ < end_ && (data_[at_] == ' ' || data_[at_] == '\n')) {
                at_++;
            }
            if (at_ < end_) {
                const char* first = data_.data() + at_;
                const char* last = data_.data() + end_;
                auto got = convert(first, last, value);
                // A token that reaches the block's end, or fails there ("-"),
                // may go on in the next block.
                if ((got.ec == std::errc() && got.ptr < last) || done_ || end_ - at_ >= kBlock) {
                    at_ += static_cast<std::size_t>(got.ptr - first);
                    return got.ec == std::errc();
                }
            } else if (done_) {
                return false;
            }
            fill();
        }
    }

private:
    static std::from_chars_result convert(const char* first, const char* last, int& value)
    {
        return std::from_chars(first, last, value);
    }

    static fast_float::from_chars_result convert(const char* first, const char* last, double& value)
    {
        return fast_float::from_chars(first, last, value);
    }

    // Keeps the token cut by the block's end and reads the next block.
    void fill()
    {
        std::memmove(data_.data(), data_.data() + at_, end_ - at_);
        end_ -= at_;
        at_ = 0;
        ssize_t got = read(0, data_.data() + end_, kBlock);
        if (got <= 0) {
            done_ = true;
        } else {
            end_ += static_cast<std::size_t>(got);
        }
    }

    std::vector<char> data_ = std::vector<char>(2 * kBlock);
    std::size_t at_ = 0;
    std::size_t end_ = 0;
    bool done_ = false;
};

} // namespace

int main()
{
    Blocks input;
    int n = 0;
    if (!input.next(n) || n <= 0) {
        return 1;
    }
    const std::size_t size = static_cast<std::size_t>(n);
    std::vector<double> matrix(size * size);
    for (double& entry : matrix) {
        if (!input.next(entry)) {
            return 1;
        }
    }
    // Four rows summed side by side, as eigpair sums them: the products at
    // their own floor too, not waiting on one chain of additions.
    std::vector<double> x(size, 1.0);
    std::vector<double> y(size);
    for (int product = 0; product < 22; product++) {
        std::size_t i = 0;
        for (; i + 4 <= size; i += 4) {
            const double* row = matrix.data() + i * size;
            double s[4] = {0.0, 0.0, 0.0, 0.0};
            for (std::size_t j = 0; j < size; j++) {
                for (std::size_t k = 0; k < 4; k++) {
                    s[k] = s[k] + x[j] * row[k * size + j];
                }
            }
            std::copy(s, s + 4, y.begin() + static_cast<std::ptrdiff_t>(i));
        }
        for (; i < size; i++) {
            const double* row = matrix.data() + i * size;
            double sum = 0.0;
            for (std::size_t j = 0; j < size; j++) {
                sum = sum + x[j] * row[j];
            }
            y[i] = sum;
        }
        double largest = 0.0;
        for (double value : y) {
            largest = std::fmax(largest, std::fabs(value));
        }
        for (i = 0; i < size; i++) {
            x[i] = y[i] / largest;
        }
    }
    std::printf("%g\n", x[0]);
    return 0;
}
