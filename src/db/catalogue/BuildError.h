#pragma once
// A failure while building the shipped database: the German message names the file and,
// where there is one, the record or line that could not be read.
#include <QString>
#include <stdexcept>

class BuildError : public std::runtime_error {
public:
    explicit BuildError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};
