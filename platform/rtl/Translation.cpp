#include "rtl/Translation.h"

#include <QTranslator>

#include <cstdlib>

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

bool UserReadsJapanese()
{
    // The locale is the process's from its start: asked once, not at every text.
    static const bool japanese = [] {
        for (const char* name : { "LC_ALL", "LC_MESSAGES", "LANG" })
            if (const char* value = std::getenv(name); value && *value)
                return String(value).starts_with("ja");
        return false;
    }();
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
