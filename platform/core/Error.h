// core::Error — an error as a value: the domain it comes from, a code within that domain and a message
// for people. Returned by operations whose failure a caller must handle.
#pragma once

#include <QString>

namespace core {

struct Error {
    QString domain;
    int code = 0;
    QString message;

    Error() = default;
    Error(QString domain, int code, QString message)
        : domain(std::move(domain)), code(code), message(std::move(message)) {}

    // A default-made error means "no error".
    bool isNull() const { return domain.isEmpty() && code == 0 && message.isEmpty(); }
    QString toString() const;
    bool operator==(const Error&) const = default;
};

}  // namespace core
