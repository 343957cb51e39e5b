/*
 * Parses the text of a stored layout and builds its components under a given root in one pass. The
 * lexer cuts the text into tokens, and the reader descends recursively through objects, properties
 * and values with a single token of lookahead. A component is created, named and given its parent
 * before its properties are read, and a property is applied as soon as its value is parsed. An
 * error therefore leaves the root partly filled; nothing is rolled back.
 */
#include "FormReader.h"

#include "rtl/Translation.h"

#include "ClassRegistry.h"
#include "vcl/Control.h"
#include "InertProperties.h"
#include "vcl/Published.h"

#include <cctype>
#include <charconv>
#include <cstdint>
#include <exception>

namespace {

// Bounds the recursion of ReadObject. The root is at depth 0, so an object at depth 32 is still
// read and one at depth 33 fails.
constexpr int kMaxNesting = 32;

// The default kind is End, so a token returned untouched marks the end of the text. The text is a
// word, a decoded string without its quotes, or a single symbol; the integer counts only for the
// kind Integer.
struct Token {
    enum class Kind { End, Word, Integer, Text, Symbol };
    Kind kind { Kind::End };
    String text;
    std::int64_t integer { 0 };
    int line { 1 };
};

// Encodes one code point in one to four bytes. For #12354 (0x3042) the third branch gives E3 81
// 82: the top four bits, then six and six.
void AppendUtf8(String& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Splits the text into words, numbers, strings and symbols. Strings are written as quoted parts
// ('it''s') and character codes (#12354, UTF-16 units) standing side by side.
class Lexer {
public:
    Lexer(const String& text, const String& source)
        : m_text(text)
        , m_source(source)
    {
    }

    // At the end of the text it returns End however often it is called. The line is taken after
    // the blanks are skipped, so it is the one where the token starts.
    Token Next()
    {
        SkipBlanks();
        Token token;
        token.line = m_line;
        if (m_pos >= m_text.size())
            return token;
        const char c = m_text[m_pos];
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            token.kind = Token::Kind::Word;
            while (m_pos < m_text.size() && IsWordChar(m_text[m_pos]))
                token.text += m_text[m_pos++];
        } else if (std::isdigit(static_cast<unsigned char>(c)) || (c == '-' && IsDigitAt(m_pos + 1))) {
            // A '-' reaches this only with a digit right behind it; alone it becomes a symbol.
            ReadNumber(token);
        } else if (c == '\'' || c == '#') {
            token.kind = Token::Kind::Text;
            ReadString(token);
        } else {
            token.kind = Token::Kind::Symbol;
            token.text = String(1, c);
            ++m_pos;
        }
        return token;
    }

    [[noreturn]] void Fail(int line, const String& message) const
    {
        throw EReadError(Args(Tr("Layout", "%1, line %2: %3"), { m_source, std::to_string(line), message }));
    }

private:
    // The dot belongs to a word, so a dotted name such as Font.Height arrives as one token. The
    // cast keeps bytes above 0x7F from reaching isalnum as negative values, which is undefined.
    static bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.'; }
    bool IsDigitAt(std::size_t i) const { return i < m_text.size() && std::isdigit(static_cast<unsigned char>(m_text[i])); }

    void SkipBlanks()
    {
        // Without the cast, UTF-8 bytes above 0x7F would be negative where char is signed, and
        // would be skipped as blanks.
        while (m_pos < m_text.size() && static_cast<unsigned char>(m_text[m_pos]) <= ' ') {
            if (m_text[m_pos] == '\n')
                ++m_line;
            ++m_pos;
        }
    }

    void ReadNumber(Token& token)
    {
        const std::size_t start = m_pos;
        if (m_text[m_pos] == '-')
            ++m_pos;
        while (IsDigitAt(m_pos))
            ++m_pos;
        // The layouts hold whole numbers only.
        const String digits = m_text.substr(start, m_pos - start);
        const char* end = digits.data() + digits.size();
        token.kind = Token::Kind::Integer;
        // Fails beyond 64 bits; the narrower range of int is checked later, by AsInteger. Of "1.5"
        // only the 1 is taken, and the parser then stops at the dot, where it wants a property
        // name.
        const std::from_chars_result read = std::from_chars(digits.data(), end, token.integer);
        if (read.ec != std::errc {} || read.ptr != end)
            Fail(token.line, Args(Tr("Layout", "the number is out of range: %1"), { digits }));
    }

    void ReadString(Token& token)
    {
        // Holds the first half of a surrogate pair until the code right after it. A quoted part,
        // another kind of code or the end of the string in between is an error, so no half pair
        // gets into the UTF-8 text.
        char16_t pendingHighSurrogate = 0;
        // Parts must touch: 'a'#13#10'b' is one token, while a blank ends the string.
        while (m_pos < m_text.size() && (m_text[m_pos] == '\'' || m_text[m_pos] == '#')) {
            if (m_text[m_pos] == '\'') {
                if (pendingHighSurrogate)
                    Fail(token.line, Tr("Layout", "the string has an unpaired surrogate"));
                ++m_pos;
                for (;;) {
                    // A quoted part cannot run over a line end, which is why the line count needs
                    // no care here.
                    if (m_pos >= m_text.size() || m_text[m_pos] == '\n')
                        Fail(token.line, Tr("Layout", "the string is not closed"));
                    if (m_text[m_pos] == '\'') {
                        // A doubled quote stands for one quote and does not close the part.
                        if (m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '\'') {
                            token.text += '\'';
                            m_pos += 2;
                            continue;
                        }
                        ++m_pos;
                        break;
                    }
                    token.text += m_text[m_pos++];
                }
                continue;
            }
            ++m_pos;
            std::uint32_t code = 0;
            if (!IsDigitAt(m_pos))
                Fail(token.line, Tr("Layout", "no character code after #"));
            while (IsDigitAt(m_pos)) {
                code = code * 10 + static_cast<std::uint32_t>(m_text[m_pos++] - '0');
                // Checked after each digit, so the code never exceeds 655359 before it fails and
                // cannot overflow, however many digits follow.
                if (code > 0xFFFF)
                    Fail(token.line, Tr("Layout", "the character code is out of range"));
            }
            if (code >= 0xD800 && code < 0xDC00) {
                if (pendingHighSurrogate)
                    Fail(token.line, Tr("Layout", "the string has an unpaired surrogate"));
                pendingHighSurrogate = static_cast<char16_t>(code);
            } else if (code >= 0xDC00 && code < 0xE000) {
                if (!pendingHighSurrogate)
                    Fail(token.line, Tr("Layout", "the string has an unpaired surrogate"));
                // Joins the two halves: #55357#56832 is 0xD83D and 0xDE00, giving 0x10000 + 0xF400
                // + 0x200 = 0x1F600.
                AppendUtf8(token.text, 0x10000 + ((pendingHighSurrogate - 0xD800) << 10) + (code - 0xDC00));
                pendingHighSurrogate = 0;
            } else {
                if (pendingHighSurrogate)
                    Fail(token.line, Tr("Layout", "the string has an unpaired surrogate"));
                AppendUtf8(token.text, code);
            }
        }
        if (pendingHighSurrogate)
            Fail(token.line, Tr("Layout", "the string has an unpaired surrogate"));
    }

    // References, not copies: both strings must outlive the lexer.
    const String& m_text;
    const String& m_source;
    std::size_t m_pos { 0 };
    int m_line { 1 };
};

// Is itself the context passed to SetProperty, so that a component can turn a stored event name
// into a handler of the root while the parse is under way.
class Reader : public TDescriptionContext {
public:
    Reader(const String& text, const String& source, TComponent* root)
        : m_lexer(text, source)
        , m_root(root)
    {
        // The root's fields and handlers must be known before the first object is read. Advance
        // then loads the first token, since the parsing methods expect the current token to be
        // there already.
        root->DeclarePublished(m_published);
        Advance();
    }

