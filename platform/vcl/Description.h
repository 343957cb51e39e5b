#pragma once

// The values of a stored layout, as its reader hands them to the components.

#include "rtl/Exception.h"
#include "rtl/Types.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

class TObject;
using TNotifyEvent = std::function<void(TObject* Sender)>;

// A stored layout that cannot be read.
class EReadError : public Exception {
public:
    using Exception::Exception;
};

struct TDescriptionValue {
    enum class Kind { Integer, String, Identifier, Set, List };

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

// The value of an identifier among named ones, e.g. { { "bvNone", bvNone }, ... }; raises
// EReadError naming what was expected when the identifier is none of them.
template <class Enum>
Enum ReadNamed(const TDescriptionValue& value, std::initializer_list<std::pair<const char*, Enum>> names, const char* what)
{
    const String& name = value.AsIdentifier();
    for (const auto& [known, result] : names)
        if (name == known)
            return result;
    throw EReadError(String("不明な") + what + " " + name);
}

// A set whose members are among named ones, e.g. [akLeft, akTop].
template <class SetType, class Enum>
SetType ReadNamedSet(const TDescriptionValue& value, std::initializer_list<std::pair<const char*, Enum>> names, const char* what)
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

// What a component may ask of the reader while it takes a property.
class TDescriptionContext {
public:
    virtual ~TDescriptionContext() = default;
    // The handler of the form being read that a stored event names; raises EReadError if none.
    virtual TNotifyEvent Method(const TDescriptionValue& value) = 0;
};
