/*
 * Checks a parsed GraphQL document against a finished schema, collects the faults as errors and
 * leaves notes on the document about its fields and variables. Definitions are registered first,
 * then each body is walked once, recording the variables and fragment spreads it uses. Rules that
 * span definitions, such as cycles, variable usage and unused fragments, work on those recorded
 * facts afterwards. Field merging comes last and only for a document without errors, since it
 * depends on complete notes and on spreads without cycles. Errors go through one reporting method
 * that drops repeats and ends the run at the limit.
 */
#include "validator.h"

#include "validationnotes.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

// Section numbers in the comments refer to the GraphQL spec, October 2021 edition.

namespace tessaro::graphql {

namespace {

// Fields of one selection grouped by response name, in order.
using FieldGroups = std::vector<std::pair<std::string_view, std::vector<const Selection *>>>;

// Thrown by report() to leave however deep a walk at once and caught in run(). The errors
// collected so far survive because they are a member of the validator.
struct TooManyErrors
{};

// Counted in spreads, not fragments: a chain of 101 fragments has depth 100 and passes, one of 102
// is reported.
constexpr size_t kMaxSpreadDepth = 100;
// One allowance for the whole document, shared by its operations. Spreads and inline fragments use
// it up as well as fields.
constexpr size_t kMergeBudget = 1000000; // field visits while checking merges

// A variable found in an argument or input value. It is only recorded during the walk, because a
// fragment's variables are judged separately against each operation that reaches the fragment.
struct VariableUsage
{
    std::string_view name;
    const Type *type; // the type the position expects
    Location location;
    // True if the argument or input field has a default of its own, which lets a nullable variable
    // stand in a non-null position.
    bool locationHasDefault;
};

// What one operation or fragment definition refers to.
struct DefinitionFacts
{
    std::vector<VariableUsage> usages;
    std::vector<std::string_view> spreads; // fragment names, in order, repeats included
};

std::string quoted(std::string_view text)
{
    return "\"" + std::string(text) + "\"";
}

std::string printed(const Value &value)
{
    std::string out;
    printValue(out, value);
    return out;
}

// Compares two literals structurally for the merge check. List items must agree in order, while
// object fields may come in any order. Numbers are compared through their text, and an Int literal
// never equals a Float one, so 1 and 1.0 differ.
bool sameValue(const Value &a, const Value &b)
{
    if (a.kind != b.kind)
        return false;
    switch (a.kind) {
    case Value::Kind::Null:
        return true;
    case Value::Kind::Boolean:
        return a.boolean == b.boolean;
    case Value::Kind::Int:
    case Value::Kind::Float:
    case Value::Kind::String:
    case Value::Kind::Enum:
    case Value::Kind::Variable:
        return a.text == b.text;
    case Value::Kind::List:
        if (a.list.size() != b.list.size())
            return false;
        for (size_t i = 0; i < a.list.size(); ++i) {
            if (!sameValue(a.list[i], b.list[i]))
                return false;
        }
        return true;
    case Value::Kind::Object:
        if (a.fields.size() != b.fields.size())
            return false;
        // With equal field counts, finding each field of a in b is enough; no second pass from b
        // to a is made.
        for (const ObjectField &f : a.fields) {
            const Value *other = b.field(f.name);
            if (!other || !sameValue(f.value, *other))
                return false;
        }
        return true;
    }
    return false;
}

// Argument order is irrelevant: (a: 1, b: 2) equals (b: 2, a: 1). The one-way search relies on
// argument names being unique, which holds because merging is checked only after the walk found no
// errors.
bool sameArguments(const std::vector<Argument> &a, const std::vector<Argument> &b)
{
    if (a.size() != b.size())
        return false;
    for (const Argument &x : a) {
        auto it = std::find_if(b.begin(), b.end(),
                               [&](const Argument &y) { return y.name == x.name; });
        if (it == b.end() || !sameValue(x.value, it->value))
            return false;
    }
    return true;
}

// §5.8.5: may a variable of varType stand where locationType is expected?
bool typesCompatible(const Type *varType, const Type *locationType)
{
    // A non-null position needs a non-null variable at this level. The one exception, a default
    // that fills the gap, is handled by checkVariables before it calls this.
    if (locationType->isNonNull()) {
        if (!varType->isNonNull())
            return false;
        return typesCompatible(varType->ofType, locationType->ofType);
    }
    // A stricter variable fits a looser position. For [Int!]! used at [Int], the outer non-null is
    // dropped here, the lists are matched below, the inner Int! loses its non-null here too, and
    // Int meets Int.
    if (varType->isNonNull())
        return typesCompatible(varType->ofType, locationType);
    if (locationType->isList()) {
        if (!varType->isList())
            return false;
        return typesCompatible(varType->ofType, locationType->ofType);
    }
    // A list variable never fits a single-value position, even though a literal single value may
    // stand for a list.
    if (varType->isList())
        return false;
    // Both sides are named types by now, so comparing pointers works. Wrappers could not be
    // compared this way, since those of variable types are separate objects made by the notes.
    return varType == locationType;
}

// Calls found(first, repeat) for every item whose name an earlier item already had; a scan for
// short lists, a hash index for long ones.
template<typename Items, typename NameOf, typename Found>
void forEachDuplicate(const Items &items, NameOf nameOf, Found found)
{
    // Up to 16 items need at most 120 comparisons and no allocation.
    if (items.size() <= 16) {
        for (size_t i = 1; i < items.size(); ++i) {
            for (size_t j = 0; j < i; ++j) {
                if (nameOf(items[j]) == nameOf(items[i])) {
                    found(j, i);
                    // Stopping at the earliest match keeps both branches alike: for the names a,
                    // a, a the calls are found(0, 1) and found(0, 2).
                    break;
                }
            }
        }
        return;
    }
    std::unordered_map<std::string_view, size_t> first;
    for (size_t i = 0; i < items.size(); ++i) {
        // A failed emplace leaves the stored index alone, so it remains that of the first
        // occurrence.
        auto [it, inserted] = first.emplace(nameOf(items[i]), i);
        if (!inserted)
            found(it->second, i);
    }
}

// Holds the state of a single validation: run() is called once, then the errors and notes are
// moved out. Its maps hold views and pointers into the document, which must stay alive and unmoved
// meanwhile.
class ValidatorImpl
{
public:
    ValidatorImpl(Document &document, const Schema &schema, size_t maxErrors)
        : m_document(document)
        , m_schema(schema)
        , m_maxErrors(maxErrors)
        , m_notes(std::make_shared<ValidationNotes>(document))
    {
    }