    void ReadRoot()
    {
        ReadObject(nullptr, 0);
        if (m_token.kind != Token::Kind::End)
            Fail(Tr("Layout", "more text after the last 'end'"));
    }

    TNotifyEvent Method(const TDescriptionValue& value) override
    {
        const String& name = value.AsIdentifier();
        if (auto method = m_published.FindMethod(name))
            return *method;
        // Carries no line of its own; ReadProperty, around the SetProperty call that leads here,
        // adds it.
        throw EReadError(Args(Tr("Layout", "the form has no handler named %1"), { name }));
    }

private:
    void Advance() { m_token = m_lexer.Next(); }
    [[noreturn]] void Fail(const String& message) const { m_lexer.Fail(m_token.line, message); }

    bool AtWord(const char* word) const { return m_token.kind == Token::Kind::Word && m_token.text == word; }
    bool AtSymbol(char symbol) const { return m_token.kind == Token::Kind::Symbol && m_token.text[0] == symbol; }

    String ExpectWord(const String& what)
    {
        if (m_token.kind != Token::Kind::Word)
            Fail(Args(Tr("Layout", "%1 missing"), { what }));
        // Copied before Advance replaces the token.
        String word = m_token.text;
        Advance();
        return word;
    }

    void ExpectSymbol(char symbol)
    {
        if (!AtSymbol(symbol))
            Fail(Args(Tr("Layout", "'%1' missing"), { String(1, symbol) }));
        Advance();
    }

