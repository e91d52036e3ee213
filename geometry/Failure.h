#pragma once

#include <string>
#include <string_view>

namespace mirror {

// An error that ended an event, as the front end shows it: the error's
// message with a full stop appended when its last byte sorts after ".".
//   "Floating point division by zero" -> "Floating point division by zero."
//   "Code 42" -> "Code 42."     "Stopped." -> "Stopped."     "Why?!" -> "Why?!"
struct Failure {
    std::string text;

    static Failure fromMessage(std::string_view message);

    friend bool operator==(const Failure&, const Failure&) = default;
};

}  // namespace mirror
