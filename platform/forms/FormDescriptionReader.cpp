// The form-description reader: a small parser and the table of component classes it can create.
#include "platform/forms/FormDescriptionReader.h"

#include "platform/forms/FormResources.h"
#include "platform/forms/TButton.h"
#include "platform/forms/TForm.h"
#include "platform/forms/TImage.h"
#include "platform/forms/TLabel.h"
#include "platform/forms/TPanel.h"
#include "platform/forms/TTimer.h"
#include "platform/runtime/Exception.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Texts.h"

#include <cctype>
#include <memory>

namespace kv {

namespace {

// Builds a form's component tree from its text description. Load finds the text and hands a Parser
// to a Reader, which walks the nested objects recursively: ReadObject applies properties and
// passes each nested object to ReadChild, which creates it from the class table and calls
// ReadObject again. The form owns every component at whatever depth, while visual nesting is set
// separately through SetParent. Loaded calls and anchor references wait until the whole tree has
// been read.
struct ComponentClass {
    const char* name;
    TComponent& (*create)(TForm& owner);
};

// Gives CreateComponent one plain signature for all classes, so that its address fits the table.
template <class T> TComponent& Create(TForm& owner)
{
    return CreateComponent<T>(owner);
}

constexpr ComponentClass ComponentClasses[] = {
    {"TImage", Create<TImage>},
    {"TLabel", Create<TLabel>},
    {"TPanel", Create<TPanel>},
    {"TButton", Create<TButton>},
    {"TTimer", Create<TTimer>},
};

// Raised for a description the program itself carries, so a fault here is the developer's.
[[noreturn]] void Malformed(std::string_view component, std::string_view property, std::string_view why)
{
    throw Exception(FormatText(Texts::ReadingError, {component, ".", property, why}), "form description");
}

// A cursor over text it does not own. Line breaks count as blanks, so a property ends where its
// value ends, not at the end of its line.
class Parser {
public:
    explicit Parser(std::string_view text)
        : m_text(text)
    {
    }

    bool AtEnd()
    {
        SkipBlanks();
        return m_pos >= m_text.size();
    }

    // Returns an empty string, without advancing past the character, when the next one cannot
    // belong to a word; ReadObject relies on this to detect bad or truncated text.
    std::string Word()
    {
        SkipBlanks();
        const std::size_t start = m_pos;
        while (m_pos < m_text.size()
            && (std::isalnum((unsigned char)m_text[m_pos]) || m_text[m_pos] == '_' || m_text[m_pos] == '.'))
            ++m_pos;
        return std::string(m_text.substr(start, m_pos - start));
    }

    void Expect(char c)
    {
        SkipBlanks();
        if (m_pos >= m_text.size() || m_text[m_pos] != c)
            Malformed("", "", std::string("'") + c + "' expected");
        ++m_pos;
    }

    // Moves past blanks but leaves the character itself unread.
    bool Peek(char c)
    {
        SkipBlanks();
        return m_pos < m_text.size() && m_text[m_pos] == c;
    }

    // The first character decides the kind: a quote, a bracket, a minus or digit, and otherwise an
    // identifier.
    DescribedValue Value()
    {
        SkipBlanks();
        DescribedValue value;
        if (Peek('\'')) {
            value.kind = DescribedValue::Kind::String;
            value.text = QuotedString();
        } else if (Peek('[')) {
            Expect('[');
            value.kind = DescribedValue::Kind::Set;
            // "[]" gives no items; "[akLeft, akTop]" gives two. Two words without a comma between
            // them raise "bad set".
            while (!Peek(']')) {
                value.items.push_back(Word());
                if (Peek(','))
                    Expect(',');
                else if (!Peek(']'))
                    Malformed("", "", "bad set");
            }
            Expect(']');
        } else if (Peek('-') || (m_pos < m_text.size() && std::isdigit((unsigned char)m_text[m_pos]))) {
            value.kind = DescribedValue::Kind::Integer;
            const bool negative = Peek('-');
            if (negative)
                ++m_pos;
            // Word takes letters too, so "0x1F" arrives whole and is read in base 16, giving 31.
            // For "-12" the sign is already consumed and is applied by the multiplication.
            const std::string digits = Word();
            value.integer
                = std::stoll(digits, nullptr, digits.starts_with("0x") ? 16 : 10) * (negative ? -1 : 1);
        } else {
            value.kind = DescribedValue::Kind::Identifier;
            value.text = Word();
        }
        return value;
    }

private:
    void SkipBlanks()
    {
        while (m_pos < m_text.size() && std::isspace((unsigned char)m_text[m_pos]))
            ++m_pos;
    }