    // object Name: ClassName, its properties and enclosed objects, end.
    void ReadObject(TComponent* container, int depth)
    {
        if (depth > kMaxNesting)
            Fail(Tr("Layout", "objects are nested too deeply"));
        if (!AtWord("object"))
            Fail(Tr("Layout", "'object' missing"));
        // Kept because the token moves on: errors about the name or class are reported at the line
        // of 'object'.
        const int line = m_token.line;
        Advance();
        const String name = ExpectWord(Tr("Layout", "a component name"));
        ExpectSymbol(':');
        const String className = ExpectWord(Tr("Layout", "a class name"));

        // Without a container this is the root, which exists already: it is only checked against
        // the class name and named, not created.
        TComponent* instance = container ? CreateComponent(name, className, container, line) : m_root;
        if (!container) {
            if (className != m_root->ClassName())
                m_lexer.Fail(line, Args(Tr("Layout", "this layout is of %1, not of %2"), { className, m_root->ClassName() }));
            m_root->SetName(name);
        }

        // Properties and enclosed objects may be mixed and take effect in the order written. Each
        // branch leaves the current token just behind what it read, so the inner 'end' is never
        // taken for the outer one.
        while (!AtWord("end")) {
            if (m_token.kind == Token::Kind::End)
                Fail(Args(Tr("Layout", "'end' of %1 missing"), { name }));
            if (AtWord("object"))
                ReadObject(instance, depth + 1);
            else
                ReadProperty(instance);
        }
        Advance();
    }

    TComponent* CreateComponent(const String& name, const String& className, TComponent* container, int line)
    {
        const TComponentFactory factory = FindClass(className);
        if (!factory)
            m_lexer.Fail(line, Args(Tr("Layout", "unknown class %1"), { className }));
        // Looked up in the root, whatever the container, and before the factory runs, so a
        // duplicate name creates nothing.
        if (m_root->FindComponent(name))
            m_lexer.Fail(line, Args(Tr("Layout", "there is a component %1 already"), { name }));
        TComponent* component = factory(m_root);
        component->SetName(name);
        // The factory gets the root, while the nesting on screen comes from the parent. A
        // component that is no control, or whose container cannot hold controls, is left without
        // one.
        auto* control = dynamic_cast<TControl*>(component);
        auto* parent = dynamic_cast<TWinControl*>(container);
        if (control && parent)
            control->SetParent(parent);
        // A name without a published field is accepted; only a field that refuses the component is
        // an error.
        if (m_published.HasField(name) && !m_published.BindField(name, component))
            m_lexer.Fail(line, Args(Tr("Layout", "the field %1 cannot hold a %2"), { name, className }));
        return component;
    }

