/*
 * Builds a form's controls from XML in one forward pass. The root element is checked against the
 * published class, then ReadBody and ReadChild call each other down the tree, setting properties
 * and binding handlers in the order they appear. All methods share one tokenizer and look at its
 * current token, so an element's attributes must be read before the next token is. Containers have
 * their alignment held until the reader is destroyed, whether reading succeeded or not. What the
 * reader refuses is thrown as an ELayoutError, and the controls created before that are not undone
 * here.
 */
#include "LayoutReader.h"

#include "Form.h"
#include "Image.h"
#include "Panel.h"
#include "Resources.h"
#include "ScrollBox.h"
#include "XmlReader.h"
#include "qt/QtColors.h"

#include <functional>
#include <map>
#include <vector>

namespace Vcl {

ELayoutError::ELayoutError(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

namespace {

// Reading recurses once per level of nesting; no window needs more.
constexpr int maxNestingDepth = 64;

using ControlFactory = std::function<TControl *(TComponent *owner)>;

// The classes a nested object may name. The lookup is exact, so "timage" is not found.
const std::map<QString, ControlFactory> &ControlClasses()
{
    static const std::map<QString, ControlFactory> classes {
        {QStringLiteral("TScrollBox"), [](TComponent *owner) { return new TScrollBox(owner); }},
        {QStringLiteral("TImage"), [](TComponent *owner) { return new TImage(owner); }},
        {QStringLiteral("TPanel"), [](TComponent *owner) { return new TPanel(owner); }},
    };
    return classes;
}

class Reader {
public:
    Reader(TForm *form, const TPublishedObject &published, const QByteArray &xml)
        : m_form(form)
        , m_published(published)
        , m_className(QString::fromUtf8(
              published.Class().Name.data(), qsizetype(published.Class().Name.size())))
        , m_xml(std::string_view(xml.constData(), std::size_t(xml.size())))
    {
    }

    void Read()
    {
        TXmlReader::TToken token;
        // Comments and processing instructions may come before the root element; whatever else
        // comes first is left to the checks below.
        do
            token = m_xml.ReadNext();
        while (token == TXmlReader::TToken::Comment
            || token == TXmlReader::TToken::ProcessingInstruction);
        if (token == TXmlReader::TToken::Invalid)
            FailMalformed(QStringLiteral("the layout must start with an <object> element: "));
        if (m_xml.Name() != "object")
            Fail(QStringLiteral("the layout must start with an <object> element"));
        const QString className = Attribute("class");
        if (className != m_className)
            Fail(QStringLiteral("the layout is for class '%1', not '%2'")
                     .arg(className, m_className));
        m_form->SetName(Attribute("name").toStdString());
        // The form is held before its body is read, which makes it the first entry in the list and
        // so the first to be aligned.
        HoldAlignment(m_form);
        ReadBody(m_form, 0);
        // Only comments and processing instructions may follow; the reader checks it.
        while (m_xml.ReadNext() != TXmlReader::TToken::EndDocument)
            if (m_xml.HasError())
                FailMalformed({});
    }

    // Aligns every container once its whole tree is read, parents before their children.
    ~Reader()
    {
        // This also runs when an exception leaves Read, because the reader was fully constructed
        // by then, so each DisableAlign gets its EnableAlign.
        for (TWinControl *container : m_heldAlignment)
            container->EnableAlign();
    }

private:
    void HoldAlignment(TWinControl *container)
    {
        container->DisableAlign();
        m_heldAlignment.push_back(container);
    }

    // Takes the line from the tokenizer at the time of the call. Since it cannot return, a switch
    // case or a function with a result may end in it without a break or return.
    [[noreturn]] void Fail(const QString &message) const
    {
        throw ELayoutError(
            QStringLiteral("layout line %1: %2").arg(m_xml.LineNumber()).arg(message));
    }

    // The XML is not well-formed: the reader says where and why.
    [[noreturn]] void FailMalformed(const QString &prefix) const
    {
        // Both strings go into one arg call, so a "%3" that happened to be in the prefix would not
        // be replaced by the error text.
        throw ELayoutError(QStringLiteral("layout line %1: %2%3")
                               .arg(m_xml.ErrorLine())
                               .arg(prefix, Text(m_xml.Error())));
    }

    static QString Text(std::string_view text)
    {
        return QString::fromUtf8(text.data(), qsizetype(text.size()));
    }

    QString Attribute(std::string_view name) const
    {
        // An empty value is refused here too. Optional attributes, such as src, are therefore
        // asked of m_xml directly.
        const std::string_view value = m_xml.Attribute(name);
        if (value.empty())
            Fail(QStringLiteral("<%1> needs the attribute '%2'")
                     .arg(Text(m_xml.Name()), Text(name)));
        return Text(value);
    }

    // Steps to the next element inside the current one, past text, comments and processing
    // instructions; false at the current element's end.
    bool ReadNextStartElement()
    {
        for (;;) {
            // A property or nested object has consumed its own end tag by the time this is called
            // again, so an end tag met here closes the enclosing element.
            switch (m_xml.ReadNext()) {
            case TXmlReader::TToken::StartElement:
                return true;
            case TXmlReader::TToken::EndElement:
            case TXmlReader::TToken::EndDocument:
                return false;
            case TXmlReader::TToken::Invalid:
                FailMalformed({});
            case TXmlReader::TToken::Characters:
            case TXmlReader::TToken::Comment:
            case TXmlReader::TToken::ProcessingInstruction:
                break;
            }
        }
    }

    // The text of the element just started, up to its end; an element inside it is refused.
    QString ReadElementText()
    {
        // A comment can split the text: "Fo", a comment and "rm" give "Form". Converting from
        // UTF-8 only after joining treats the pieces as one string.
        std::string text;
        for (;;) {
            switch (m_xml.ReadNext()) {
            case TXmlReader::TToken::Characters:
                text += m_xml.Text();
                break;
            case TXmlReader::TToken::StartElement:
                Fail(QStringLiteral("a <property> holds text, not <%1>").arg(Text(m_xml.Name())));
            case TXmlReader::TToken::Invalid:
                FailMalformed({});
            case TXmlReader::TToken::EndElement:
            case TXmlReader::TToken::EndDocument:
                return Text(text);
            case TXmlReader::TToken::Comment:
            case TXmlReader::TToken::ProcessingInstruction:
                break;
            }
        }
    }

    // Elements take effect as they are met, so a property written after a nested object is set
    // when that object already exists.
    void ReadBody(TControl *control, int depth)
    {
        while (ReadNextStartElement()) {
            if (m_xml.Name() == "property")
                ReadProperty(control);
            else if (m_xml.Name() == "object")
                ReadChild(control, depth + 1);
            else
                Fail(QStringLiteral("unknown element <%1>").arg(Text(m_xml.Name())));
        }
    }

    void ReadChild(TControl *parent, int depth)
    {
        // The form's body is at depth 0 and its direct children at depth 1, so a control at depth
        // 64 is still read and one at 65 is refused.
        if (depth > maxNestingDepth)
            Fail(QStringLiteral("controls are nested deeper than %1 levels").arg(maxNestingDepth));
        // Null when the parent is not a TWinControl. The check waits until the class has been
        // looked up, so an unknown class is reported first.
        auto *container = ObjectCast<TWinControl>(parent);
        const QString className = Attribute("class");
        const QString name = Attribute("name");
        const auto factory = ControlClasses().find(className);
        if (factory == ControlClasses().end())
            Fail(QStringLiteral("unknown class '%1' for '%2'").arg(className, name));
        if (!container)
            Fail(QStringLiteral("'%1' cannot hold controls").arg(Text(parent->Name())));
        TControl *control = factory->second(m_form);
        control->SetName(name.toStdString());
        // Held before its body is read, so that its children are not aligned one by one as they
        // arrive.
        if (auto *held = ObjectCast<TWinControl>(control))
            HoldAlignment(held);
        control->SetParent(container);
        // The field is filled before the body is read, so code that a setter runs there already
        // finds the control in it.
        StoreInField(control);
        ReadBody(control, depth);
    }

    // Sets the form's published field of the same name, where it has one.
    void StoreInField(TControl *control)
    {
        const TPublishedField *field = m_published.Class().FindField(control->Name());
        // A control without a published field is still created and parented; only a field that
        // cannot take it is an error.
        if (!field)
            return;
        if (!field->Store(m_published.Instance(), control))
            Fail(QStringLiteral("field '%1' of %2 cannot hold a %3")
                     .arg(Text(control->Name()), m_className, Text(control->ClassType().Name)));
    }

    static std::string_view View(const QByteArray &bytes)
    {
        return {bytes.constData(), std::size_t(bytes.size())};
    }

    void ReadProperty(TControl *control)
    {
        // The attributes have to be fetched now: ReadElementText moves the tokenizer past the
        // start tag.
        const QString path = Attribute("name");
        const QString src = Text(m_xml.Attribute("src"));
        const QString graphic = Text(m_xml.Attribute("graphic"));
        const QString text = ReadElementText();
        const QStringList parts = path.split(u'.');
        TObject *target = control;
        // Each part but the last leads to a sub-object: "Font.Height" steps to Font and leaves
        // Height to be set on it. A plain "Caption" has one part and skips the loop, and split
        // gives at least one part, so last() has something to return.
        for (qsizetype i = 0; i + 1 < parts.size(); ++i)
            target = SubObject(target, parts[i], path);
        const QString &name = parts.last();
        const TPropertyInfo *property = FindProperty(target->ClassType(), name.toStdString());
        if (!property) {
            // A property of that name takes precedence over an event. Only undotted names are
            // tried as events: "OnClick" is, "Font.OnChange" is not.
            if (parts.size() == 1 && name.startsWith(u"On"))
                return BindEvent(control, name, text);
            Fail(QStringLiteral("%1 has no property '%2'").arg(Text(control->Name()), path));
        }
        if (!property->Set)
            Fail(QStringLiteral("property '%1' of %2 cannot be set")
                     .arg(path, Text(control->Name())));
        // The value's text or bytes live here while the setter reads them.
        QByteArray bytes;
        // A non-empty src supplies the value, and the element's text is then not converted.
        const TStoredValue value = src.isEmpty()
            ? Convert(*property, text, path, control, bytes)
            : ResourceValue(*property, src, graphic, path, bytes);
        property->Set(target, value);
        // Set reports no failure here, so the value is read back to find out whether the data was
        // accepted.
        if (property->Kind == TPropertyKind::Data && !property->ReadsBack(target, value))
            Fail(QStringLiteral("property '%1' of %2: the data is not valid")
                     .arg(path, Text(control->Name())));
        // A setting the layer cannot honour keeps its value, rather than pretending.
        if (property->Kind == TPropertyKind::Boolean && !property->ReadsBack(target, value))
            Fail(QStringLiteral("property '%1' of %2 cannot be %3 here")
                     .arg(path, Text(control->Name()), text));
    }

    TObject *SubObject(TObject *object, const QString &name, const QString &path)
    {
        const TPropertyInfo *property = FindProperty(object->ClassType(), name.toStdString());
        // An unknown name, a property that is no sub-object and a sub-object that is null all end
        // in the same error.
        TObject *sub = property && property->Object ? property->Object(object) : nullptr;
        if (!sub)
            Fail(
                QStringLiteral("'%1' in '%2' is not a part of %3").arg(name, path, NameOf(object)));
        return sub;
    }

    static QString NameOf(const TObject *object)
    {
        // A sub-object need not be a component; it then has no name to show and the message gets
        // an empty one.
        const auto *component = ObjectCast<TComponent>(object);
        return component ? Text(component->Name()) : QString();
    }

    void BindEvent(TControl *control, const QString &event, const QString &handler)
    {
        // Named variables keep the UTF-8 bytes alive for the views passed to the control.
        const QByteArray eventName = event.toUtf8();
        const QByteArray handlerName = handler.toUtf8();
        switch (control->BindEvent(View(eventName), m_published, View(handlerName))) {
        case BindResult::Bound:
            return;
        case BindResult::NoSuchEvent:
            Fail(QStringLiteral("%1 has no event '%2'").arg(Text(control->Name()), event));
        case BindResult::NoSuchHandler:
            Fail(QStringLiteral("%1 has no handler '%2' for %3.%4")
                     .arg(m_className, handler, Text(control->Name()), event));
        case BindResult::WrongParameters:
            Fail(QStringLiteral("handler '%1' does not take the parameters of %2.%3")
                     .arg(handler, Text(control->Name()), event));
        }
    }

    // Puts numbers, names, sets and colours in Integer and strings in Text. A string's Text only
    // views bytes, so the caller must keep that array until the setter has run.
    TStoredValue Convert(const TPropertyInfo &property, const QString &text, const QString &path,
        const TControl *control, QByteArray &bytes)
    {
        // It throws through Fail, so the code after each check can use the optional or number
        // without testing again.
        const auto wrongKind = [&](const char *kind) {
            Fail(QStringLiteral("property '%1' of %2 needs %3, not '%4'")
                     .arg(path, Text(control->Name()), QLatin1String(kind), text));
        };
        TStoredValue value;
        switch (property.Kind) {
        case TPropertyKind::Set: {
            // The brackets are only checked for here; they stay in the text that SetFromString
            // gets.
            if (!text.startsWith(u'[') || !text.endsWith(u']'))
                wrongKind("a set like [a, b]");
            const std::optional<int> set = SetFromString(property.Names, text.toStdString());
            if (!set)
                wrongKind("a set of known names");
            value.Integer = *set;
            return value;
        }
        case TPropertyKind::Enumeration: {
            const std::optional<int> named = EnumFromString(property.Names, text.toStdString());
            if (!named)
                wrongKind("a known name");
            value.Integer = *named;
            return value;
        }
        case TPropertyKind::Integer: {
            bool ok = false;
            // Read as decimal and within the range of int: "0x10" and "3000000000" both clear ok.
            value.Integer = text.toInt(&ok);
            if (!ok)
                wrongKind("an integer");
            return value;
        }
        case TPropertyKind::Boolean:
            // The spelling is exact, so "true" and "1" are refused.
            if (text != u"True" && text != u"False")
                wrongKind("True or False");
            value.Integer = text == u"True";
            return value;
        case TPropertyKind::String:
            bytes = text.toUtf8();
            value.Text = View(bytes);
            return value;
        case TPropertyKind::Color: {
            const std::optional<TColor> color = ColorFromString(text);
            if (!color)
                wrongKind("a colour");
            value.Integer = color->value;
            return value;
        }
        // Data is given through src and an object through dotted names, so neither has a text form
        // to convert.
        case TPropertyKind::Data:
        case TPropertyKind::Object:
            break;
        }
        Fail(QStringLiteral("property '%1' of %2 cannot be stored in a layout")
                 .arg(path, Text(control->Name())));
    }

    TStoredValue ResourceValue(const TPropertyInfo &property, const QString &src,
        const QString &graphic, const QString &path, QByteArray &bytes)
    {
        // The kind is tested before the lookup, so src on a property such as Caption fails even if
        // the resource exists.
        if (property.Kind != TPropertyKind::Data)
            Fail(QStringLiteral("property '%1' does not take data from a file").arg(path));
        const QByteArray name = src.toUtf8();
        const std::optional<std::span<const char>> found
            = FindResource(std::string_view(name.constData(), std::size_t(name.size())));
        if (!found)
            Fail(QStringLiteral("property '%1': no resource '%2'").arg(path, src));
        const QByteArray contents(found->data(), qsizetype(found->size()));
        // The result must go into the caller's array: value.Text points into it, and a local one
        // would be gone on return. Without a graphic class the file's contents are used unwrapped.
        bytes = graphic.isEmpty() ? contents : TPicture::StoredData(graphic.toLatin1(), contents);
        TStoredValue value;
        value.Text = View(bytes);
        return value;
    }

    TForm *m_form;
    // A reference, so the published object must outlive the reader.
    const TPublishedObject &m_published;
    const QString m_className;
    TXmlReader m_xml;
    // Filled in order of creation, which puts a parent ahead of its children. The pointers do not
    // own, so the containers must still exist when the destructor goes through them.
    std::vector<TWinControl *> m_heldAlignment;
};

} // namespace

void ReadLayout(TForm *form, const TPublishedObject &published, const QByteArray &xml)
{
    // The temporary reader dies at the end of this statement, so alignment is released before the
    // caller continues or sees an exception.
    Reader(form, published, xml).Read();
}

// Returns a copy of the resource's bytes, which the caller can keep independently of the resource.
QByteArray FindLayoutResource(const QString &className)
{
    const QByteArray name = className.toUtf8();
    if (const std::optional<std::span<const char>> layout
        = FindLayout(std::string_view(name.constData(), std::size_t(name.size()))))
        return QByteArray(layout->data(), qsizetype(layout->size()));
    throw ELayoutError(QStringLiteral("Resource %1 not found").arg(className));
}

} // namespace Vcl
