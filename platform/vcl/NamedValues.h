#pragma once

// Identifiers of a stored layout that stand for named values, and sets of them.

#include "vcl/DescriptionValue.h"
#include "vcl/ReadError.h"

#include "rtl/Translation.h"

#include <initializer_list>
#include <utility>

// The value of an identifier among named ones, e.g. { { "bvNone", bvNone }, ... }; raises
// EReadError naming what was expected when the identifier is none of them.
template <class Enum>
Enum ReadNamed(const TDescriptionValue& value, std::initializer_list<std::pair<const char*, Enum>> names, const String& what)
{
    const String& name = value.AsIdentifier();
    for (const auto& [known, result] : names)
        if (name == known)
            return result;
    throw EReadError(Args(Tr("Layout", "unknown %1 %2"), { what, name }));
}

// A set whose members are among named ones, e.g. [akLeft, akTop].
template <class SetType, class Enum>
SetType ReadNamedSet(const TDescriptionValue& value, std::initializer_list<std::pair<const char*, Enum>> names, const String& what)
{
    SetType members;
    for (const String& name : value.AsSet()) {
        TDescriptionValue member;
        member.kind = TDescriptionValue::Kind::Identifier;
        member.text = name;
        members << ReadNamed(member, names, what);
    }
    return members;
}
