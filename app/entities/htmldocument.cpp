#include "htmldocument.h"

#include <QDebug>
#include <QHash>
#include <QSet>

#include <gumbo.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <utility>
#include <vector>

namespace {

using Tag = HtmlDocument::Tag;

Tag tagOf(GumboTag tag)
{
    switch (tag) {
    case GUMBO_TAG_HTML:
        return Tag::Html;
    case GUMBO_TAG_HEAD:
        return Tag::Head;
    case GUMBO_TAG_BODY:
        return Tag::Body;
    case GUMBO_TAG_BR:
        return Tag::Br;
    case GUMBO_TAG_ADDRESS:
        return Tag::Address;
    case GUMBO_TAG_BLOCKQUOTE:
        return Tag::Blockquote;
    case GUMBO_TAG_DD:
        return Tag::Dd;
    case GUMBO_TAG_DIV:
        return Tag::Div;
    case GUMBO_TAG_H1:
        return Tag::H1;
    case GUMBO_TAG_H2:
        return Tag::H2;
    case GUMBO_TAG_H3:
        return Tag::H3;
    case GUMBO_TAG_H4:
        return Tag::H4;
    case GUMBO_TAG_H5:
        return Tag::H5;
    case GUMBO_TAG_H6:
        return Tag::H6;
    case GUMBO_TAG_HR:
        return Tag::Hr;
    case GUMBO_TAG_LI:
        return Tag::Li;
    case GUMBO_TAG_P:
        return Tag::P;
    case GUMBO_TAG_B:
        return Tag::B;
    case GUMBO_TAG_STRONG:
        return Tag::Strong;
    case GUMBO_TAG_I:
        return Tag::I;
    case GUMBO_TAG_U:
        return Tag::U;
    default:
        return Tag::Other;
    }
}

// The names of the tags the parser knows, made once so that elements share them.
const QString &knownTagName(GumboTag tag)
{
    static const std::array<QString, GUMBO_TAG_LAST + 1> names = [] {
        std::array<QString, GUMBO_TAG_LAST + 1> result;
        for (int i = 0; i < GUMBO_TAG_LAST; ++i)
            result[i] = QString::fromLatin1(gumbo_normalized_tagname(static_cast<GumboTag>(i)));
        return result;
    }();
    return names[tag];
}

QString elementName(const GumboElement &element)
{
    if (element.tag != GUMBO_TAG_UNKNOWN) {
        if (element.tag_namespace == GUMBO_NAMESPACE_SVG && element.original_tag.length > 0) {
            GumboStringPiece piece = element.original_tag;
            gumbo_tag_from_original_text(&piece);
            if (const char *svgName = gumbo_normalize_svg_tagname(&piece))
                return QString::fromLatin1(svgName);
        }
        return knownTagName(element.tag);
    }
    GumboStringPiece piece = element.original_tag;
    gumbo_tag_from_original_text(&piece);
    QString name = QString::fromUtf8(piece.data, static_cast<int>(piece.length)).toLower();
    if (element.tag_namespace == GUMBO_NAMESPACE_SVG) {
        if (const char *svgName = gumbo_normalize_svg_tagname(&piece))
            name = QString::fromLatin1(svgName);
    }
    return name;
}

QString attributeName(const GumboAttribute &attribute)
{
    const QString name = QString::fromUtf8(attribute.name);
    if (name.contains(QLatin1Char(':')))
        return name;
    switch (attribute.attr_namespace) {
    case GUMBO_ATTR_NAMESPACE_XLINK:
        return QLatin1String("xlink:") + name;
    case GUMBO_ATTR_NAMESPACE_XML:
        return QLatin1String("xml:") + name;
    case GUMBO_ATTR_NAMESPACE_XMLNS:
        return name == QLatin1String("xmlns") ? name : QLatin1String("xmlns:") + name;
    default:
        return name;
    }
}

HtmlDocument::Namespace namespaceOf(GumboNamespaceEnum ns)
{
    switch (ns) {
    case GUMBO_NAMESPACE_SVG:
        return HtmlDocument::Namespace::Svg;
    case GUMBO_NAMESPACE_MATHML:
        return HtmlDocument::Namespace::MathMl;
    default:
        return HtmlDocument::Namespace::Html;
    }
}

bool isVoidElement(const HtmlDocument::Node *node)
{
    if (node->elementNamespace() != HtmlDocument::Namespace::Html)
        return false;
    static const QSet<QString> names
        = {QStringLiteral("area"),    QStringLiteral("base"),  QStringLiteral("basefont"),
           QStringLiteral("bgsound"), QStringLiteral("br"),    QStringLiteral("col"),
           QStringLiteral("embed"),   QStringLiteral("frame"), QStringLiteral("hr"),
           QStringLiteral("img"),     QStringLiteral("input"), QStringLiteral("keygen"),
           QStringLiteral("link"),    QStringLiteral("meta"),  QStringLiteral("param"),
           QStringLiteral("source"),  QStringLiteral("track"), QStringLiteral("wbr")};
    return names.contains(node->name());
}

bool isRawTextParent(const HtmlDocument::Node *node)
{
    if (!node || node->type() != HtmlDocument::NodeType::Element
        || node->elementNamespace() != HtmlDocument::Namespace::Html)
        return false;
    static const QSet<QString> names = {QStringLiteral("style"),    QStringLiteral("script"),
                                        QStringLiteral("xmp"),      QStringLiteral("iframe"),
                                        QStringLiteral("noembed"),  QStringLiteral("noframes"),
                                        QStringLiteral("plaintext")};
    return names.contains(node->name());
}

void appendEscaped(QString &out, const QString &text, bool attributeMode)
{
    const QChar *begin = text.constData();
    const QChar *end = begin + text.size();
    const QChar *run = begin;
    for (const QChar *c = begin; c != end; ++c) {
        const char16_t u = c->unicode();
        const char *replacement = nullptr;
        switch (u) {
        case u'&':
            replacement = "&amp;";
            break;
        case 0x00A0:
            replacement = "&nbsp;";
            break;
        case u'"':
            if (attributeMode)
                replacement = "&quot;";
            break;
        case u'<':
            if (!attributeMode)
                replacement = "&lt;";
            break;
        case u'>':
            if (!attributeMode)
                replacement = "&gt;";
            break;
        default:
            break;
        }
        if (replacement) {
            out.append(run, static_cast<int>(c - run));
            out.append(QLatin1String(replacement));
            run = c + 1;
        }
    }
    out.append(run, static_cast<int>(end - run));
}

// Markup nested deeper than this is flattened before it is parsed: the parser's work grows with
// the square of the depth and the tree's destruction recurses once per level.
constexpr int maxNestingDepth = 400;

bool isSpaceByte(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

using NameSet = QSet<QByteArray>;

// The elements that the HTML parser treats as special: end tags of other elements do not close
// anything beyond them.
const NameSet &specialElements()
{
    static const NameSet names = {"address",
                                  "applet",
                                  "area",
                                  "article",
                                  "aside",
                                  "base",
                                  "basefont",
                                  "bgsound",
                                  "blockquote",
                                  "body",
                                  "br",
                                  "button",
                                  "caption",
                                  "center",
                                  "col",
                                  "colgroup",
                                  "dd",
                                  "details",
                                  "dir",
                                  "div",
                                  "dl",
                                  "dt",
                                  "embed",
                                  "fieldset",
                                  "figcaption",
                                  "figure",
                                  "footer",
                                  "form",
                                  "frame",
                                  "frameset",
                                  "h1",
                                  "h2",
                                  "h3",
                                  "h4",
                                  "h5",
                                  "h6",
                                  "head",
                                  "header",
                                  "hgroup",
                                  "hr",
                                  "html",
                                  "iframe",
                                  "img",
                                  "input",
                                  "keygen",
                                  "li",
                                  "link",
                                  "listing",
                                  "main",
                                  "marquee",
                                  "menu",
                                  "meta",
                                  "nav",
                                  "noembed",
                                  "noframes",
                                  "noscript",
                                  "object",
                                  "ol",
                                  "p",
                                  "param",
                                  "plaintext",
                                  "pre",
                                  "script",
                                  "section",
                                  "select",
                                  "source",
                                  "style",
                                  "summary",
                                  "table",
                                  "tbody",
                                  "td",
                                  "template",
                                  "textarea",
                                  "tfoot",
                                  "th",
                                  "thead",
                                  "title",
                                  "tr",
                                  "track",
                                  "ul",
                                  "wbr",
                                  "xmp",
                                  "mi",
                                  "mo",
                                  "mn",
                                  "ms",
                                  "mtext",
                                  "annotation-xml",
                                  "foreignobject",
                                  "desc"};
    return names;
}

// The elements that bound the scope in which an end tag or an implied end finds its element.
const NameSet &scopeBoundaries()
{
    static const NameSet names
        = {"applet",         "caption",       "html", "table", "td",  "th",   "marquee",
           "object",         "template",      "mi",   "mo",    "mn",  "ms",   "mtext",
           "annotation-xml", "foreignobject", "desc", "title", "svg", "math", "button"};
    return names;
}

// Start tags that close an open paragraph.
const NameSet &paragraphClosers()
{
    static const NameSet names = {"address",  "article",    "aside",   "blockquote", "center",
                                  "details",  "dialog",     "dir",     "div",        "dl",
                                  "fieldset", "figcaption", "figure",  "footer",     "header",
                                  "hgroup",   "main",       "menu",    "nav",        "ol",
                                  "p",        "section",    "summary", "ul",         "h1",
                                  "h2",       "h3",         "h4",      "h5",         "h6",
                                  "pre",      "listing",    "form",    "li",         "dd",
                                  "dt",       "plaintext",  "hr",      "xmp"};
    return names;
}

// Elements that never hold others, and those that the parser never opens twice.
bool opensNoLevel(const QByteArray &name)
{
    static const NameSet names = {"area",  "base",  "basefont", "bgsound", "br",    "col",
                                  "embed", "frame", "hr",       "img",     "input", "keygen",
                                  "link",  "meta",  "param",    "source",  "track", "wbr",
                                  "html",  "head",  "body",     "frameset"};
    return names.contains(name);
}

bool isHeading(const QByteArray &name)
{
    return name.size() == 2 && name.at(0) == 'h' && name.at(1) >= '1' && name.at(1) <= '6';
}

// The elements open at a point of the markup, innermost last, with a count per name so that a
// search for a name that is not open costs nothing.
class OpenElements
{
public:
    int size() const { return int(m_names.size()); }
    bool empty() const { return m_names.empty(); }
    const QByteArray &at(int k) const { return m_names[size_t(k)]; }
    const QByteArray &back() const { return m_names.back(); }
    bool has(const QByteArray &name) const { return m_counts.value(name) > 0; }
    void push(const QByteArray &name)
    {
        m_names.push_back(name);
        ++m_counts[name];
    }
    void truncate(int size)
    {
        while (this->size() > size) {
            --m_counts[m_names.back()];
            m_names.pop_back();
        }
    }

private:
    std::vector<QByteArray> m_names;
    QHash<QByteArray, int> m_counts;
};

// Closes the innermost open element named in `names`, unless `stops` says that an element
// before it bounds the search.
template<typename Stop>
void closeImplied(OpenElements &open, std::initializer_list<const char *> names, Stop stops)
{
    bool any = false;
    for (const char *name : names)
        any = any || open.has(name);
    if (!any)
        return;
    for (int k = open.size() - 1; k >= 0; --k) {
        for (const char *name : names) {
            if (open.at(k) == name) {
                open.truncate(k);
                return;
            }
        }
        if (stops(open.at(k)))
            return;
    }
}

// The end of a tag whose name ends at `at`: the position after its ">", -1 when the markup ends
// first. Attribute values in quotes may hold ">".
int endOfTag(const QByteArray &markup, int at)
{
    const int size = markup.size();
    while (at < size) {
        const char c = markup.at(at);
        if (c == '>')
            return at + 1;
        if (isSpaceByte(c) || c == '/') {
            ++at;
            continue;
        }
        ++at;
        while (at < size && !isSpaceByte(markup.at(at)) && markup.at(at) != '/'
               && markup.at(at) != '>' && markup.at(at) != '=')
            ++at;
        while (at < size && isSpaceByte(markup.at(at)))
            ++at;
        if (at >= size || markup.at(at) != '=')
            continue;
        ++at;
        while (at < size && isSpaceByte(markup.at(at)))
            ++at;
        if (at < size && (markup.at(at) == '"' || markup.at(at) == '\'')) {
            const int close = markup.indexOf(markup.at(at), at + 1);
            if (close < 0)
                return -1;
            at = close + 1;
        } else {
            while (at < size && !isSpaceByte(markup.at(at)) && markup.at(at) != '>')
                ++at;
        }
    }
    return -1;
}

// The markup with its nesting bounded by maxNestingDepth: the levels that the parser would open
// are followed tag by tag (implied ends and scopes as the parser has them, erring towards more
// depth), and start tags beyond the bound are left out with their end tags. Markup within the
// bound comes back unchanged.
QByteArray boundedNesting(const QByteArray &markup)
{
    OpenElements open;
    std::vector<QByteArray> dropped;
    std::vector<std::pair<int, int>> cuts;
    const NameSet &special = specialElements();
    const NameSet &boundaries = scopeBoundaries();
    const auto isSpecial = [&special](const QByteArray &name) { return special.contains(name); };
    const auto isBoundary = [&boundaries](const QByteArray &name) {
        return boundaries.contains(name);
    };
    const auto listStop = [&special](const QByteArray &name) {
        return special.contains(name) && name != "address" && name != "div" && name != "p";
    };
    const int size = markup.size();
    int at = 0;
    while ((at = markup.indexOf('<', at)) >= 0) {
        const int tagStart = at;
        if (markup.mid(at, 4) == "<!--") {
            // "<!-->" and "<!--->" end at once; otherwise at "-->" or "--!>".
            int end = -1;
            if (markup.mid(at + 4, 1) == ">")
                end = at + 5;
            else if (markup.mid(at + 4, 2) == "->")
                end = at + 6;
            else {
                const int plain = markup.indexOf("-->", at + 4);
                const int bang = markup.indexOf("--!>", at + 4);
                end = plain < 0 ? (bang < 0 ? -1 : bang + 4)
                                : (bang < 0 || plain < bang ? plain + 3 : bang + 4);
            }
            if (end < 0)
                break;
            at = end;
            continue;
        }
        const bool closing = at + 1 < size && markup.at(at + 1) == '/';
        const int nameAt = at + (closing ? 2 : 1);
        if (nameAt >= size || !isAsciiLetter(markup.at(nameAt))) {
            // Declarations, processing instructions and bogus end tags end at the next ">";
            // a lone "<" is text.
            if (nameAt < size && (closing || markup.at(nameAt) == '!' || markup.at(nameAt) == '?')) {
                const int end = markup.indexOf('>', nameAt);
                if (end < 0)
                    break;
                at = end + 1;
            } else {
                at = nameAt;
            }
            continue;
        }
        int nameEnd = nameAt;
        while (nameEnd < size && !isSpaceByte(markup.at(nameEnd)) && markup.at(nameEnd) != '/'
               && markup.at(nameEnd) != '>')
            ++nameEnd;
        const QByteArray name = markup.mid(nameAt, nameEnd - nameAt).toLower();
        const int tagEnd = endOfTag(markup, nameEnd);
        if (tagEnd < 0)
            break;
        at = tagEnd;

        if (closing) {
            if (!dropped.empty() && dropped.back() == name) {
                dropped.pop_back();
                cuts.emplace_back(tagStart, tagEnd);
                continue;
            }
            // A table's end tag closes its cells and rows, a cell's or a row's stops at its
            // table; another special element's end tag finds it within its scope, and any other
            // stops at the first special element.
            const bool ownSpecial = special.contains(name);
            const bool tablePart = name == "td" || name == "th" || name == "tr" || name == "tbody"
                                   || name == "thead" || name == "tfoot";
            const auto stops = [&](const QByteArray &element) {
                if (name == "table")
                    return element == "html" || element == "template";
                if (tablePart)
                    return element == "table" || element == "html" || element == "template";
                return ownSpecial ? isBoundary(element) : isSpecial(element);
            };
            for (int k = open.has(name) ? open.size() - 1 : -1; k >= 0; --k) {
                if (open.at(k) == name) {
                    open.truncate(k);
                    break;
                }
                if (stops(open.at(k)))
                    break;
            }
            continue;
        }

        if (paragraphClosers().contains(name))
            closeImplied(open, {"p"}, isBoundary);
        if (name == "li")
            closeImplied(open, {"li"}, listStop);
        else if (name == "dd" || name == "dt")
            closeImplied(open, {"dd", "dt"}, listStop);
        else if (name == "tr")
            closeImplied(open, {"tr"}, [](const QByteArray &n) {
                return n == "table" || n == "html" || n == "template";
            });
        else if (name == "td" || name == "th")
            closeImplied(open, {"td", "th"}, [](const QByteArray &n) {
                return n == "tr" || n == "table" || n == "html" || n == "template";
            });
        else if ((name == "option" || name == "optgroup") && !open.empty()
                 && open.back() == "option")
            open.truncate(open.size() - 1);
        if (name == "optgroup" && !open.empty() && open.back() == "optgroup")
            open.truncate(open.size() - 1);
        if (isHeading(name) && !open.empty() && isHeading(open.back()))
            open.truncate(open.size() - 1);
        if (opensNoLevel(name))
            continue;
        if (open.size() >= maxNestingDepth) {
            dropped.push_back(name);
            cuts.emplace_back(tagStart, tagEnd);
            continue;
        }
        open.push(name);
    }
    if (cuts.empty())
        return markup;
    qDebug() << "Markup nested deeper than" << maxNestingDepth << "levels flattened;" << cuts.size()
             << "tags left out";
    QByteArray flat;
    flat.reserve(markup.size());
    int from = 0;
    for (const auto &cut : cuts) {
        flat.append(markup.constData() + from, cut.first - from);
        from = cut.second;
    }
    flat.append(markup.constData() + from, size - from);
    return flat;
}

} // namespace

// Turns the parser's tree into an HtmlDocument. Adjacent text is joined into one text node, as
// a DOM built by the HTML parser holds it.
class HtmlDocumentBuilder
{
public:
    explicit HtmlDocumentBuilder(HtmlDocument &document)
        : m_document(document)
    {
    }

