// Database locators shown to people: a locator may carry a password (postgresql://user:secret@host/db, or
// password=secret among its parameters), and no message, log or file may show it.
#pragma once

#include <QString>

// The locator with every password replaced by "***". Works on malformed texts too (an unencoded '@' or
// '/' in the password, a bad port), since those are exactly the ones echoed in error messages: everything
// between the first ':' after "scheme://" and the last '@' is masked, which may hide more than the password
// but never less. The values of password= and sslpassword= parameters are masked as well. A plain file
// path comes back unchanged.
QString maskedLocator(const QString& locator);

// The range [begin, end) of locator that maskedLocator hides as the user's password (empty when none), so
// that a parser quoting a piece of a malformed locator can tell whether the piece may hold part of it.
struct MaskedSpan {
    qsizetype begin = 0;
    qsizetype end = 0;
    bool overlaps(qsizetype from, qsizetype size) const { return from < end && from + size > begin; }
};
MaskedSpan maskedUserInfo(const QString& locator);
