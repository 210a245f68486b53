#pragma once

#include <stdexcept>
#include <string>

namespace Tessel {

/// Whatever the engine raises derives from std::exception; these are the kinds callers tell apart.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A member was used on an object that has been destroyed.
class DestroyedObjectError : public Error {
public:
    using Error::Error;
};

/// An argument of the wrong type or value reached a native member.
class ArgumentError : public Error {
public:
    using Error::Error;
};

/// An index or key that names nothing.
class IndexError : public Error {
public:
    using Error::Error;
};

/// Data read from outside (a file, a packet, a stream) that does not hold what it claims.
class DataError : public Error {
public:
    using Error::Error;
};

}  // namespace Tessel
