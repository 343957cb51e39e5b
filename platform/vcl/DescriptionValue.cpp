/*
 * Hands out the content of a stored value only after checking its kind, so a component taking a
 * property gets the type it asked for or an EReadError. The messages tell only what was expected;
 * the form reader catches them and adds the place. The string, set and list accessors return
 * references into the value, good only while it lives.
 */
#include "vcl/DescriptionValue.h"

#include "rtl/Translation.h"

#include "vcl/ReadError.h"

#include <limits>

namespace {

[[noreturn]] void Expected(const String& what)
{
    throw EReadError(Args(Tr("Layout", "%1 expected"), { what }));
}

} // namespace

int TDescriptionValue::AsInteger() const
{
    if (kind != Kind::Integer)
        Expected(Tr("Layout", "an integer"));
    // Compared in 64 bits before narrowing: 2147483648 raises here instead of turning negative.
    if (integer < std::numeric_limits<int>::min() || integer > std::numeric_limits<int>::max())
        throw EReadError(Tr("Layout", "the integer is out of range"));
    return static_cast<int>(integer);
}

const String& TDescriptionValue::AsString() const
{
    if (kind != Kind::Text)
        Expected(Tr("Layout", "a string"));
    return text;
}

const String& TDescriptionValue::AsIdentifier() const
{
    if (kind != Kind::Identifier)
        Expected(Tr("Layout", "an identifier"));
    return text;
}

bool TDescriptionValue::AsBoolean() const
{
    // The spelling is exact, so "true" raises.
    if (kind == Kind::Identifier && text == "True")
        return true;
    if (kind == Kind::Identifier && text == "False")
        return false;
    Expected(Tr("Layout", "True or False"));
}

const std::vector<String>& TDescriptionValue::AsSet() const
{
    if (kind != Kind::Set)
        Expected(Tr("Layout", "a set"));
    return items;
}

const std::vector<String>& TDescriptionValue::AsList() const
{
    if (kind != Kind::List)
        Expected(Tr("Layout", "a list of strings"));
    return items;
}
