#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

#include <deque>
#include <memory>
#include <vector>

// A small HTML document tree built by an HTML5-conformant parser, so that the tree (and every
// text position derived from it) matches what a browser builds from the same markup. Nodes can
// be copied into another document, their text replaced and the tree serialised back to HTML.
// The parser in use stays behind this class.
class HtmlDocument
{
public:
    enum class NodeType : quint8 { Document, Element, Text, Comment };
    enum class Namespace : quint8 { Html, Svg, MathMl };
    // The elements that the application tells apart; every other element is Other.
    enum class Tag : quint8 {
        Other,
        Html,
        Head,
        Body,
        Br,
        Address,
        Blockquote,
        Dd,
        Div,
        H1,
        H2,
        H3,
        H4,
        H5,
        H6,
        Hr,
        Li,
        P,
        B,
        Strong,
        I,
        U,
    };

    struct Attribute
    {
        QString name; // qualified name, "xlink:href" for namespaced attributes
        QString value;
    };

    class Node
    {
    public:
        NodeType type() const { return m_type; }
        Tag tag() const { return m_tag; }
        Namespace elementNamespace() const { return m_namespace; }
        bool isElement() const { return m_type == NodeType::Element; }
        bool isText() const { return m_type == NodeType::Text; }
        bool isElement(Tag tag) const { return m_type == NodeType::Element && m_tag == tag; }
        // The local name of an element.
        const QString &name() const { return m_name; }
        // The data of a text or comment node.
        const QString &text() const { return m_text; }
        const QVector<Attribute> &attributes() const { return m_attributes; }
        Node *parent() const { return m_parent; }
        // The children in the tree. A template element shows none: its content is kept apart
        // and only serialised.
        const std::vector<Node *> &children() const { return m_children; }
        bool hasChildren() const { return !m_children.empty(); }
        // A number unique within the document, below nodeCount(); usable as an index into
        // side tables.
        int index() const { return m_index; }

    private:
        friend class HtmlDocument;
        friend class HtmlDocumentBuilder;

        QString m_name;
        QString m_text;
        QVector<Attribute> m_attributes;
        std::vector<Node *> m_children;
        std::vector<Node *> m_templateContent;
        Node *m_parent = nullptr;
        int m_index = 0;
        NodeType m_type = NodeType::Document;
        Tag m_tag = Tag::Other;
        Namespace m_namespace = Namespace::Html;
        bool m_isTemplate = false;
    };

    // An empty document: a document node without children.
    HtmlDocument();
    ~HtmlDocument();
    HtmlDocument(const HtmlDocument &) = delete;
    HtmlDocument &operator=(const HtmlDocument &) = delete;

    // Parses a whole HTML document from UTF-8; null when the parser fails. Markup nested more
    // than 400 levels deep is flattened first: the start tags beyond that depth, with their end
    // tags, are left out (their text stays).
    static std::unique_ptr<HtmlDocument> parse(const QByteArray &utf8);

    Node *root() { return m_root; }
    const Node *root() const { return m_root; }
    // The body element of the html element; null when there is none (a frameset document).
    const Node *body() const;
    Node *body() { return const_cast<Node *>(static_cast<const HtmlDocument *>(this)->body()); }
    int nodeCount() const { return static_cast<int>(m_nodes.size()); }

    // Appends to parent a copy of source (of any document) without its children; a template
    // element's content is copied whole.
    Node *appendCopy(Node *parent, const Node &source);
    void setText(Node *node, const QString &text);
    // Takes the node, with its descendants, out of the tree.
    void removeNode(Node *node);

    // The HTML serialisation of everything below the document node.
    QString serialize() const;
    // The HTML serialisation of a node and its descendants.
    static void serializeNode(const Node *node, QString &out);

private:
    friend class HtmlDocumentBuilder;

    Node *createNode();
    Node *cloneInto(std::vector<Node *> &list, Node *parent, const Node &source);

    std::deque<Node> m_nodes;
    Node *m_root = nullptr;
};
