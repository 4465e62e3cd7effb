#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

// Splits one fuzzer input into the parts a target needs: each Take reads a length byte and that
// many bytes (or whatever is left), so that a mutation of one part leaves the others alone.
class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size)
        : Bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)) {}

    QByteArray Take() {
        if (Pos >= Bytes.size())
            return {};
        const qsizetype length = static_cast<std::uint8_t>(Bytes.at(Pos++));
        const QByteArray part = Bytes.mid(Pos, length);
        Pos += part.size();
        return part;
    }
    QString TakeText() { return QString::fromUtf8(Take()); }
    QByteArray Rest() const { return Bytes.mid(Pos); }
    const QByteArray& All() const { return Bytes; }

private:
    QByteArray Bytes;
    qsizetype Pos = 0;
};

// Stops the run with a message that libFuzzer keeps beside the input.
[[noreturn]] void FuzzFailure(const char* property, const QString& detail);
#define FUZZ_CHECK(condition, detail)                                                                        \
    do {                                                                                                     \
        if (!(condition))                                                                                    \
            FuzzFailure(#condition, detail);                                                                 \
    } while (false)