    // 'text' with '' standing for one quote.
    std::string QuotedString()
    {
        std::string text;
        // Steps over the opening quote, which Value has already peeked at. 'it''s' yields it's: a
        // doubled quote adds one and skips two characters, a single one ends the text.
        ++m_pos;
        while (m_pos < m_text.size()) {
            if (m_text[m_pos] == '\'') {
                if (m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '\'') {
                    text += '\'';
                    m_pos += 2;
                    continue;
                }
                ++m_pos;
                return text;
            }
            text += m_text[m_pos++];
        }
        Malformed("", "", "unterminated string");
    }

    std::string_view m_text;
    std::size_t m_pos = 0;
};

class Reader : public DescriptionContext {
public:
    explicit Reader(TForm& form)
        : m_form(form)
    {
    }

    // Components call this back from SetDescribedProperty, as TButton does for OnClick. An unknown
    // handler stops the load instead of leaving the event unset.
    TNotifyEvent Method(std::string_view name) override
    {
        TNotifyEvent method = m_form.PublishedMethod(name);
        if (!method)
            Malformed(m_component, name, "no such method");
        return method;
    }

    // The root object describes the form itself; nested objects are its components.
    void ReadObject(Parser& parser, TComponent& target, TControl* parent)
    {
        while (true) {
            const std::string word = parser.Word();
            if (word == "end")
                return;
            if (word == "object") {
                ReadChild(parser, parent);
                continue;
            }
            // The end of the text also lands here, so a missing "end" raises instead of looping
            // forever.
            if (word.empty())
                Malformed(m_component, "", "unexpected text");
            parser.Expect('=');
            const DescribedValue value = parser.Value();
            if (!target.SetDescribedProperty(word, value, *this))
                Malformed(target.Name(), word, "unknown property");
        }
    }

    void ReadChild(Parser& parser, TControl* parent)
    {
        const std::string name = parser.Word();
        parser.Expect(':');
        const std::string className = parser.Word();
        TComponent* component = nullptr;
        for (const auto& entry : ComponentClasses)
            if (className == entry.name)
                component = &entry.create(m_form);
        if (!component)
            Malformed(name, className, "unknown class");
        // Named before its properties are read, because the "unknown property" message takes the
        // name from the component.
        component->SetName(name);
        auto* control = dynamic_cast<TControl*>(component);
        // Without a parent the control stays directly on the form, where its constructor put it.
        if (control && parent)
            control->SetParent(parent);
        m_form.BindPublishedField(name, component);
        const std::string outer = m_component;
        m_component = name;
        // A component that is not a control passes its own parent on, so controls nested in it
        // still get a visual parent.
        ReadObject(parser, *component, control ? control : parent);
        m_component = outer;
    }

private:
    TForm& m_form;
    // The object being read, for error messages. ReadChild restores the outer name afterwards,
    // since more properties of the outer object may follow a nested one.
    std::string m_component;
};

void TakeAnchorReferences(const std::vector<TControl*>& controls, int width, int height)
{
    for (TControl* control : controls) {
        control->TakeAnchorReference(width, height);
        TakeAnchorReferences(control->Controls(), control->Width(), control->Height());
    }
}

} // namespace

void FormDescriptionReader::Load(TForm& form, std::string_view className)
{
    std::string resourceName(className);
    // Descriptions are looked up in upper case, so they must be registered that way.
    for (char& c : resourceName)
        c = char(std::toupper((unsigned char)c));
    const std::string* text = FindFormDescription(resourceName);
    if (!text)
        throw Exception(FormatText(Texts::ResourceNotFound, {className}), "no form description");

    Parser parser(*text);
    Reader reader(form);
    if (parser.Word() != "object")
        Malformed(className, "", "'object' expected");
    form.SetName(parser.Word());
    parser.Expect(':');
    // The root's class name is only stepped over: the form already exists.
    parser.Word();
    reader.ReadObject(parser, form, nullptr);

    // Nested components are included, as the form owns them all. The count is read again on each
    // pass, so components added by a Loaded call get theirs too.
    for (int i = 0; i < form.ComponentCount(); ++i)
        form.Components(i)->Loaded();
    // Must follow the reading: the distances are only right once parent and control have their
    // described sizes.
    TakeAnchorReferences(form.Controls(), form.ClientWidth(), form.ClientHeight());
}

} // namespace kv
