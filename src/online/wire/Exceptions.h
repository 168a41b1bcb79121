#pragma once

#include <stdexcept>

/// A message was malformed or misused.
class MessageException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A service client refused a request, or a frame broke the rules of the stream.
class ClientException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
