#include "vcl/DescriptionValue.h"

#include "vcl/ReadError.h"

#include <limits>

namespace {

[[noreturn]] void Expected(const char* what)
{
    throw EReadError(String(what) + "が必要です");
}

} // namespace

int TDescriptionValue::AsInteger() const
{
    if (kind != Kind::Integer)
        Expected("整数");
    if (integer < std::numeric_limits<int>::min() || integer > std::numeric_limits<int>::max())
        throw EReadError("整数が範囲を超えています");
    return static_cast<int>(integer);
}

const String& TDescriptionValue::AsString() const
{
    if (kind != Kind::String)
        Expected("文字列");
    return text;
}

const String& TDescriptionValue::AsIdentifier() const
{
    if (kind != Kind::Identifier)
        Expected("識別子");
    return text;
}

bool TDescriptionValue::AsBoolean() const
{
    if (kind == Kind::Identifier && text == "True")
        return true;
    if (kind == Kind::Identifier && text == "False")
        return false;
    Expected("True か False");
}

const std::vector<String>& TDescriptionValue::AsSet() const
{
    if (kind != Kind::Set)
        Expected("集合");
    return items;
}

const std::vector<String>& TDescriptionValue::AsList() const
{
    if (kind != Kind::List)
        Expected("文字列のリスト");
    return items;
}
