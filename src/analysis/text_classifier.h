#pragma once

// Text categories of captured texts, decided by a fixed cascade of pattern tests.

#include <QString>

namespace vexlo {

// One of "code", "email", "link", "address_details", "phone", "name", "long_text", "other".
QString classify_text(const QString& text);
// A postal address, or bank and company details.
bool looks_like_address_or_details(const QString& value);
// A person's name: two or three capitalised words, or a surname with two initials, after an optional label.
bool looks_like_person_name(const QString& value);

} // namespace vexlo
