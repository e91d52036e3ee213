#pragma once

#include <stdexcept>

namespace mirror {

// The three trapped floating-point faults. Each is raised at the faulting
// operation, which stores nothing.
class FloatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class EZeroDivide final : public FloatError {
public:
    EZeroDivide() : FloatError("Floating point division by zero") { }
};

class EInvalidOp final : public FloatError {
public:
    EInvalidOp() : FloatError("Invalid floating point operation") { }
};

class EOverflow final : public FloatError {
public:
    EOverflow() : FloatError("Floating point overflow") { }
};

}  // namespace mirror
