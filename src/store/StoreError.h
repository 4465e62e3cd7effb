#pragma once

#include <QString>
#include <stdexcept>

// A failed read or write of the store. Windows catch it at their event and say so.
class StoreError : public std::runtime_error {
public:
    explicit StoreError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString Message() const { return QString::fromStdString(what()); }
};
