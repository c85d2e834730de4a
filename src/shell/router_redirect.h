#pragma once
#include <QString>

namespace velmora {

// The catalog token as the redirect sees it; a failed key-store read is Absent.
enum class TokenState { Loading, Absent, Present };

// The session facts the redirect depends on, read afresh for every run.
struct SessionSnapshot {
    TokenState token = TokenState::Loading;
    bool profileSelected = false;
    bool masterProfile = false; // the selected profile is the master profile
    bool admin = false; // the token's decoded role is "ADMIN"
};

struct RedirectInputs {
    SessionSnapshot session;
    QString path; // the requested location without its query
    QString query; // the query without "?", possibly empty
    qint64 elapsedMs = 0; // since the router's first redirect
};

struct RedirectDecision {
    bool stay = true;
    QString location; // where to go instead, when not staying

    static RedirectDecision keep() { return {}; }
    static RedirectDecision to(QString target) { return {false, std::move(target)}; }
    bool operator==(const RedirectDecision&) const = default;
};

// How long the splash stays at least, from the first redirect.
inline constexpr qint64 kSplashMinimumMs = 3200;

// Decides, from the session and the requested location, which location is shown.
RedirectDecision redirect(const RedirectInputs& inputs);

} // namespace velmora
