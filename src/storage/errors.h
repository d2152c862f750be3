#pragma once
// Engine failures: a file operation that fails and 16-bit arithmetic that
// overflows both end the current engine operation.
#include <cstdint>
#include <stdexcept>
#include <string>

namespace vexlon::storage {

class EngineIoError : public std::runtime_error {
public:
    EngineIoError(int systemCode, const std::string& what)
        : std::runtime_error(what), code_(systemCode) {}
    // errno of the failed call; EIO for a short read.
    int systemCode() const { return code_; }

private:
    int code_;
};

class EngineRangeError : public std::runtime_error {
public:
    explicit EngineRangeError(const std::string& what) : std::runtime_error(what) {}
};

// Engine words are signed 16-bit; every helper raises a range error where the
// value would not fit instead of wrapping.
inline int16_t checked16(long long v) {
    if (v < INT16_MIN || v > INT16_MAX)
        throw EngineRangeError("16-bit range exceeded: " + std::to_string(v));
    return static_cast<int16_t>(v);
}
inline int16_t add16(int a, int b) { return checked16(static_cast<long long>(a) + b); }
inline int16_t sub16(int a, int b) { return checked16(static_cast<long long>(a) - b); }
inline int16_t mul16(int a, int b) { return checked16(static_cast<long long>(a) * b); }

} // namespace vexlon::storage