    void build(const GumboNode *gumboDocument)
    {
        std::vector<std::pair<const GumboNode *, HtmlDocument::Node *>> stack;
        pushChildren(stack, gumboDocument->v.document.children, m_document.m_root);
        while (!stack.empty()) {
            const auto [source, parent] = stack.back();
            stack.pop_back();
            switch (source->type) {
            case GUMBO_NODE_ELEMENT:
            case GUMBO_NODE_TEMPLATE: {
                const GumboElement &element = source->v.element;
                HtmlDocument::Node *node = m_document.createNode();
                node->m_type = HtmlDocument::NodeType::Element;
                node->m_tag = element.tag_namespace == GUMBO_NAMESPACE_HTML ? tagOf(element.tag)
                                                                            : Tag::Other;
                node->m_namespace = namespaceOf(element.tag_namespace);
                node->m_name = elementName(element);
                node->m_attributes.reserve(static_cast<int>(element.attributes.length));
                for (unsigned int i = 0; i < element.attributes.length; ++i) {
                    const auto *attribute = static_cast<const GumboAttribute *>(
                        element.attributes.data[i]);
                    node->m_attributes.append(
                        {attributeName(*attribute), QString::fromUtf8(attribute->value)});
                }
                attach(parent, node, source->type == GUMBO_NODE_TEMPLATE);
                pushChildren(stack, element.children, node);
                break;
            }
            case GUMBO_NODE_TEXT:
            case GUMBO_NODE_WHITESPACE:
            case GUMBO_NODE_CDATA: {
                const QString text = QString::fromUtf8(source->v.text.text);
                std::vector<HtmlDocument::Node *> &siblings = childList(parent);
                if (!siblings.empty() && siblings.back()->isText()) {
                    siblings.back()->m_text += text;
                } else {
                    HtmlDocument::Node *node = m_document.createNode();
                    node->m_type = HtmlDocument::NodeType::Text;
                    node->m_text = text;
                    attach(parent, node, false);
                }
                break;
            }
            case GUMBO_NODE_COMMENT: {
                HtmlDocument::Node *node = m_document.createNode();
                node->m_type = HtmlDocument::NodeType::Comment;
                node->m_text = QString::fromUtf8(source->v.text.text);
                attach(parent, node, false);
                break;
            }
            case GUMBO_NODE_DOCUMENT:
                break;
            }
        }
    }

private:
    // Children of a template element go to its content.
    static std::vector<HtmlDocument::Node *> &childList(HtmlDocument::Node *parent)
    {
        return parent->m_isTemplate ? parent->m_templateContent : parent->m_children;
    }

