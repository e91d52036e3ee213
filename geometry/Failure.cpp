#include "Failure.h"

namespace mirror {

Failure Failure::fromMessage(std::string_view message)
{
    Failure failure{std::string(message)};
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        failure.text += '.';
    return failure;
}

}  // namespace mirror
