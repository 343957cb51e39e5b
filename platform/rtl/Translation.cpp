#include "rtl/Translation.h"

#include <QTranslator>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <initializer_list>

// The Japanese translations, compiled by lrelease and built into the program.
extern const unsigned char kJapaneseTranslation[];
extern const unsigned long kJapaneseTranslationSize;

namespace {

const QTranslator* Japanese()
{
    static const QTranslator* const translator = [] {
        auto* loaded = new QTranslator;
        if (!loaded->load(kJapaneseTranslation, static_cast<int>(kJapaneseTranslationSize))) {
            delete loaded;
            return static_cast<QTranslator*>(nullptr);
        }
        return loaded;
    }();
    return translator;
}

} // namespace

namespace {

String Variable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The first of the variables that is set and not empty.
String FirstSet(std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (String value = Variable(name); !value.empty())
            return value;
    return {};
}

// Whether a locale's name ("ja_JP.UTF-8", "C.utf8@euro") names the UTF-8 character set.
bool NamesUtf8(const String& locale)
{
    const std::size_t dot = locale.find('.');
    if (dot == String::npos)
        return false;
    String charset = locale.substr(dot + 1, locale.find('@', dot) - dot - 1);
    std::erase(charset, '-');
    for (char& c : charset)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return charset == "utf8";
}

// The language that messages are in, as gettext picks it: LANGUAGE's list, where the locale for
// messages is not C, else that locale. Of a list, the first language we have texts in: English,
// the texts' own, or Japanese.
bool MessagesInJapanese()
{
    const String messages = FirstSet({ "LC_ALL", "LC_MESSAGES", "LANG" });
    if (messages.empty() || messages == "C" || messages == "POSIX")
        return false;
    const String languages = Variable("LANGUAGE");
    for (std::size_t at = 0; at < languages.size();) {
        const std::size_t colon = std::min(languages.find(':', at), languages.size());
        const String language = languages.substr(at, colon - at);
        if (language.starts_with("ja"))
            return true;
        if (language.starts_with("en") || language == "C")
            return false;
        at = colon + 1;
    }
    return messages.starts_with("ja");
}

} // namespace

bool UserReadsJapanese()
{
    // The locale is the process's from its start: asked once, not at every text. Japanese only
    // where the terminal and the desktop take UTF-8, the one character set our texts are in.
    static const bool japanese = MessagesInJapanese() && NamesUtf8(FirstSet({ "LC_ALL", "LC_CTYPE", "LANG" }));
    return japanese;
}

String Tr(const char* context, const char* english)
{
    if (!UserReadsJapanese() || !Japanese())
        return english;
    const QString translated = Japanese()->translate(context, english);
    return translated.isEmpty() ? String(english) : translated.toStdString();
}

String Args(const String& text, std::initializer_list<String> values)
{
    String result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        const std::size_t index = static_cast<std::size_t>(next - '1');
        if (text[i] == '%' && next >= '1' && next <= '9' && index < values.size()) {
            result += *(values.begin() + index);
            ++i;
        } else {
            result += text[i];
        }
    }
    return result;
}