    void ReadProperty(TComponent* instance)
    {
        const int line = m_token.line;
        const String name = ExpectWord(Tr("Layout", "a property name"));
        ExpectSymbol('=');
        // Read outside the try block: its errors already carry source and line and would otherwise
        // get them twice.
        const TDescriptionValue value = ReadValue();
        const auto where = [&] {
            return Args(Tr("Layout", "property '%2' of %1"), { instance->Name().empty() ? instance->ClassName() : instance->Name(), name });
        };
        bool known = false;
        try {
            // The component is asked first; the inert properties are tried only when it does not
            // know the name.
            known = instance->SetProperty(name, value, *this) || TakeInertProperty(*instance, name, value);
        } catch (const std::exception& error) {
            m_lexer.Fail(line, where() + ": " + error.what());
        }
        if (!known)
            m_lexer.Fail(line, Args(Tr("Layout", "%1: there is no such property"), { where() }));
    }

    // True and False come out as identifiers; what a word means is left to the component that
    // takes the value.
    TDescriptionValue ReadValue()
    {
        TDescriptionValue value;
        switch (m_token.kind) {
        case Token::Kind::Integer:
            value.kind = TDescriptionValue::Kind::Integer;
            value.integer = m_token.integer;
            Advance();
            return value;
        case Token::Kind::Word:
            value.kind = TDescriptionValue::Kind::Identifier;
            value.text = m_token.text;
            Advance();
            return value;
        case Token::Kind::Text:
            value.kind = TDescriptionValue::Kind::Text;
            value.text = ReadConcatenatedString();
            return value;
        case Token::Kind::Symbol:
            if (AtSymbol('['))
                return ReadSet();
            if (AtSymbol('('))
                return ReadList();
            break;
        case Token::Kind::End:
            break;
        }
        Fail(Tr("Layout", "a value missing"));
    }

    // 'part' + 'part', as long texts are split over lines.
    String ReadConcatenatedString()
    {
        String text = m_token.text;
        Advance();
        while (AtSymbol('+')) {
            Advance();
            if (m_token.kind != Token::Kind::Text)
                Fail(Tr("Layout", "no string after '+'"));
            text += m_token.text;
            Advance();
        }
        return text;
    }

    TDescriptionValue ReadSet()
    {
        TDescriptionValue value;
        value.kind = TDescriptionValue::Kind::Set;
        Advance();
        while (!AtSymbol(']')) {
            value.items.push_back(ExpectWord(Tr("Layout", "a member of the set")));
            // An empty set gives no items, and a comma right before the bracket is accepted. At
            // the end of the text ExpectWord fails, which ends the loop.
            if (!AtSymbol(']'))
                ExpectSymbol(',');
        }
        Advance();
        return value;
    }

    TDescriptionValue ReadList()
    {
        TDescriptionValue value;
        value.kind = TDescriptionValue::Kind::List;
        Advance();
        while (!AtSymbol(')')) {
            if (m_token.kind != Token::Kind::Text)
                Fail(Tr("Layout", "the list has no string"));
            // Items have no separator: ('a' 'b') gives two strings, ('a' + 'b') one.
            value.items.push_back(ReadConcatenatedString());
        }
        Advance();
        return value;
    }

    Lexer m_lexer;
    TComponent* m_root;
    TPublished m_published;
    Token m_token;
};

} // namespace

void ReadComponentDescription(const String& text, const String& source, TComponent* root)
{
    Reader reader(text, source, root);
    reader.ReadRoot();
}
