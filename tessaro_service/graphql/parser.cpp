#include "parser.h"

#include "lexer.h"

#include <charconv>
#include <cstdlib>

namespace tessaro::graphql {

namespace {

class ParserImpl
{
public:
    ParserImpl(std::string_view source, std::deque<std::string> &arena, const ParserLimits &limits)
        : m_lexer(source, arena)
        , m_limits(limits)
    {
        m_token = m_lexer.next();
    }

    void parseDocument(Document &document);
    Value parseValue(bool constant);
    void expectEnd()
    {
        if (m_token.kind != Tok::End)
            unexpected();
    }
    uint32_t fieldCount() const { return m_fieldCount; }
    uint32_t variableCount() const { return m_variableCount; }

private:
    struct DepthGuard
    {
        DepthGuard(ParserImpl &p)
            : parser(p)
        {
            if (++parser.m_depth > parser.m_limits.maxDepth)
                parser.m_lexer.fail("Document nesting is too deep.", parser.m_token.start);
        }
        ~DepthGuard() { --parser.m_depth; }
        ParserImpl &parser;
    };

    void advance() { m_token = m_lexer.next(); }
    // Counts the memory of the nodes built, so that a small text cannot fill the memory.
    void charge(size_t bytes)
    {
        m_memory += bytes;
        if (m_memory > m_limits.maxMemory)
            m_lexer.fail("Document needs more than " + std::to_string(m_limits.maxMemory >> 20)
                             + " MiB to parse.",
                         m_token.start);
    }
    bool peek(Tok kind) const { return m_token.kind == kind; }
    bool peekKeyword(std::string_view word) const
    {
        return m_token.kind == Tok::Name && m_token.value == word;
    }
    bool skip(Tok kind)
    {
        if (m_token.kind != kind)
            return false;
        advance();
        return true;
    }
    Token expect(Tok kind)
    {
        if (m_token.kind != kind)
            m_lexer.fail(std::string("Expected ") + tokenDescription(kind) + ", found "
                             + describe(m_token) + ".",
                         m_token.start);
        Token token = m_token;
        advance();
        return token;
    }
    void expectKeyword(std::string_view word)
    {
        if (!peekKeyword(word))
            m_lexer.fail("Expected \"" + std::string(word) + "\", found " + describe(m_token) + ".",
                         m_token.start);
        advance();
    }
    std::string describe(const Token &token) const
    {
        if (token.kind == Tok::Name)
            return "Name \"" + std::string(token.value) + "\"";
        if (token.kind == Tok::Int || token.kind == Tok::Float)
            return std::string(tokenDescription(token.kind)) + " \"" + std::string(token.value)
                   + "\"";
        return tokenDescription(token.kind);
    }
    [[noreturn]] void unexpected()
    {
        m_lexer.fail("Unexpected " + describe(m_token) + ".", m_token.start);
    }
    std::string_view parseName() { return expect(Tok::Name).value; }

    void parseOperation(Document &document);
    void parseFragment(Document &document);
    void skipTypeSystemDefinition(Document &document, bool hadDescription);
    void parseVariableDefinitions(std::vector<VariableDefinition> &out);
    void parseTypeNode(TypeNode &node);
    void parseDirectives(std::vector<Directive> &out, bool constant);
    void parseArguments(std::vector<Argument> &out, bool constant);
    void parseSelectionSet(SelectionSet &set);
    void parseSelection(Selection &selection);

