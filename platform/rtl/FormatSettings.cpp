/*
 * Turns text into a double under a chosen decimal separator. StrToFloat trims blanks, has
 * Normalise check the grammar and rewrite the separator as '.', then passes the result to
 * std::from_chars; a failure at either stage raises the same EConvertError. The global
 * FormatSettings takes its separator from the system locale once, during static initialisation.
 */
#include "rtl/FormatSettings.h"

#include "rtl/Characters.h"
#include "rtl/Exception.h"

#include <QLocale>

#include <charconv>
#include <cmath>

TFormatSettings FormatSettings = TFormatSettings::Create();

TFormatSettings TFormatSettings::Create()
{
    TFormatSettings format;
    const QString decimalPoint = QLocale::system().decimalPoint();
    // The field holds a single char, so a separator that is longer or outside ASCII leaves the
    // default in place.
    if (decimalPoint.size() == 1 && decimalPoint.at(0).unicode() < 0x80)
        format.DecimalSeparator = static_cast<char>(decimalPoint.at(0).unicode());
    return format;
}

TFormatSettings TFormatSettings::Invariant()
{
    return TFormatSettings {};
}

namespace {

// Checks the grammar [sign] digits [separator digits] [e [sign] digits], with at least one digit
// in the mantissa, and rewrites it with '.' for the standard parser.
bool Normalise(const String& text, char separator, String& normalised)
{
    std::size_t i = 0;
    const std::size_t n = text.size();
    normalised.clear();
    if (i < n && (text[i] == '+' || text[i] == '-'))
        normalised += text[i++];
    std::size_t mantissaDigits = 0;
    while (i < n && IsDigit(text[i])) {
        normalised += text[i++];
        ++mantissaDigits;
    }
    if (i < n && text[i] == separator) {
        normalised += '.';
        ++i;
        while (i < n && IsDigit(text[i])) {
            normalised += text[i++];
            ++mantissaDigits;
        }
    }
    // Digits on either side are enough: with ',' as the separator, "5," becomes "5." and ",5"
    // becomes ".5", but "," alone fails.
    if (mantissaDigits == 0)
        return false;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        normalised += text[i++];
        if (i < n && (text[i] == '+' || text[i] == '-'))
            normalised += text[i++];
        std::size_t exponentDigits = 0;
        while (i < n && IsDigit(text[i])) {
            normalised += text[i++];
            ++exponentDigits;
        }
        if (exponentDigits == 0)
            return false;
    }
    // Text left over fails too, so "1.5" is refused when the separator is ','.
    return i == n;
}

[[noreturn]] void RaiseNotAFloat(const String& text)
{
    throw EConvertError("'" + text + "' は浮動小数点数ではありません");
}

} // namespace

double StrToFloat(const String& text, const TFormatSettings& format)
{
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && IsBlank(text[first]))
        ++first;
    while (last > first && IsBlank(text[last - 1]))
        --last;

    String normalised;
    if (!Normalise(text.substr(first, last - first), format.DecimalSeparator, normalised))
        RaiseNotAFloat(text);

    // from_chars does not take a leading '+'.
    const char* begin = normalised.data();
    const char* end = begin + normalised.size();
    if (*begin == '+')
        ++begin;
    double value = 0.0;
    const auto [parsedEnd, error] = std::from_chars(begin, end, value);
    // A value too large for a double, such as "1e999", is an error here, not infinity.
    if (error != std::errc {} || parsedEnd != end || !std::isfinite(value))
        RaiseNotAFloat(text);
    return value;
}
