// Database locators shown to people: a locator may carry a password (postgresql://user:secret@host/db, or
// password=secret among its parameters), and no message, log or file may show it.
#pragma once

#include <QString>

// The locator with every password replaced by "***". Works on malformed texts too (an unencoded '@' or
// '/' in the password, a bad port), since those are exactly the ones echoed in error messages: everything
// between the first ':' after "scheme://" and the last '@' is masked, which may hide more than the password
// but never less. A plain file path comes back unchanged.
QString maskedLocator(const QString& locator);