    void run();
    std::vector<GraphqlError> takeErrors() { return std::move(m_errors); }
    std::shared_ptr<const ValidationNotes> takeNotes() { return std::move(m_notes); }

private:
    // Adds an error unless the same message with the same locations was already reported. May
    // throw TooManyErrors, so code after a call can't count on being reached.
    void report(std::string message, std::vector<Location> locations)
    {
        // A fragment spread in several places would report its own faults once per spread.
        std::string key = message;
        // Locations are part of the key, so the same fault at two places is still reported twice.
        for (const Location &l : locations)
            key += ":" + std::to_string(l.line) + "," + std::to_string(l.column);
        // Repeats are dropped before the limit is tested and so don't use it up.
        if (!m_reported.insert(std::move(key)).second)
            return;
        // With a limit of 100, the 101st distinct error is replaced by the notice and the list
        // ends with 101 entries.
        if (m_errors.size() >= m_maxErrors) {
            m_errors.push_back({"Too many validation errors, error limit reached. Validation "
                                "aborted.",
                                {},
                                {},
                                false});
            throw TooManyErrors();
        }
        m_errors.push_back({std::move(message), std::move(locations), {}, false});
    }

    void checkDefinitions();
    void checkBodies();
    void checkOperation(const OperationDefinition &operation, DefinitionFacts &facts);
    void checkFragment(const FragmentDefinition &fragment);
    void checkFragmentCycles();
    void checkVariables(const OperationDefinition &operation, const DefinitionFacts &facts);
    const Type *resolveTypeNode(const TypeNode &node);
    void collectReachable(const DefinitionFacts &facts, std::set<std::string_view> &reached);

    void checkSelectionSet(const SelectionSet &set, const Type *parent);
    void checkField(const Selection &selection, const Type *parent);
    void checkArguments(const std::vector<Argument> &given,
                        const std::vector<InputValueDefinition> &definitions,
                        const std::string &owner, bool isDirective, Location location);
    void checkDirectives(const std::vector<Directive> &directives, const char *where);
    void checkValue(const Value &value, const Type *type, bool locationHasDefault);

    // §5.3.2, for the cases an object-only schema can produce.
    void checkMerging(const std::vector<const SelectionSet *> &sets, const std::string &prefix);
    void collectFields(const SelectionSet &set, FieldGroups &groups,
                       std::unordered_map<std::string_view, size_t> &index,
                       std::set<std::string_view> &visitedFragments);