    static void attach(HtmlDocument::Node *parent, HtmlDocument::Node *node, bool isTemplate)
    {
        node->m_isTemplate = isTemplate;
        node->m_parent = parent;
        childList(parent).push_back(node);
    }

    static void pushChildren(std::vector<std::pair<const GumboNode *, HtmlDocument::Node *>> &stack,
                             const GumboVector &children, HtmlDocument::Node *parent)
    {
        for (unsigned int i = children.length; i > 0; --i)
            stack.emplace_back(static_cast<const GumboNode *>(children.data[i - 1]), parent);
    }

    HtmlDocument &m_document;
};

HtmlDocument::HtmlDocument()
{
    m_root = createNode();
    m_root->m_type = NodeType::Document;
}

HtmlDocument::~HtmlDocument() = default;

std::unique_ptr<HtmlDocument> HtmlDocument::parse(const QByteArray &utf8)
{
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0; // the application has no use for the parse error list
    const QByteArray markup = boundedNesting(utf8);
    GumboOutput *output = gumbo_parse_with_options(&options, markup.constData(),
                                                   static_cast<size_t>(markup.size()));
    if (!output)
        return nullptr;
    auto document = std::make_unique<HtmlDocument>();
    HtmlDocumentBuilder(*document).build(output->document);
    gumbo_destroy_output(&options, output);
    return document;
}

HtmlDocument::Node *HtmlDocument::createNode()
{
    m_nodes.emplace_back();
    Node *node = &m_nodes.back();
    node->m_index = static_cast<int>(m_nodes.size()) - 1;
    return node;
}

const HtmlDocument::Node *HtmlDocument::body() const
{
    for (const Node *child : m_root->m_children) {
        if (child->isElement(Tag::Html)) {
            for (const Node *grandChild : child->m_children) {
                if (grandChild->isElement(Tag::Body))
                    return grandChild;
            }
            return nullptr;
        }
    }
    return nullptr;
}

HtmlDocument::Node *HtmlDocument::cloneInto(std::vector<Node *> &list, Node *parent,
                                            const Node &source)
{
    Node *node = createNode();
    node->m_type = source.m_type;
    node->m_tag = source.m_tag;
    node->m_namespace = source.m_namespace;
    node->m_isTemplate = source.m_isTemplate;
    node->m_name = source.m_name;
    node->m_text = source.m_text;
    node->m_attributes = source.m_attributes;
    node->m_parent = parent;
    list.push_back(node);
    return node;
}

HtmlDocument::Node *HtmlDocument::appendCopy(Node *parent, const Node &source)
{
    Node *node = cloneInto(parent->m_children, parent, source);
    if (!source.m_isTemplate)
        return node;
    // A template's content is copied whole.
    std::vector<std::pair<const Node *, Node *>> stack;
    for (auto it = source.m_templateContent.rbegin(); it != source.m_templateContent.rend(); ++it)
        stack.emplace_back(*it, node);
    while (!stack.empty()) {
        const auto [original, parentCopy] = stack.back();
        stack.pop_back();
        Node *copy = cloneInto(parentCopy->m_isTemplate ? parentCopy->m_templateContent
                                                        : parentCopy->m_children,
                               parentCopy, *original);
        const std::vector<Node *> &children = original->m_isTemplate ? original->m_templateContent
                                                                     : original->m_children;
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.emplace_back(*it, copy);
    }
    return node;
}

void HtmlDocument::setText(Node *node, const QString &text)
{
    node->m_text = text;
}

void HtmlDocument::removeNode(Node *node)
{
    Node *parent = node->m_parent;
    if (!parent)
        return;
    std::vector<Node *> &list = parent->m_isTemplate ? parent->m_templateContent
                                                     : parent->m_children;
    list.erase(std::remove(list.begin(), list.end(), node), list.end());
    node->m_parent = nullptr;
}

QString HtmlDocument::serialize() const
{
    QString out;
    for (const Node *child : m_root->m_children)
        serializeNode(child, out);
    return out;
}

void HtmlDocument::serializeNode(const Node *top, QString &out)
{
    // Each entry is a node to open, or (closing) an element whose end tag is due.
    struct Step
    {
        const Node *node;
        bool closing;
    };
    std::vector<Step> stack{{top, false}};
    while (!stack.empty()) {
        const Step step = stack.back();
        stack.pop_back();
        const Node *node = step.node;
        if (step.closing) {
            out += QLatin1String("</");
            out += node->m_name;
            out += QLatin1Char('>');
            continue;
        }
        switch (node->m_type) {
        case NodeType::Document:
            for (auto it = node->m_children.rbegin(); it != node->m_children.rend(); ++it)
                stack.push_back({*it, false});
            break;
        case NodeType::Element: {
            out += QLatin1Char('<');
            out += node->m_name;
            for (const Attribute &attribute : node->m_attributes) {
                out += QLatin1Char(' ');
                out += attribute.name;
                out += QLatin1String("=\"");
                appendEscaped(out, attribute.value, true);
                out += QLatin1Char('"');
            }
            out += QLatin1Char('>');
            if (isVoidElement(node))
                break;
            const std::vector<Node *> &children = node->m_isTemplate ? node->m_templateContent
                                                                     : node->m_children;
            // A leading line feed in these elements is dropped by the parser: write one more so
            // that the markup parses back to the same text.
            if (node->m_namespace == Namespace::Html && !children.empty()
                && children.front()->isText() && children.front()->m_text.startsWith(u'\n')
                && (node->m_name == QLatin1String("pre") || node->m_name == QLatin1String("textarea")
                    || node->m_name == QLatin1String("listing")))
                out += QLatin1Char('\n');
            stack.push_back({node, true});
            for (auto it = children.rbegin(); it != children.rend(); ++it)
                stack.push_back({*it, false});
            break;
        }
        case NodeType::Text:
            if (isRawTextParent(node->m_parent))
                out += node->m_text;
            else
                appendEscaped(out, node->m_text, false);
            break;
        case NodeType::Comment:
            out += QLatin1String("<!--");
            out += node->m_text;
            out += QLatin1String("-->");
            break;
        }
    }
}
