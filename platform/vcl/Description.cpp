/*
 * Hands out the value of a described property as the type its reader asks for. The kind is checked
 * first, and a mismatch throws EReadError, so a property setter never sees a value of the wrong
 * kind.
 */
#include "vcl/Description.h"

#include <limits>

namespace {

// Never returns, which is why AsBoolean may end with a call to it.
[[noreturn]] void Expected(const char* what)
{
    throw EReadError(String("expected ") + what);
}

} // namespace

int TDescriptionValue::AsInteger() const
{
    if (kind != Kind::Integer)
        Expected("an integer");
    // The stored integer is compared before the cast, which would otherwise change a value too
    // large for int.
    if (integer < std::numeric_limits<int>::min() || integer > std::numeric_limits<int>::max())
        throw EReadError("integer out of range");
    return static_cast<int>(integer);
}

double TDescriptionValue::AsFloat() const
{
    // A whole number is accepted where a fraction is allowed: 3 reads as 3.0.
    if (kind == Kind::Integer)
        return static_cast<double>(integer);
    if (kind != Kind::Float)
        Expected("a number");
    return number;
}

const String& TDescriptionValue::AsString() const
{
    if (kind != Kind::String)
        Expected("a string");
    return text;
}

const String& TDescriptionValue::AsIdentifier() const
{
    if (kind != Kind::Identifier)
        Expected("an identifier");
    return text;
}

bool TDescriptionValue::AsBoolean() const
{
    // Case counts, and a quoted "True" is a string, not an identifier, so it is refused.
    if (kind == Kind::Identifier && text == "True")
        return true;
    if (kind == Kind::Identifier && text == "False")
        return false;
    Expected("True or False");
}

const std::vector<String>& TDescriptionValue::AsSet() const
{
    if (kind != Kind::Set)
        Expected("a set");
    return items;
}

const std::vector<String>& TDescriptionValue::AsList() const
{
    if (kind != Kind::List)
        Expected("a list of strings");
    return items;
}
