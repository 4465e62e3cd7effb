#pragma once

#include <QString>
#include <utility>
#include <variant>

// The one shape of a recoverable failure: what kind it is, for the callers that act on the kind,
// and why, in words fit for the user (or for the message that quotes it; never a secret). A
// failure that callers only show has the kind Unsorted.
enum class Unsorted { Failed };

template <typename Kind = Unsorted> struct Failure {
    Kind Why = Kind{};
    QString Message;
};

inline Failure<> Failed(QString message) {
    return {Unsorted::Failed, std::move(message)};
}

// What a function that may fail gives back: its value, or its failure. Where nothing comes back
// but the failure, std::optional<QString> (the message) or std::optional<Failure<Kind>> serves.
//
//   Expected<std::unique_ptr<Channel>> channel = Channel::Open(url);
//   if (!channel)
//       return Failed(QStringLiteral("…: ") + channel.Message());
//   Use(channel.Take());
template <typename T, typename Kind = Unsorted> class Expected {
public:
    Expected(T value) : State(std::in_place_index<0>, std::move(value)) {}
    Expected(Failure<Kind> failure) : State(std::in_place_index<1>, std::move(failure)) {}

    explicit operator bool() const { return State.index() == 0; }

    T& Value() { return std::get<0>(State); }
    const T& Value() const { return std::get<0>(State); }
    T Take() { return std::move(std::get<0>(State)); }
    T* operator->() { return &Value(); }
    const T* operator->() const { return &Value(); }
    T& operator*() { return Value(); }
    const T& operator*() const { return Value(); }

    // Only when it failed.
    const Failure<Kind>& Error() const { return std::get<1>(State); }
    Kind Why() const { return Error().Why; }
    // Empty when it did not fail.
    QString Message() const { return State.index() == 1 ? Error().Message : QString(); }

private:
    std::variant<T, Failure<Kind>> State;
};
