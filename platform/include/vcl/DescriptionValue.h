#pragma once

// A value of a stored layout, as its reader hands it to the components.

#include "rtl/Types.h"

#include <cstdint>
#include <vector>

struct TDescriptionValue {
    enum class Kind { Integer, Text, Identifier, Set, List };

    Kind kind { Kind::Integer };
    std::int64_t integer { 0 };
    String text;                 // a string, or an identifier
    std::vector<String> items;   // the members of a set, or the strings of a list

    // Each raises EReadError when the value is not of that kind.
    int AsInteger() const;
    const String& AsString() const;
    const String& AsIdentifier() const;
    bool AsBoolean() const;
    const std::vector<String>& AsSet() const;
    const std::vector<String>& AsList() const;
};