    Document &m_document;
    const Schema &m_schema;
    size_t m_maxErrors;
    std::vector<GraphqlError> m_errors;
    // Filled by checkDefinitions. For a repeated name it keeps the first fragment, and the later
    // steps treat that one as the fragment of this name.
    std::unordered_map<std::string_view, const FragmentDefinition *> m_fragments;
    // References to the entries stay valid when others are inserted, which collectReachable needs
    // while it holds pointers to them.
    std::unordered_map<std::string_view, DefinitionFacts> m_fragmentFacts;
    // Null outside checkOperation and checkFragment. Variable defaults are checked in that state,
    // so code that records facts has to test it first.
    DefinitionFacts *m_facts = nullptr; // of the definition being walked
    size_t m_mergeBudget = kMergeBudget;
    std::unordered_set<std::string> m_reported;
    // Shared because validate() hands the notes to the document, which keeps them after this
    // object is gone.
    std::shared_ptr<ValidationNotes> m_notes;
};

// Runs the phases in their required order: checkDefinitions fills the fragment map that
// checkBodies looks spreads up in, and merging reads the field notes that checkBodies writes.
void ValidatorImpl::run()
{
    try {
        checkDefinitions();
        checkBodies();
        // A cycle of fragments would send the merge recursion round without end until its budget
        // was gone. Cycles are errors, so such a document never gets here.
        if (m_errors.empty()) {
            for (const OperationDefinition &operation : m_document.operations)
                checkMerging({&operation.selectionSet}, std::string());
            // A document too large to check completely must not run: unchecked fields of one
            // response name could stand for different fields.
            if (m_mergeBudget == 0)
                report("The document is too complex to validate.", {});
        }
    } catch (const TooManyErrors &) {
    }
}

// §5.1.1 Executable Definitions, §5.2.1.1 Operation Name Uniqueness, §5.2.2.1 Lone Anonymous
// Operation, §5.5.1.1 Fragment Name Uniqueness.
void ValidatorImpl::checkDefinitions()
{
    for (const OtherDefinition &other : m_document.others) {
        if (other.keyword == "schema")
            report("The schema definition is not executable.", {other.location});
        else
            report("The " + quoted(other.name) + " definition is not executable.", {other.location});
    }
    std::unordered_map<std::string_view, const OperationDefinition *> names;
    size_t anonymous = 0;
    for (const OperationDefinition &operation : m_document.operations) {
        if (operation.name.empty()) {
            ++anonymous;
            continue;
        }
        // The map keeps the first operation of a name, so a third one is reported against the
        // first and not against the second.
        auto [it, inserted] = names.emplace(operation.name, &operation);
        if (!inserted)
            report("There can be only one operation named " + quoted(operation.name) + ".",
                   {it->second->location, operation.location});
    }
    // An anonymous operation is fine next to fragments but not next to another operation. Of two
    // anonymous ones both are reported.
    if (anonymous > 0 && m_document.operations.size() > 1) {
        for (const OperationDefinition &operation : m_document.operations) {
            if (operation.name.empty())
                report("This anonymous operation must be the only defined operation.",
                       {operation.location});
        }
    }
    for (const FragmentDefinition &fragment : m_document.fragments) {
        // A later fragment of the same name does not replace the first. Other checks compare
        // addresses with this entry to tell the two apart.
        auto [it, inserted] = m_fragments.emplace(fragment.name, &fragment);
        if (!inserted)
            report("There can be only one fragment named " + quoted(fragment.name) + ".",
                   {it->second->location, fragment.location});
    }
}

// §5.5.1.2 Fragment Spread Type Existence, §5.5.1.3 Fragments On Composite Types; the body of
// each fragment is checked once against its type condition.
void ValidatorImpl::checkFragment(const FragmentDefinition &fragment)
{
    DefinitionFacts &facts = m_fragmentFacts[fragment.name];
    // Going on with a duplicate would mix its spreads and variables into the facts of the first
    // fragment, which shares its name and therefore its entry.
    if (m_fragments[fragment.name] != &fragment)
        return; // a duplicate, already reported
    // From here on, spreads and variables met in the directives and the body are recorded for this
    // fragment.
    m_facts = &facts;
    checkDirectives(fragment.directives, "FRAGMENT_DEFINITION");
    const Type *type = m_schema.type(fragment.typeCondition);
    if (!type) {
        report("Unknown type " + quoted(fragment.typeCondition) + ".",
               {fragment.typeConditionLocation});
    } else if (!type->isComposite()) {
        report("Fragment " + quoted(fragment.name) + " cannot condition on non composite type "
                   + quoted(type->name) + ".",
               {fragment.typeConditionLocation});
    } else {
        checkSelectionSet(fragment.selectionSet, type);
    }
    m_facts = nullptr;
}

// §5.5.2.2 Fragment Spreads Must Not Form Cycles. Walked with an explicit stack: a hostile
// document may chain thousands of fragments. Without cycles, the longest chain of spreads is
// bounded too, so that everything that later follows spreads stays shallow.
void ValidatorImpl::checkFragmentCycles()
{
    // One fragment on the current path, with the position of the next spread to follow, so that
    // the loop can resume it after finishing a nested one.
    struct Frame
    {
        std::string_view name;
        size_t next;
    };
    std::unordered_map<std::string_view, size_t> depth; // finished fragments: longest chain
    // Maps each fragment of the current path to its index in the stack. Meeting one of these again
    // means a cycle.
    std::unordered_map<std::string_view, size_t> onPath;
    std::unordered_set<std::string_view> reported;
    bool cyclic = false;
    size_t deepest = 0;
    for (const FragmentDefinition &root : m_document.fragments) {
        // Skips fragments finished under an earlier root and duplicates, whose name stands for the
        // first definition.
        if (depth.count(root.name) || m_fragments[root.name] != &root)
            continue;
        std::vector<Frame> stack{{root.name, 0}};
        onPath[root.name] = 0;
        while (!stack.empty()) {
            // This reference dies when the stack grows. The push below is therefore followed by a
            // continue, and the frame is fetched anew.
            Frame &frame = stack.back();
            const std::vector<std::string_view> &spreads = m_fragmentFacts[frame.name].spreads;
            if (frame.next < spreads.size()) {
                const std::string_view spread = spreads[frame.next++];
                // Unknown fragments were reported during the walk. Finished ones need no second
                // visit, which keeps the work linear even when many fragments spread the same one.
                if (!m_fragments.count(spread) || depth.count(spread))
                    continue;
                auto cycle = onPath.find(spread);
                if (cycle != onPath.end()) {
                    cyclic = true;
                    // One report for each fragment on which a cycle closes, however many spreads
                    // lead back to it.
                    if (!reported.insert(spread).second)
                        continue;
                    std::string via;
                    // Names what lies between the two ends. On the path A, B, C with C spreading
                    // A, the index of A is 0, so the text gets via "B", "C". A fragment that
                    // spreads itself gets no via part.
                    for (size_t i = cycle->second + 1; i < stack.size(); ++i)
                        via += (via.empty() ? " via " : ", ") + quoted(stack[i].name);
                    report("Cannot spread fragment " + quoted(spread) + " within itself" + via + ".",
                           {m_fragments[spread]->location});
                    continue;
                }
                // The size before the push is the index the new frame will have, so this line must
                // come first.
                onPath[spread] = stack.size();
                stack.push_back({spread, 0});
                continue;
            }
            // All spreads are done, so their depths are known. A fragment without spreads gets 0,
            // one that spreads it gets 1, and so on. A spread that closed a cycle has no depth yet
            // and is left out.
            size_t longest = 0;
            for (std::string_view spread : spreads) {
                auto it = depth.find(spread);
                if (it != depth.end())
                    longest = std::max(longest, it->second + 1);
            }
            depth[frame.name] = longest;
            deepest = std::max(deepest, longest);
            onPath.erase(frame.name);
            stack.pop_back();
        }
    }
    // With a cycle the depths are incomplete, and the document has already failed.
    if (!cyclic && deepest > kMaxSpreadDepth)
        report("Fragment spreads are nested too deeply.", {});
}

// Adds to reached the names of the known fragments that the facts lead to, directly or through
// other fragments. A name already in the set is not expanded again, which ends the loop on cycles
// too. The set may be shared between calls to get a union, but a caller that needs one operation's
// own fragments must pass an empty one.
void ValidatorImpl::collectReachable(const DefinitionFacts &facts,
                                     std::set<std::string_view> &reached)
{
    std::vector<const DefinitionFacts *> work{&facts};
    while (!work.empty()) {
        const DefinitionFacts *next = work.back();
        work.pop_back();
        for (std::string_view spread : next->spreads) {
            if (m_fragments.count(spread) && reached.insert(spread).second)
                work.push_back(&m_fragmentFacts[spread]);
        }
    }
}

// Walks one operation from its root type and records what it uses in facts. Its variables are
// judged later, in checkVariables, when the facts of the fragments are complete.
void ValidatorImpl::checkOperation(const OperationDefinition &operation, DefinitionFacts &facts)
{
    m_facts = &facts;
    const Type *root = nullptr;
    // The name of the directive location; checkDirectives compares it with the strings in the
    // directive's definition.
    const char *where = "QUERY";
    switch (operation.operation) {
    case OperationType::Query:
        root = m_schema.queryType();
        break;
    case OperationType::Mutation:
        root = m_schema.mutationType();
        where = "MUTATION";
        if (!root)
            report("Schema is not configured to execute mutation operation.", {operation.location});
        break;
    case OperationType::Subscription:
        where = "SUBSCRIPTION";
        // Root stays null, so the selection set is not walked and yields no further errors, though
        // the directives are still checked.
        report("Schema is not configured to execute subscription operation.", {operation.location});
        break;
    }
    checkDirectives(operation.directives, where);
    for (const VariableDefinition &variable : operation.variables)
        checkDirectives(variable.directives, "VARIABLE_DEFINITION");
    if (root)
        checkSelectionSet(operation.selectionSet, root);
    m_facts = nullptr;
}

// Every definition is walked once, in document order; the rules that need the whole document
// (variables reached through fragments, unused fragments) run afterwards.
void ValidatorImpl::checkBodies()
{
    // Sized up front and indexed like the document's operations, so the references passed to
    // checkOperation stay valid.
    std::vector<DefinitionFacts> operationFacts(m_document.operations.size());
    // The definitions list gives the order in the text, and each entry's index points into the
    // list of its own kind. Errors thus come out in document order.
    for (const Definition &definition : m_document.definitions) {
        if (definition.kind == Definition::Kind::Operation)
            checkOperation(m_document.operations[definition.index],
                           operationFacts[definition.index]);
        else if (definition.kind == Definition::Kind::Fragment)
            checkFragment(m_document.fragments[definition.index]);
    }
    // Has to wait until every body is walked, because a fragment may spread one that is defined
    // further down.
    checkFragmentCycles();
    std::set<std::string_view> used;
    for (size_t i = 0; i < m_document.operations.size(); ++i) {
        checkVariables(m_document.operations[i], operationFacts[i]);
        // The same set collects over all operations, so a fragment counts as used when at least
        // one of them reaches it. Being spread only by an unused fragment is not enough.
        collectReachable(operationFacts[i], used);
    }
    // §5.5.1.4 Fragments Must Be Used.
    for (const FragmentDefinition &fragment : m_document.fragments) {
        if (!used.count(fragment.name))
            report("Fragment " + quoted(fragment.name) + " is never used.", {fragment.location});
    }
}

// Turns a type as written in a variable definition into a schema type, or null if its innermost
// name is unknown. For [Int!]! it finds Int first and wraps it as non-null, list and non-null on
// the way out.
const Type *ValidatorImpl::resolveTypeNode(const TypeNode &node)
{
    switch (node.kind) {
    case TypeNode::Kind::Named:
        return m_schema.type(node.name);
    case TypeNode::Kind::List:
    case TypeNode::Kind::NonNull: {
        const Type *inner = resolveTypeNode(*node.ofType);
        if (!inner)
            return nullptr;
        // The notes own the wrapper because the variable's type is still read from them after
        // validation.
        return m_notes->wrap(node.kind == TypeNode::Kind::List ? TypeKind::List : TypeKind::NonNull,
                             inner);
    }
    }
    return nullptr;
}

// §5.8 Variables.
void ValidatorImpl::checkVariables(const OperationDefinition &operation,
                                   const DefinitionFacts &facts)
{
    std::unordered_map<std::string_view, const VariableDefinition *> defined;
    for (const VariableDefinition &variable : operation.variables) {
        // §5.8.1 Variable Uniqueness.
        if (!defined.emplace(variable.name, &variable).second) {
            report("There can be only one variable named \"$" + std::string(variable.name) + "\".",
                   {defined[variable.name]->location, variable.location});
            // The first definition stays in charge of the name; the repeated one gets no type and
            // its default is not checked.
            continue;
        }
        // §5.8.2 Variables Are Input Types.
        const Type *type = resolveTypeNode(variable.type);
        if (!type) {
            // Unwraps the written type so that for [Foo!] the error names Foo and points at it.
            const TypeNode *named = &variable.type;
            while (named->ofType)
                named = named->ofType.get();
            report("Unknown type " + quoted(named->name) + ".", {named->location});
            continue;
        }
        if (!type->isInputType()) {
            report("Variable \"$" + std::string(variable.name) + "\" cannot be non-input type "
                       + quoted(type->toString()) + ".",
                   {variable.type.location});
            continue;
        }
        // Only definitions that passed get a type. For the others it stays null, and the usage
        // check below skips them instead of adding follow-up errors.
        m_notes->setVariableType(variable, type);
        if (variable.hasDefault)
            checkValue(variable.defaultValue, type, false);
    }

    // A copy, because the usages of the reached fragments are appended and the operation's own
    // facts are const.
    std::vector<VariableUsage> usages = facts.usages;
    // Starts empty for each operation: a fragment shared by two operations has to be checked
    // against the variables of both.
    std::set<std::string_view> reached;
    collectReachable(facts, reached);
    for (std::string_view name : reached) {
        const DefinitionFacts &f = m_fragmentFacts[name];
        usages.insert(usages.end(), f.usages.begin(), f.usages.end());
    }
    std::set<std::string_view> usedNames;
    std::set<std::pair<std::string_view, std::pair<uint32_t, uint32_t>>> reportedUsages;
    for (const VariableUsage &usage : usages) {
        // Noted before any check, so a variable used in the wrong place is not reported as unused
        // as well.
        usedNames.insert(usage.name);
        auto it = defined.find(usage.name);
        if (it == defined.end()) {
            // §5.8.3 All Variable Uses Defined.
            if (!reportedUsages.insert({usage.name, {usage.location.line, usage.location.column}})
                     .second)
                continue;
            std::string message = "Variable \"$" + std::string(usage.name) + "\" is not defined";
            if (!operation.name.empty())
                message += " by operation " + quoted(operation.name);
            report(message + ".", {usage.location, operation.location});
            continue;
        }
        // §5.8.5 All Variable Usages Are Allowed.
        const VariableDefinition &variable = *it->second;
        const Type *varType = m_notes->variableType(variable);
        // The definition was faulty and has been reported, so there is no type to compare with.
        if (!varType || !usage.type)
            continue;
        bool allowed;
        // A nullable variable may fill a non-null position if a default covers the missing value.
        // With $n: Int = 5 at an Int! position, the non-null is taken off the position and Int is
        // compared with Int. A default of null does not help, but a default of the argument or
        // input field does.
        if (usage.type->isNonNull() && !varType->isNonNull()) {
            const bool nonNullDefault = variable.hasDefault
                                        && variable.defaultValue.kind != Value::Kind::Null;
            allowed = (nonNullDefault || usage.locationHasDefault)
                      && typesCompatible(varType, usage.type->ofType);
        } else {
            allowed = typesCompatible(varType, usage.type);
        }
        if (!allowed
            && reportedUsages.insert({usage.name, {usage.location.line, usage.location.column}})
                   .second)
            report("Variable \"$" + std::string(usage.name) + "\" of type "
                       + quoted(varType->toString()) + " used in position expecting type "
                       + quoted(usage.type->toString()) + ".",
                   {variable.location, usage.location});
    }
    // §5.8.4 All Variables Used.
    for (const VariableDefinition &variable : operation.variables) {
        if (usedNames.count(variable.name))
            continue;
        std::string message = "Variable \"$" + std::string(variable.name) + "\" is never used";
        if (!operation.name.empty())
            message += " in operation " + quoted(operation.name);
        report(message + ".", {variable.location});
    }
}

// Checks each selection against the parent type and recurses through fields and inline fragments.
// A named fragment's body is not entered here; checkFragment walks it once, however often it is
// spread.
void ValidatorImpl::checkSelectionSet(const SelectionSet &set, const Type *parent)
{
    for (const Selection &selection : set.selections) {
        switch (selection.kind) {
        case Selection::Kind::Field:
            checkField(selection, parent);
            break;
        case Selection::Kind::FragmentSpread: {
            checkDirectives(selection.directives, "FRAGMENT_SPREAD");
            // Recorded even if the fragment turns out to be unknown, so whoever follows spreads
            // has to look the name up in m_fragments first.
            if (m_facts)
                m_facts->spreads.push_back(selection.name);
            // §5.5.2.1 Fragment spread target defined.
            auto it = m_fragments.find(selection.name);
            if (it == m_fragments.end()) {
                report("Unknown fragment " + quoted(selection.name) + ".", {selection.location});
                break;
            }
            // §5.5.2.3 Fragment spread is possible (object types only: the same type).
            const Type *condition = m_schema.type(it->second->typeCondition);
            // A missing or non-composite condition is the fragment's own fault and is reported by
            // checkFragment, not at each spread.
            if (condition && condition->isComposite() && condition != parent)
                report("Fragment " + quoted(selection.name)
                           + " cannot be spread here as objects of type " + quoted(parent->name)
                           + " can never be of type " + quoted(condition->name) + ".",
                       {selection.location});
            break;
        }
        case Selection::Kind::InlineFragment: {
            checkDirectives(selection.directives, "INLINE_FRAGMENT");
            // Without a type condition, as in ... @include(if: $x) { a }, the parent type carries
            // on.
            const Type *condition = parent;
            if (!selection.name.empty()) {
                condition = m_schema.type(selection.name);
                if (!condition) {
                    report("Unknown type " + quoted(selection.name) + ".", {selection.location});
                    break;
                }
                if (!condition->isComposite()) {
                    report("Fragment cannot condition on non composite type "
                               + quoted(condition->name) + ".",
                           {selection.location});
                    // The body is left alone after a bad condition, since its fields would be
                    // checked against a type they were not written for.
                    break;
                }
                if (condition != parent) {
                    report("Fragment cannot be spread here as objects of type "
                               + quoted(parent->name) + " can never be of type "
                               + quoted(condition->name) + ".",
                           {selection.location});
                    break;
                }
            }
            checkSelectionSet(*selection.selectionSet, condition);
            break;
        }
        }
    }
}

// Checks one field with its arguments and sub-selections and leaves its definition and parent type
// in the notes.
void ValidatorImpl::checkField(const Selection &selection, const Type *parent)
{
    checkDirectives(selection.directives, "FIELD");
    // §5.3.1 Field Selections.
    const FieldDefinition *definition = m_schema.fieldOf(parent, selection.name);
    if (!definition) {
        report("Cannot query field " + quoted(selection.name) + " on type " + quoted(parent->name)
                   + ".",
               {selection.location});
        // An unknown field gets no note, and its arguments and sub-selections can't be checked
        // without a definition.
        return;
    }
    // checkMerging compares the parent types stored here.
    m_notes->setField(selection, definition, parent);
    checkArguments(selection.arguments, definition->arguments,
                   parent->name + "." + definition->name, false, selection.location);

    // §5.3.3 Leaf Field Selections.
    const Type *named = definition->type->namedType();
    // Wrappers are ignored: a field of type [Int!]! takes no selection, and one of type [Item]
    // needs one that is checked against Item.
    if (named->isLeaf()) {
        if (selection.selectionSet)
            report("Field " + quoted(selection.name) + " must not have a selection since type "
                       + quoted(definition->type->toString()) + " has no subfields.",
                   {selection.selectionSet->location});
    } else if (!selection.selectionSet) {
        report("Field " + quoted(selection.name) + " of type " + quoted(definition->type->toString())
                   + " must have a selection of subfields. Did you mean \""
                   + std::string(selection.name) + " { ... }\"?",
               {selection.location});
    } else {
        checkSelectionSet(*selection.selectionSet, named);
    }
}

// §5.4 Arguments.
void ValidatorImpl::checkArguments(const std::vector<Argument> &given,
                                   const std::vector<InputValueDefinition> &definitions,
                                   const std::string &owner, bool isDirective, Location location)
{
    // §5.4.2 Argument Uniqueness.
    std::vector<bool> repeated(given.size(), false);
    forEachDuplicate(
        given, [](const Argument &a) { return a.name; },
        [&](size_t first, size_t again) {
            // Marks the later occurrence, so the loop below checks the value of the first one
            // only.
            repeated[again] = true;
            report("There can be only one argument named " + quoted(given[again].name) + ".",
                   {given[first].location, given[again].location});
        });
    for (size_t i = 0; i < given.size(); ++i) {
        const Argument &argument = given[i];
        if (repeated[i])
            continue;
        // §5.4.1 Argument Names.
        const InputValueDefinition *definition = nullptr;
        for (const InputValueDefinition &d : definitions) {
            if (d.name == argument.name)
                definition = &d;
        }
        if (!definition) {
            report("Unknown argument " + quoted(argument.name) + " on "
                       + (isDirective ? "directive \"@" + owner + "\"" : "field " + quoted(owner))
                       + ".",
                   {argument.location});
            continue;
        }
        // Whether the argument has a default travels along for the case that the value is a
        // variable.
        checkValue(argument.value, definition->type, definition->defaultValue.has_value());
    }
    // §5.4.2.1 Required Arguments.
    for (const InputValueDefinition &definition : definitions) {
        // Only a non-null argument without a default must be given. An explicit null counts as
        // given here, because checkValue has already rejected it.
        if (!definition.type->isNonNull() || definition.defaultValue)
            continue;
        const bool present = std::any_of(given.begin(), given.end(), [&](const Argument &a) {
            return a.name == definition.name;
        });
        if (!present)
            report(definition.name + " is a required parameter", {location});
    }
}

// §5.7 Directives.
void ValidatorImpl::checkDirectives(const std::vector<Directive> &directives, const char *where)
{
    // Unknown directives pass this step in silence; the loop below reports them. A repeatable one
    // may occur more than once.
    forEachDuplicate(
        directives, [](const Directive &d) { return d.name; },
        [&](size_t first, size_t again) {
            const DirectiveDefinition *definition = m_schema.directive(directives[again].name);
            if (definition && !definition->repeatable)
                report("The directive \"@" + std::string(directives[again].name)
                           + "\" can only be used once at this location.",
                       {directives[first].location, directives[again].location});
        });
    for (size_t i = 0; i < directives.size(); ++i) {
        const Directive &directive = directives[i];
        const DirectiveDefinition *definition = m_schema.directive(directive.name);
        if (!definition) {
            report("Unknown directive \"@" + std::string(directive.name) + "\".",
                   {directive.location});
            continue;
        }
        // A misplaced directive is reported, and its arguments are still checked afterwards.
        if (std::find(definition->locations.begin(), definition->locations.end(), where)
            == definition->locations.end())
            report("Directive \"@" + std::string(directive.name) + "\" may not be used on " + where
                       + ".",
                   {directive.location});
        checkArguments(directive.arguments, definition->arguments, definition->name, true,
                       directive.location);
    }
}

// §5.6 Values.
void ValidatorImpl::checkValue(const Value &value, const Type *type, bool locationHasDefault)
{
    // Must come before the non-null step below, so that the usage is recorded with the full
    // expected type. Whether the variable fits is decided in checkVariables.
    if (value.kind == Value::Kind::Variable) {
        if (m_facts)
            m_facts->usages.push_back({value.text, type, value.location, locationHasDefault});
        return;
    }
    auto mismatch = [&]() {
        report("Expected value of type " + quoted(type->toString()) + ", found " + printed(value)
                   + ".",
               {value.location});
    };
    // Takes off the non-null and checks the rest, so a wrong literal at an Int! position is
    // reported as expecting Int, while a null is reported as expecting Int!.
    if (type->isNonNull()) {
        if (value.kind == Value::Kind::Null) {
            mismatch();
            return;
        }
        checkValue(value, type->ofType, false);
        return;
    }
    // Null fits every nullable type, so the cases below deal with real values only.
    if (value.kind == Value::Kind::Null)
        return;
    switch (type->kind) {
    case TypeKind::List:
        if (value.kind == Value::Kind::List) {
            // Each item is held against the item type: in [1, null] for [Int!] only the null is
            // reported.
            for (const Value &item : value.list)
                checkValue(item, type->ofType, false);
        } else {
            // A single value may stand for a list of one, at several levels too: 5 for [[Int]] is
            // checked as [Int] and then as Int.
            checkValue(value, type->ofType, false);
        }
        return;
    case TypeKind::InputObject: {
        if (value.kind != Value::Kind::Object) {
            mismatch();
            return;
        }
        std::vector<bool> repeated(value.fields.size(), false);
        forEachDuplicate(
            value.fields, [](const ObjectField &f) { return f.name; },
            [&](size_t first, size_t again) {
                // As with arguments, only the first of several fields with one name has its value
                // checked.
                repeated[again] = true;
                report("There can be only one input field named " + quoted(value.fields[again].name)
                           + ".",
                       {value.fields[first].location, value.fields[again].location});
            });
        for (size_t i = 0; i < value.fields.size(); ++i) {
            const ObjectField &field = value.fields[i];
            if (repeated[i])
                continue;
            const InputValueDefinition *definition = type->inputField(field.name);
            if (!definition) {
                report("Field " + quoted(field.name) + " is not defined by type "
                           + quoted(type->name) + ".",
                       {field.location});
                continue;
            }
            checkValue(field.value, definition->type, definition->defaultValue.has_value());
        }
        // Looks for required fields that are absent. One given as null is present and was reported
        // by checkValue above.
        for (const InputValueDefinition &definition : type->inputFields) {
            if (definition.type->isNonNull() && !definition.defaultValue
                && !value.field(definition.name))
                report("Field " + quoted(type->name + "." + definition.name) + " of required type "
                           + quoted(definition.type->toString()) + " was not provided.",
                       {value.location});
        }
        return;
    }
    case TypeKind::Enum:
        // The value has to be written as a bare enum name; the string "RED" does not pass for RED.
        if (value.kind != Value::Kind::Enum || !type->enumValue(value.text))
            mismatch();
        return;
    case TypeKind::Scalar:
        switch (type->scalar) {
        case ScalarKind::Int:
            // GraphQL's Int has 32 bits: 2147483647 passes and 2147483648 does not. The overflow
            // flag is tested before the number is compared.
            if (value.kind != Value::Kind::Int || value.intOverflow || value.integer < INT32_MIN
                || value.integer > INT32_MAX)
                mismatch();
            return;
        case ScalarKind::Float:
            // An integer literal is accepted where a Float is expected, but not the other way
            // round.
            if (value.kind != Value::Kind::Int && value.kind != Value::Kind::Float)
                mismatch();
            return;
        case ScalarKind::String:
            if (value.kind != Value::Kind::String)
                mismatch();
            return;
        case ScalarKind::Boolean:
            if (value.kind != Value::Kind::Boolean)
                mismatch();
            return;
        case ScalarKind::Id:
            if (value.kind != Value::Kind::String && value.kind != Value::Kind::Int)
                mismatch();
            return;
        case ScalarKind::Custom:
            if (value.hasVariables) {
                // Variables inside a custom scalar literal are still usages.
                return;
            }
            // Without a check of its own a custom scalar accepts every literal that gets this far.
            if (type->inputCheck && !type->inputCheck(value))
                mismatch();
            return;
        }
        return;
    // Object, interface and union types take no input literal; non-null was unwrapped above.
    default:
        mismatch();
    }
}

// Flattens a selection set into groups by response name, entering inline fragments and named
// fragments as if their fields stood in the set itself. Groups keep the order in which the names
// first appear.
void ValidatorImpl::collectFields(const SelectionSet &set, FieldGroups &groups,
                                  std::unordered_map<std::string_view, size_t> &index,
                                  std::set<std::string_view> &visitedFragments)
{
    for (const Selection &selection : set.selections) {
        // The groups may be incomplete after this. checkMerging stops on the same condition, and
        // run() turns the spent budget into an error.
        if (m_mergeBudget == 0)
            return;
        --m_mergeBudget;
        switch (selection.kind) {
        case Selection::Kind::Field: {
            const std::string_view name = selection.responseName();
            auto it = index.find(name);
            if (it == index.end()) {
                // Stores the position and not a pointer, because groups may move its elements when
                // it grows.
                index.emplace(name, groups.size());
                groups.push_back({name, {&selection}});
            } else {
                groups[it->second].second.push_back(&selection);
            }
            break;
        }
        case Selection::Kind::InlineFragment:
            collectFields(*selection.selectionSet, groups, index, visitedFragments);
            break;
        case Selection::Kind::FragmentSpread:
            // A second spread of the same fragment would add only the same selections, so one
            // visit per call of checkMerging is enough.
            if (visitedFragments.insert(selection.name).second) {
                if (const FragmentDefinition *fragment = m_fragments[selection.name])
                    collectFields(fragment->selectionSet, groups, index, visitedFragments);
            }
            break;
        }
    }
}

// Checks that fields sharing a response name can be answered as one. The sets are taken together,
// since the sub-selections of merging fields end up in the same object. The prefix holds the text
// of the enclosing conflict for nested messages.
void ValidatorImpl::checkMerging(const std::vector<const SelectionSet *> &sets,
                                 const std::string &prefix)
{
    FieldGroups groups;
    std::unordered_map<std::string_view, size_t> index;
    std::set<std::string_view> visitedFragments;
    for (const SelectionSet *set : sets)
        collectFields(*set, groups, index, visitedFragments);
    for (const auto &[responseName, fields] : groups) {
        if (m_mergeBudget == 0)
            return;
        if (fields.size() == 1) {
            // A lone field's own selection stands by itself.
            if (fields.front()->selectionSet)
                checkMerging({fields.front()->selectionSet.get()}, std::string());
            continue;
        }
        // The text grows with the nesting: Fields "a" conflict because subfields "b" conflict
        // because "x" and "y" are different fields.
        const std::string here = prefix.empty()
                                     ? "Fields " + quoted(responseName) + " conflict because "
                                     : prefix + "subfields " + quoted(responseName)
                                           + " conflict because ";
        // Comparing with the first field is enough within one parent type: two fields that both
        // match it in name and arguments match each other.
        const Selection *first = fields.front();
        bool conflict = false;
        for (size_t i = 1; i < fields.size() && !conflict; ++i) {
            const Selection *other = fields[i];
            if (m_notes->parentType(*first) != m_notes->parentType(*other))
                continue;
            if (first->name != other->name) {
                report(here + quoted(first->name) + " and " + quoted(other->name)
                           + " are different fields. Use different aliases on the fields to "
                             "fetch both if this was intentional.",
                       {first->location, other->location});
                // One conflict per response name is reported; the condition of the loop ends it
                // here.
                conflict = true;
            } else if (!sameArguments(first->arguments, other->arguments)) {
                report(here
                           + "they have differing arguments. Use different aliases on the "
                             "fields to fetch both if this was intentional.",
                       {first->location, other->location});
                conflict = true;
            }
        }
        // Fields that don't merge have sub-selections that need not agree, so there is nothing to
        // compare further down.
        if (conflict)
            continue;
        std::vector<const SelectionSet *> subSets;
        for (const Selection *field : fields) {
            if (field->selectionSet)
                subSets.push_back(field->selectionSet.get());
        }
        // Leaf fields such as id selected twice have no sub-selections and are done.
        if (subSets.empty())
            continue;
        // The selections of fields that merge must agree with each other.
        checkMerging(subSets, here);
    }
}

} // namespace

// Validates the document and records the outcome in it. An empty result means that it is valid for
// this schema, which is also what validatedFor then says.
std::vector<GraphqlError> Validator::validate(Document &document, const Schema &schema,
                                              size_t maxErrors)
{
    // Clears the outcome of an earlier validation first, so that a document that now fails does
    // not keep its old mark.
    document.validatedFor = nullptr;
    document.notes.reset();
    if (!schema.isFinished())
        return {{"The schema is not finished.", {}, {}, false}};
    ValidatorImpl validator(document, schema, maxErrors);
    validator.run();
    std::vector<GraphqlError> errors = validator.takeErrors();
    // The notes are attached even when there are errors and may then have gaps; validatedFor tells
    // whether they belong to a valid document.
    document.notes = validator.takeNotes();
    if (errors.empty())
        document.validatedFor = &schema;
    return errors;
}

} // namespace tessaro::graphql