    Lexer m_lexer;
    const ParserLimits &m_limits;
    Token m_token;
    size_t m_depth = 0;
    uint32_t m_fieldCount = 0;
    uint32_t m_variableCount = 0;
    size_t m_memory = 0;
};

bool isTypeSystemKeyword(std::string_view word)
{
    return word == "schema" || word == "scalar" || word == "type" || word == "interface"
           || word == "union" || word == "enum" || word == "input" || word == "directive"
           || word == "extend";
}

void ParserImpl::parseDocument(Document &document)
{
    if (peek(Tok::End))
        unexpected();
    while (!peek(Tok::End)) {
        if (peek(Tok::BraceL)) {
            parseOperation(document);
        } else if (peek(Tok::Name)) {
            const std::string_view word = m_token.value;
            if (word == "query" || word == "mutation" || word == "subscription")
                parseOperation(document);
            else if (word == "fragment")
                parseFragment(document);
            else if (isTypeSystemKeyword(word))
                skipTypeSystemDefinition(document, false);
            else
                unexpected();
        } else if (peek(Tok::String) || peek(Tok::BlockString)) {
            advance();
            if (!peek(Tok::Name) || !isTypeSystemKeyword(m_token.value))
                unexpected();
            skipTypeSystemDefinition(document, true);
        } else {
            unexpected();
        }
    }
}

void ParserImpl::parseOperation(Document &document)
{
    document.definitions.push_back({Definition::Kind::Operation, document.operations.size()});
    document.operations.emplace_back();
    OperationDefinition &operation = document.operations.back();
    operation.location = m_token.location;
    if (peek(Tok::BraceL)) {
        parseSelectionSet(operation.selectionSet);
        return;
    }
    const std::string_view word = m_token.value;
    operation.operation = word == "query"      ? OperationType::Query
                          : word == "mutation" ? OperationType::Mutation
                                               : OperationType::Subscription;
    advance();
    if (peek(Tok::Name))
        operation.name = parseName();
    parseVariableDefinitions(operation.variables);
    parseDirectives(operation.directives, false);
    parseSelectionSet(operation.selectionSet);
}

void ParserImpl::parseFragment(Document &document)
{
    document.definitions.push_back({Definition::Kind::Fragment, document.fragments.size()});
    document.fragments.emplace_back();
    FragmentDefinition &fragment = document.fragments.back();
    fragment.location = m_token.location;
    advance();
    if (peekKeyword("on"))
        unexpected();
    fragment.name = parseName();
    expectKeyword("on");
    fragment.typeConditionLocation = m_token.location;
    fragment.typeCondition = parseName();
    parseDirectives(fragment.directives, false);
    parseSelectionSet(fragment.selectionSet);
}

// Type system definitions are not executable; the parser reads over them so that validation
// can refuse them by name.
void ParserImpl::skipTypeSystemDefinition(Document &document, bool hadDescription)
{
    (void) hadDescription;
    document.definitions.push_back({Definition::Kind::Other, document.others.size()});
    document.others.emplace_back();
    OtherDefinition &other = document.others.back();
    other.location = m_token.location;
    other.keyword = m_token.value;
    advance();
    if (other.keyword == "extend" && peek(Tok::Name)) {
        other.keyword = m_token.value;
        advance();
    }
    if (other.keyword == "directive") {
        expect(Tok::At);
        other.name = parseName();
    } else if (other.keyword != "schema") {
        other.name = parseName();
    }
    const bool hasBody = other.keyword != "scalar" && other.keyword != "union"
                         && other.keyword != "directive";
    int depth = 0;
    while (!peek(Tok::End)) {
        if (depth == 0) {
            if (peek(Tok::BraceL) && !hasBody)
                break;
            if (peek(Tok::Name) && !hasBody
                && (m_token.value == "query" || m_token.value == "mutation"
                    || m_token.value == "subscription" || m_token.value == "fragment"
                    || isTypeSystemKeyword(m_token.value)))
                break;
            if ((peek(Tok::String) || peek(Tok::BlockString)) && !hasBody)
                break;
        }
        if (peek(Tok::BraceL) || peek(Tok::ParenL) || peek(Tok::BracketL)) {
            ++depth;
            if (depth > int(m_limits.maxDepth))
                m_lexer.fail("Document nesting is too deep.", m_token.start);
        } else if (peek(Tok::BraceR) || peek(Tok::ParenR) || peek(Tok::BracketR)) {
            if (--depth < 0)
                unexpected();
            if (depth == 0 && peek(Tok::BraceR) && hasBody) {
                advance();
                return;
            }
        }
        advance();
    }
}

void ParserImpl::parseVariableDefinitions(std::vector<VariableDefinition> &out)
{
    if (!skip(Tok::ParenL))
        return;
    do {
        out.emplace_back();
        VariableDefinition &definition = out.back();
        definition.index = m_variableCount++;
        definition.location = m_token.location;
        expect(Tok::Dollar);
        definition.name = parseName();
        expect(Tok::Colon);
        parseTypeNode(definition.type);
        if (skip(Tok::Equals)) {
            definition.hasDefault = true;
            definition.defaultValue = parseValue(true);
        }
        parseDirectives(definition.directives, true);
    } while (!skip(Tok::ParenR));
}

void ParserImpl::parseTypeNode(TypeNode &node)
{
    DepthGuard guard(*this);
    const Location location = m_token.location;
    TypeNode inner;
    if (skip(Tok::BracketL)) {
        inner.kind = TypeNode::Kind::List;
        inner.location = location;
        inner.ofType = std::make_unique<TypeNode>();
        parseTypeNode(*inner.ofType);
        expect(Tok::BracketR);
    } else {
        inner.kind = TypeNode::Kind::Named;
        inner.location = location;
        inner.name = parseName();
    }
    if (skip(Tok::Bang)) {
        node.kind = TypeNode::Kind::NonNull;
        node.location = location;
        node.ofType = std::make_unique<TypeNode>(std::move(inner));
    } else {
        node = std::move(inner);
    }
}

void ParserImpl::parseDirectives(std::vector<Directive> &out, bool constant)
{
    while (peek(Tok::At)) {
        charge(sizeof(Directive));
        out.emplace_back();
        Directive &directive = out.back();
        directive.location = m_token.location;
        advance();
        directive.name = parseName();
        parseArguments(directive.arguments, constant);
    }
}

void ParserImpl::parseArguments(std::vector<Argument> &out, bool constant)
{
    if (!skip(Tok::ParenL))
        return;
    do {
        charge(sizeof(Argument));
        out.emplace_back();
        Argument &argument = out.back();
        argument.location = m_token.location;
        argument.name = parseName();
        expect(Tok::Colon);
        argument.value = parseValue(constant);
    } while (!skip(Tok::ParenR));
}

void ParserImpl::parseSelectionSet(SelectionSet &set)
{
    DepthGuard guard(*this);
    set.location = m_token.location;
    expect(Tok::BraceL);
    do {
        charge(sizeof(Selection));
        set.selections.emplace_back();
        parseSelection(set.selections.back());
    } while (!skip(Tok::BraceR));
}

void ParserImpl::parseSelection(Selection &selection)
{
    selection.location = m_token.location;
    if (skip(Tok::Spread)) {
        if (peek(Tok::Name) && m_token.value != "on") {
            selection.kind = Selection::Kind::FragmentSpread;
            selection.name = parseName();
            parseDirectives(selection.directives, false);
            return;
        }
        selection.kind = Selection::Kind::InlineFragment;
        if (peekKeyword("on")) {
            advance();
            selection.name = parseName();
        }
        parseDirectives(selection.directives, false);
        charge(sizeof(SelectionSet));
        selection.selectionSet = std::make_unique<SelectionSet>();
        parseSelectionSet(*selection.selectionSet);
        return;
    }
    selection.kind = Selection::Kind::Field;
    selection.index = m_fieldCount++;
    selection.name = parseName();
    if (skip(Tok::Colon)) {
        selection.alias = selection.name;
        selection.name = parseName();
    }
    parseArguments(selection.arguments, false);
    parseDirectives(selection.directives, false);
    if (peek(Tok::BraceL)) {
        charge(sizeof(SelectionSet));
        selection.selectionSet = std::make_unique<SelectionSet>();
        parseSelectionSet(*selection.selectionSet);
    }
}

Value ParserImpl::parseValue(bool constant)
{
    Value value;
    value.location = m_token.location;
    switch (m_token.kind) {
    case Tok::BracketL: {
        DepthGuard guard(*this);
        value.kind = Value::Kind::List;
        advance();
        while (!skip(Tok::BracketR)) {
            charge(sizeof(Value));
            value.list.push_back(parseValue(constant));
            value.hasVariables = value.hasVariables || value.list.back().hasVariables;
        }
        return value;
    }
    case Tok::BraceL: {
        DepthGuard guard(*this);
        value.kind = Value::Kind::Object;
        constexpr size_t reserved = 8;
        charge(reserved * sizeof(ObjectField));
        value.fields.reserve(reserved);
        advance();
        while (!skip(Tok::BraceR)) {
            if (value.fields.size() >= reserved)
                charge(sizeof(ObjectField));
            value.fields.emplace_back();
            ObjectField &field = value.fields.back();
            field.location = m_token.location;
            field.name = parseName();
            expect(Tok::Colon);
            field.value = parseValue(constant);
            value.hasVariables = value.hasVariables || field.value.hasVariables;
        }
        return value;
    }
    case Tok::Int: {
        value.kind = Value::Kind::Int;
        value.text = m_token.value;
        const char *first = m_token.value.data();
        const char *last = first + m_token.value.size();
        auto result = std::from_chars(first, last, value.integer);
        value.intOverflow = result.ec != std::errc();
        value.number = value.intOverflow ? std::strtod(std::string(m_token.value).c_str(), nullptr)
                                         : double(value.integer);
        advance();
        return value;
    }
    case Tok::Float: {
        value.kind = Value::Kind::Float;
        value.text = m_token.value;
        value.number = std::strtod(std::string(m_token.value).c_str(), nullptr);
        advance();
        return value;
    }
    case Tok::String:
    case Tok::BlockString:
        value.kind = Value::Kind::String;
        value.text = m_token.value;
        advance();
        return value;
    case Tok::Name:
        if (m_token.value == "true" || m_token.value == "false") {
            value.kind = Value::Kind::Boolean;
            value.boolean = m_token.value == "true";
        } else if (m_token.value == "null") {
            value.kind = Value::Kind::Null;
        } else {
            value.kind = Value::Kind::Enum;
            value.text = m_token.value;
        }
        advance();
        return value;
    case Tok::Dollar:
        if (constant)
            unexpected();
        advance();
        value.kind = Value::Kind::Variable;
        value.hasVariables = true;
        value.text = parseName();
        return value;
    default:
        unexpected();
    }
}

} // namespace

const FragmentDefinition *Document::fragment(std::string_view name) const
{
    auto it = fragmentIndex.find(name);
    return it == fragmentIndex.end() ? nullptr : it->second;
}

ParseResult Parser::parse(std::string text, const ParserLimits &limits)
{
    ParseResult result;
    if (text.size() > limits.maxSize) {
        result.error
            = GraphqlError{"Syntax Error: Document is too large.", {Location{1, 1}}, {}, false};
        return result;
    }
    auto document = std::make_unique<Document>();
    document->source = std::move(text);
    try {
        ParserImpl parser(document->source, document->arena, limits);
        parser.parseDocument(*document);
        document->fieldCount = parser.fieldCount();
        document->variableCount = parser.variableCount();
        for (const FragmentDefinition &fragment : document->fragments)
            document->fragmentIndex.emplace(fragment.name, &fragment);
    } catch (const SyntaxError &error) {
        result.error = GraphqlError{error.message, {error.location}, {}, false};
        return result;
    }
    result.document = std::move(document);
    return result;
}

std::optional<Value> Parser::parseConstValue(std::string_view text, std::deque<std::string> &arena,
                                             std::string *errorMessage)
{
    ParserLimits limits;
    try {
        ParserImpl parser(text, arena, limits);
        Value value = parser.parseValue(true);
        parser.expectEnd();
        return value;
    } catch (const SyntaxError &error) {
        if (errorMessage)
            *errorMessage = error.message;
        return std::nullopt;
    }
}

} // namespace tessaro::graphql
