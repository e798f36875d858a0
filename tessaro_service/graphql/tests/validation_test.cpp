// Validation rules, each with examples and counter-examples in the manner of the GraphQL
// spec (October 2021 edition; each row links the section it exercises), run against
// the pets schema. Whole error lists are compared as JSON.

#include "exampleschema.h"
#include "parser.h"
#include "validator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace tessaro::graphql;

namespace {

struct ValidationCase
{
    const char *name;
    const char *section;
    const char *document;
    const char *errors;
};

const ValidationCase cases[] = {
    {"ExecutableDefinitions_Example1",
     "https://spec.graphql.org/October2021/#sec-Executable-Definitions",
     R"GQL(query getDogName { dog { name } })GQL", R"GQL([])GQL"},
    {"ExecutableDefinitions_CounterExample1",
     "https://spec.graphql.org/October2021/#sec-Executable-Definitions",
     R"GQL(query getDogName { dog { name } } extend type Dog { color: String })GQL",
     R"GQL([{"message":"The \"Dog\" definition is not executable.","locations":[{"line":1,"column":35}]}])GQL"},
    {"ExecutableDefinitions_CounterExample2",
     "https://spec.graphql.org/October2021/#sec-Executable-Definitions",
     R"GQL(schema { query: Query } { dog { name } })GQL",
     R"GQL([{"message":"The schema definition is not executable.","locations":[{"line":1,"column":1}]}])GQL"},
    {"OperationNameUniqueness_Example1",
     "https://spec.graphql.org/October2021/#sec-Operation-Name-Uniqueness",
     R"GQL(query getDogName { dog { name } } query getOwnerName { dog { owner { name } } })GQL",
     R"GQL([])GQL"},
    {"OperationNameUniqueness_CounterExample1",
     "https://spec.graphql.org/October2021/#sec-Operation-Name-Uniqueness",
     R"GQL(query getName { dog { name } } query getName { dog { owner { name } } })GQL",
     R"GQL([{"message":"There can be only one operation named \"getName\".","locations":[{"line":1,"column":1},{"line":1,"column":32}]}])GQL"},
    {"OperationNameUniqueness_CounterExample2",
     "https://spec.graphql.org/October2021/#sec-Operation-Name-Uniqueness",
     R"GQL(query dogOperation { dog { name } } mutation dogOperation { increment })GQL",
     R"GQL([{"message":"There can be only one operation named \"dogOperation\".","locations":[{"line":1,"column":1},{"line":1,"column":37}]}])GQL"},
    {"LoneAnonymousOperation_Example1",
     "https://spec.graphql.org/October2021/#sec-Lone-Anonymous-Operation",
     R"GQL({ dog { name } })GQL", R"GQL([])GQL"},
    {"LoneAnonymousOperation_CounterExample1",
     "https://spec.graphql.org/October2021/#sec-Lone-Anonymous-Operation",
     R"GQL({ dog { name } } query getName { dog { owner { name } } })GQL",
     R"GQL([{"message":"This anonymous operation must be the only defined operation.","locations":[{"line":1,"column":1}]}])GQL"},
    {"SubscriptionsUnsupported_CounterExample1",
     "https://spec.graphql.org/October2021/#sec-Subscription-Operation-Definitions",
     R"GQL(subscription sub { dog { name } })GQL",
     R"GQL([{"message":"Schema is not configured to execute subscription operation.","locations":[{"line":1,"column":1}]}])GQL"},
    {"FieldSelections_Example1", "https://spec.graphql.org/October2021/#sec-Field-Selections",
     R"GQL(fragment interfaceFieldSelection on Dog { __typename name kawVolume: barkVolume } { dog { ...interfaceFieldSelection } })GQL",
     R"GQL([])GQL"},
    {"FieldSelections_CounterExample1", "https://spec.graphql.org/October2021/#sec-Field-Selections",
     R"GQL(fragment fieldNotDefined on Dog { meowVolume } { dog { ...fieldNotDefined } })GQL",
     R"GQL([{"message":"Cannot query field \"meowVolume\" on type \"Dog\".","locations":[{"line":1,"column":35}]}])GQL"},
    {"FieldSelections_CounterExample2", "https://spec.graphql.org/October2021/#sec-Field-Selections",
     R"GQL({ __schema { queryType { name } } dog { __type(name: "Dog") { name } } })GQL",
     R"GQL([{"message":"Cannot query field \"__type\" on type \"Dog\".","locations":[{"line":1,"column":41}]}])GQL"},
    {"LeafFieldSelections_Example1",
     "https://spec.graphql.org/October2021/#sec-Leaf-Field-Selections",
     R"GQL({ dog { barkVolume } })GQL", R"GQL([])GQL"},
    {"LeafFieldSelections_CounterExample1",
     "https://spec.graphql.org/October2021/#sec-Leaf-Field-Selections",
     R"GQL({ dog { barkVolume { sinceWhen } } })GQL",
     R"GQL([{"message":"Field \"barkVolume\" must not have a selection since type \"Int\" has no subfields.","locations":[{"line":1,"column":20}]}])GQL"},
    {"LeafFieldSelections_CounterExample2",
     "https://spec.graphql.org/October2021/#sec-Leaf-Field-Selections", R"GQL({ human })GQL",
     R"GQL([{"message":"Field \"human\" of type \"Human\" must have a selection of subfields. Did you mean \"human { ... }\"?","locations":[{"line":1,"column":3}]}])GQL"},
    {"ArgumentNames_Example1", "https://spec.graphql.org/October2021/#sec-Argument-Names",
     R"GQL({ dog { doesKnowCommand(dogCommand: SIT) isHouseTrained(atOtherHomes: true) name @include(if: true) } })GQL",
     R"GQL([])GQL"},
    {"ArgumentNames_CounterExample1", "https://spec.graphql.org/October2021/#sec-Argument-Names",
     R"GQL({ dog { doesKnowCommand(command: CLEAN_UP_HOUSE) name @include(unless: false) } })GQL",
     R"GQL([{"message":"Unknown argument \"command\" on field \"Dog.doesKnowCommand\".","locations":[{"line":1,"column":25}]},{"message":"dogCommand is a required parameter","locations":[{"line":1,"column":9}]},{"message":"Unknown argument \"unless\" on directive \"@include\".","locations":[{"line":1,"column":64}]},{"message":"if is a required parameter","locations":[{"line":1,"column":55}]}])GQL"},
    {"ArgumentUniqueness_CounterExample1",
     "https://spec.graphql.org/October2021/#sec-Argument-Uniqueness",
     R"GQL({ arguments { intArgField(intArg: 1, intArg: 2) } })GQL",
     R"GQL([{"message":"There can be only one argument named \"intArg\".","locations":[{"line":1,"column":27},{"line":1,"column":38}]}])GQL"},
    {"RequiredArguments_Example1", "https://spec.graphql.org/October2021/#sec-Required-Arguments",
     R"GQL({ arguments { booleanArgField optionalNonNullBooleanArgField multipleRequirements(y: 2, x: 1) } })GQL",
     R"GQL([])GQL"},
    {"RequiredArguments_CounterExample1",
     "https://spec.graphql.org/October2021/#sec-Required-Arguments",
     R"GQL({ arguments { nonNullBooleanArgField multipleRequirements(x: 1) } })GQL",
     R"GQL([{"message":"nonNullBooleanArg is a required parameter","locations":[{"line":1,"column":15}]},{"message":"y is a required parameter","locations":[{"line":1,"column":38}]}])GQL"},
    {"RequiredArguments_CounterExample2",
     "https://spec.graphql.org/October2021/#sec-Required-Arguments",
     R"GQL({ arguments { nonNullBooleanArgField(nonNullBooleanArg: null) } })GQL",
     R"GQL([{"message":"Expected value of type \"Boolean!\", found null.","locations":[{"line":1,"column":57}]}])GQL"},
    {"FragmentNameUniqueness_CounterExample1",
     "https://spec.graphql.org/October2021/#sec-Fragment-Name-Uniqueness",
     R"GQL({ dog { ...fragmentOne } } fragment fragmentOne on Dog { name } fragment fragmentOne on Dog { owner { name } })GQL",
     R"GQL([{"message":"There can be only one fragment named \"fragmentOne\".","locations":[{"line":1,"column":28},{"line":1,"column":65}]}])GQL"},
    {"FragmentSpreadTypeExistence_CounterExample1",
     "https://spec.graphql.org/October2021/#sec-Fragment-Spread-Type-Existence",
     R"GQL({ dog { ...notOnExistingType ... on NotInSchema { name } } } fragment notOnExistingType on NotInSchema { name })GQL",
     R"GQL([{"message":"Unknown type \"NotInSchema\".","locations":[{"line":1,"column":30}]},{"message":"Unknown type \"NotInSchema\".","locations":[{"line":1,"column":92}]}])GQL"},
    {"FragmentsOnCompositeTypes_CounterExample1",
     "https://spec.graphql.org/October2021/#sec-Fragments-On-Composite-Types",
     R"GQL(fragment fragOnScalar on Int { something } { dog { ...fragOnScalar ... on Boolean { somethingElse } } })GQL",
     R"GQL([{"message":"Fragment \"fragOnScalar\" cannot condition on non composite type \"Int\".","locations":[{"line":1,"column":26}]},{"message":"Fragment cannot condition on non composite type \"Boolean\".","locations":[{"line":1,"column":68}]}])GQL"},
    {"FragmentsMustBeUsed_CounterExample1",
     "https://spec.graphql.org/October2021/#sec-Fragments-Must-Be-Used",
     R"GQL(fragment nameFragment on Dog { name } { dog { name } })GQL",
     R"GQL([{"message":"Fragment \"nameFragment\" is never used.","locations":[{"line":1,"column":1}]}])GQL"},
    {"FragmentSpreadTargetDefined_CounterExample1",
     "https://spec.graphql.org/October2021/#sec-Fragment-spread-target-defined",
     R"GQL({ dog { ...undefinedFragment } })GQL",
     R"GQL([{"message":"Unknown fragment \"undefinedFragment\".","locations":[{"line":1,"column":9}]}])GQL"},
    {"FragmentSpreadsMustNotFormCycles_CounterExample1",
     "https://spec.graphql.org/October2021/#sec-Fragment-spreads-must-not-form-cycles",
     R"GQL({ dog { ...nameFragment } } fragment nameFragment on Dog { name ...barkVolumeFragment } fragment barkVolumeFragment on Dog { barkVolume ...nameFragment })GQL",
     R"GQL([{"message":"Cannot spread fragment \"nameFragment\" within itself via \"barkVolumeFragment\".","locations":[{"line":1,"column":29}]}])GQL"},
    {"FragmentSpreadsMustNotFormCycles_CounterExample2",
     "https://spec.graphql.org/October2021/#sec-Fragment-spreads-must-not-form-cycles",
     R"GQL({ dog { ...self } } fragment self on Dog { name ...self })GQL",
     R"GQL([{"message":"Cannot spread fragment \"self\" within itself.","locations":[{"line":1,"column":21}]}])GQL"},
    {"FragmentSpreadIsPossible_Example1",
     "https://spec.graphql.org/October2021/#sec-Fragment-spread-is-possible",
     R"GQL(fragment dogFragment on Dog { ... on Dog { barkVolume } } { dog { ...dogFragment } })GQL",
     R"GQL([])GQL"},
    {"FragmentSpreadIsPossible_CounterExample1",
     "https://spec.graphql.org/October2021/#sec-Fragment-spread-is-possible",
     R"GQL(fragment catInDogFragmentInvalid on Dog { ... on Cat { meowVolume } } fragment catFields on Cat { meowVolume } { dog { ...catInDogFragmentInvalid ...catFields } })GQL",
     R"GQL([{"message":"Fragment cannot be spread here as objects of type \"Dog\" can never be of type \"Cat\".","locations":[{"line":1,"column":43}]},{"message":"Fragment \"catFields\" cannot be spread here as objects of type \"Dog\" can never be of type \"Cat\".","locations":[{"line":1,"column":147}]}])GQL"},
    {"ValuesOfCorrectType_Example1",
     "https://spec.graphql.org/October2021/#sec-Values-of-Correct-Type",
     R"GQL({ arguments { intArgField(intArg: -2147483648) floatArgField(floatArg: 1) booleanListArgField(booleanListArg: true) } findDog(searchBy: { name: "Fido", command: HEEL }) })GQL",
     R"GQL([])GQL"},
    {"ValuesOfCorrectType_CounterExample1",
     "https://spec.graphql.org/October2021/#sec-Values-of-Correct-Type",
     R"GQL({ arguments { intArgField(intArg: 2147483648) booleanArgField(booleanArg: 1) floatArgField(floatArg: "1") } dog { doesKnowCommand(dogCommand: "SIT") isHouseTrained(atOtherHomes: [true]) } })GQL",
     R"GQL([{"message":"Expected value of type \"Int\", found 2147483648.","locations":[{"line":1,"column":35}]},{"message":"Expected value of type \"Boolean\", found 1.","locations":[{"line":1,"column":75}]},{"message":"Expected value of type \"Float\", found \"1\".","locations":[{"line":1,"column":102}]},{"message":"Expected value of type \"DogCommand\", found \"SIT\".","locations":[{"line":1,"column":143}]},{"message":"Expected value of type \"Boolean\", found [true].","locations":[{"line":1,"column":179}]}])GQL"},
    {"ValuesOfCorrectType_CounterExample2",
     "https://spec.graphql.org/October2021/#sec-Values-of-Correct-Type",
     R"GQL({ findDog(searchBy: { command: BARK, minVolume: null }) booleanList(booleanListArg: [true, null]) })GQL",
     R"GQL([{"message":"Expected value of type \"DogCommand\", found BARK.","locations":[{"line":1,"column":32}]},{"message":"Expected value of type \"Int!\", found null.","locations":[{"line":1,"column":49}]},{"message":"Expected value of type \"Boolean!\", found null.","locations":[{"line":1,"column":92}]}])GQL"},
    {"InputObjectFieldNames_CounterExample1",
     "https://spec.graphql.org/October2021/#sec-Input-Object-Field-Names",
     R"GQL({ findDog(searchBy: { favoriteCookieFlavor: "Bacon" }) })GQL",
     R"GQL([{"message":"Field \"favoriteCookieFlavor\" is not defined by type \"FindDogInput\".","locations":[{"line":1,"column":23}]}])GQL"},
    {"InputObjectFieldUniqueness_CounterExample1",
     "https://spec.graphql.org/October2021/#sec-Input-Object-Field-Uniqueness",
     R"GQL({ findDog(searchBy: { name: "a", name: "b" }) })GQL",
     R"GQL([{"message":"There can be only one input field named \"name\".","locations":[{"line":1,"column":23},{"line":1,"column":34}]}])GQL"},
    {"DirectivesAreDefined_CounterExample1",
     "https://spec.graphql.org/October2021/#sec-Directives-Are-Defined",
     R"GQL({ dog { name @unknown } })GQL",
     R"GQL([{"message":"Unknown directive \"@unknown\".","locations":[{"line":1,"column":14}]}])GQL"},
    {"DirectivesAreInValidLocations_CounterExample1",
     "https://spec.graphql.org/October2021/#sec-Directives-Are-In-Valid-Locations",
     R"GQL(query @skip(if: $foo) { dog { name @deprecated } })GQL",
     R"GQL([{"message":"Directive \"@skip\" may not be used on QUERY.","locations":[{"line":1,"column":7}]},{"message":"Directive \"@deprecated\" may not be used on FIELD.","locations":[{"line":1,"column":36}]},{"message":"Variable \"$foo\" is not defined.","locations":[{"line":1,"column":17},{"line":1,"column":1}]}])GQL"},
    {"DirectivesAreUniquePerLocation_CounterExample1",
     "https://spec.graphql.org/October2021/#sec-Directives-Are-Unique-Per-Location",
     R"GQL({ dog { name @skip(if: true) @skip(if: false) } })GQL",
     R"GQL([{"message":"The directive \"@skip\" can only be used once at this location.","locations":[{"line":1,"column":14},{"line":1,"column":30}]}])GQL"},
    {"VariableUniqueness_CounterExample1",
     "https://spec.graphql.org/October2021/#sec-Variable-Uniqueness",
     R"GQL(query houseTrainedQuery($atOtherHomes: Boolean, $atOtherHomes: Boolean) { dog { isHouseTrained(atOtherHomes: $atOtherHomes) } })GQL",
     R"GQL([{"message":"There can be only one variable named \"$atOtherHomes\".","locations":[{"line":1,"column":25},{"line":1,"column":49}]}])GQL"},
    {"VariablesAreInputTypes_Example1",
     "https://spec.graphql.org/October2021/#sec-Variables-Are-Input-Types",
     R"GQL(query takesComplexInput($complexInput: FindDogInput, $list: [Boolean!]!) { findDog(searchBy: $complexInput) booleanList(booleanListArg: $list) })GQL",
     R"GQL([])GQL"},
    {"VariablesAreInputTypes_CounterExample1",
     "https://spec.graphql.org/October2021/#sec-Variables-Are-Input-Types",
     R"GQL(query takesCat($cat: Cat, $dogs: [[Dog!]], $unknown: Cookie) { dog { name } })GQL",
     R"GQL([{"message":"Variable \"$cat\" cannot be non-input type \"Cat\".","locations":[{"line":1,"column":22}]},{"message":"Variable \"$dogs\" cannot be non-input type \"[[Dog!]]\".","locations":[{"line":1,"column":34}]},{"message":"Unknown type \"Cookie\".","locations":[{"line":1,"column":54}]},{"message":"Variable \"$cat\" is never used in operation \"takesCat\".","locations":[{"line":1,"column":16}]},{"message":"Variable \"$dogs\" is never used in operation \"takesCat\".","locations":[{"line":1,"column":27}]},{"message":"Variable \"$unknown\" is never used in operation \"takesCat\".","locations":[{"line":1,"column":44}]}])GQL"},
    {"AllVariableUsesDefined_CounterExample1",
     "https://spec.graphql.org/October2021/#sec-All-Variable-Uses-Defined",
     R"GQL(query variableIsNotDefinedUsedInNestedFragment { dog { ...outerHouseTrainedFragment } } fragment outerHouseTrainedFragment on Dog { ...isHouseTrainedFragment } fragment isHouseTrainedFragment on Dog { isHouseTrained(atOtherHomes: $atOtherHomes) })GQL",
     R"GQL([{"message":"Variable \"$atOtherHomes\" is not defined by operation \"variableIsNotDefinedUsedInNestedFragment\".","locations":[{"line":1,"column":231},{"line":1,"column":1}]}])GQL"},
    {"AllVariablesUsed_CounterExample1",
     "https://spec.graphql.org/October2021/#sec-All-Variables-Used",
     R"GQL(query variableUnused($atOtherHomes: Boolean) { dog { isHouseTrained } })GQL",
     R"GQL([{"message":"Variable \"$atOtherHomes\" is never used in operation \"variableUnused\".","locations":[{"line":1,"column":22}]}])GQL"},
    {"AllVariableUsagesAreAllowed_Example1",
     "https://spec.graphql.org/October2021/#sec-All-Variable-Usages-Are-Allowed",
     R"GQL(query ($a: Boolean = true, $b: Boolean, $c: [Boolean]!, $d: Boolean!) { arguments { nonNullBooleanArgField(nonNullBooleanArg: $a) optionalNonNullBooleanArgField(optionalBooleanArg: $b) booleanListArgField(booleanListArg: $c) x: booleanListArgField(booleanListArg: [$d]) } })GQL",
     R"GQL([])GQL"},
    {"AllVariableUsagesAreAllowed_CounterExample1",
     "https://spec.graphql.org/October2021/#sec-All-Variable-Usages-Are-Allowed",
     R"GQL(query ($intArg: Int, $booleanList: [Boolean], $booleanArg: Boolean, $b: Boolean) { arguments { booleanArgField(booleanArg: $intArg) booleanListArgField(booleanListArg: $booleanList) nonNullBooleanArgField(nonNullBooleanArg: $booleanArg) } booleanList(booleanListArg: [$b]) })GQL",
     R"GQL([{"message":"Variable \"$intArg\" of type \"Int\" used in position expecting type \"Boolean\".","locations":[{"line":1,"column":8},{"line":1,"column":124}]},{"message":"Variable \"$booleanList\" of type \"[Boolean]\" used in position expecting type \"[Boolean]!\".","locations":[{"line":1,"column":22},{"line":1,"column":169}]},{"message":"Variable \"$booleanArg\" of type \"Boolean\" used in position expecting type \"Boolean!\".","locations":[{"line":1,"column":47},{"line":1,"column":225}]},{"message":"Variable \"$b\" of type \"Boolean\" used in position expecting type \"Boolean!\".","locations":[{"line":1,"column":69},{"line":1,"column":269}]}])GQL"},
    {"FieldSelectionMerging_Example1",
     "https://spec.graphql.org/October2021/#sec-Field-Selection-Merging",
     R"GQL(fragment mergeIdenticalFields on Dog { name name otherName: name doesKnowCommand(dogCommand: SIT) ... { doesKnowCommand(dogCommand: SIT) } } { dog { ...mergeIdenticalFields } })GQL",
     R"GQL([])GQL"},
    {"FieldSelectionMerging_CounterExample1",
     "https://spec.graphql.org/October2021/#sec-Field-Selection-Merging",
     R"GQL(fragment conflictingBecauseAlias on Dog { name: nickname name } { dog { ...conflictingBecauseAlias } })GQL",
     R"GQL([{"message":"Fields \"name\" conflict because \"nickname\" and \"name\" are different fields. Use different aliases on the fields to fetch both if this was intentional.","locations":[{"line":1,"column":43},{"line":1,"column":58}]}])GQL"},
    {"FieldSelectionMerging_CounterExample2",
     "https://spec.graphql.org/October2021/#sec-Field-Selection-Merging",
     R"GQL({ dog { doesKnowCommand(dogCommand: SIT) doesKnowCommand(dogCommand: HEEL) } })GQL",
     R"GQL([{"message":"Fields \"doesKnowCommand\" conflict because they have differing arguments. Use different aliases on the fields to fetch both if this was intentional.","locations":[{"line":1,"column":9},{"line":1,"column":42}]}])GQL"},
    {"FieldSelectionMerging_CounterExample3",
     "https://spec.graphql.org/October2021/#sec-Field-Selection-Merging",
     R"GQL({ dog { owner { name } ... { owner { name: pets { name } } } } })GQL",
     R"GQL([{"message":"Fields \"owner\" conflict because subfields \"name\" conflict because \"name\" and \"pets\" are different fields. Use different aliases on the fields to fetch both if this was intentional.","locations":[{"line":1,"column":17},{"line":1,"column":38}]}])GQL"},
};

class Validation : public ::testing::TestWithParam<ValidationCase>
{
protected:
    static test::ExampleSchema &example()
    {
        static test::ExampleSchema instance;
        return instance;
    }
};

TEST_P(Validation, ErrorsAsJson)
{
    const ValidationCase &c = GetParam();
    SCOPED_TRACE(c.section);
    ASSERT_TRUE(example().problems.empty());
    ParseResult parsed = Parser::parse(c.document);
    ASSERT_TRUE(parsed.document) << parsed.error->message;
    const std::vector<GraphqlError> errors = Validator::validate(*parsed.document, example().schema);
    std::string json;
    appendErrorsJson(json, errors);
    EXPECT_EQ(json, c.errors);
    EXPECT_EQ(parsed.document->isValidatedFor(example().schema), errors.empty());
}

INSTANTIATE_TEST_SUITE_P(Rules, Validation, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<ValidationCase> &info) {
                             return std::string(info.param.name);
                         });

TEST(ValidationAnnotations, FieldsCarryTheirDefinitions)
{
    test::ExampleSchema example;
    ParseResult parsed = Parser::parse("query Q($on: Boolean!) { dog @include(if: $on) { ...F } }"
                                       " fragment F on Dog { owner { name } }");
    ASSERT_TRUE(Validator::validate(*parsed.document, example.schema).empty());
    ASSERT_TRUE(parsed.document->notes);
    const ValidationNotes &notes = *parsed.document->notes;
    const Selection &dog = parsed.document->operations[0].selectionSet.selections[0];
    EXPECT_EQ(notes.definition(dog), example.schema.queryType()->field("dog"));
    const Selection &owner = parsed.document->fragments[0].selectionSet.selections[0];
    ASSERT_NE(notes.definition(owner), nullptr);
    EXPECT_EQ(notes.parentType(owner)->name, "Dog");
    EXPECT_EQ(notes.parentType(owner.selectionSet->selections[0])->name, "Human");
    // A variable's type is wrapped as written, in storage of the notes.
    const Type *variable = notes.variableType(parsed.document->operations[0].variables[0]);
    ASSERT_NE(variable, nullptr);
    EXPECT_EQ(variable->toString(), "Boolean!");
}

TEST(ValidationLimits, ErrorCountIsCapped)
{
    test::ExampleSchema example;
    std::string text = "{";
    for (int i = 0; i < 500; ++i)
        text += " nope" + std::to_string(i);
    text += " }";
    ParseResult parsed = Parser::parse(text);
    const auto errors = Validator::validate(*parsed.document, example.schema, 20);
    ASSERT_EQ(errors.size(), 21u);
    EXPECT_EQ(errors.back().message,
              "Too many validation errors, error limit reached. Validation aborted.");
}

TEST(ValidationLimits, RepeatedFragmentsStayCheap)
{
    // Each fragment spreads the next one twice: expanding them naively doubles the work per level.
    test::ExampleSchema example;
    std::string text = "{ dog { ...F0 } }";
    for (int i = 0; i < 40; ++i)
        text += " fragment F" + std::to_string(i) + " on Dog { name ...F" + std::to_string(i + 1)
                + " ...F" + std::to_string(i + 1) + " }";
    text += " fragment F40 on Dog { name }";
    ParseResult parsed = Parser::parse(text);
    ASSERT_TRUE(parsed.document);
    EXPECT_TRUE(Validator::validate(*parsed.document, example.schema).empty());
}

TEST(ValidationLimits, LongFragmentChainsAreRefused)
{
    test::ExampleSchema example;
    std::string text = "{ dog { ...F0 } }";
    for (int i = 0; i < 5000; ++i)
        text += " fragment F" + std::to_string(i) + " on Dog { ...F" + std::to_string(i + 1) + " }";
    text += " fragment F5000 on Dog { name }";
    ParseResult parsed = Parser::parse(text);
    const auto errors = Validator::validate(*parsed.document, example.schema);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].message, "Fragment spreads are nested too deeply.");
}

TEST(ValidationLimits, WideDocumentsStayLinear)
{
    // Thousands of distinct fields, arguments and input fields in one place: quadratic checks
    // would take minutes here.
    test::ExampleSchema example;
    std::string fields = "{ dog {";
    std::string arguments = "{ dog { name(";
    std::string object = "{ findDog(searchBy: {";
    for (int i = 0; i < 60000; ++i) {
        fields += " f" + std::to_string(i) + ": name";
        arguments += " a" + std::to_string(i) + ": 1";
        object += " i" + std::to_string(i) + ": 1";
    }
    fields += " } }";
    arguments += ") } }";
    object += " }) }";
    ParseResult parsed = Parser::parse(fields);
    EXPECT_TRUE(Validator::validate(*parsed.document, example.schema).empty());
    parsed = Parser::parse(arguments);
    EXPECT_EQ(Validator::validate(*parsed.document, example.schema).size(), 101u);
    parsed = Parser::parse(object);
    EXPECT_EQ(Validator::validate(*parsed.document, example.schema).size(), 101u);
}

TEST(ValidationLimits, DocumentsTooComplexToCheckAreRefused)
{
    // One fragment of 2,000 fields spread under 600 aliases: over a million field visits.
    test::ExampleSchema example;
    std::string text = "{";
    for (int i = 0; i < 600; ++i)
        text += " d" + std::to_string(i) + ": dog { ...F }";
    text += " } fragment F on Dog {";
    for (int i = 0; i < 2000; ++i)
        text += " n" + std::to_string(i) + ": name";
    text += " }";
    ParseResult parsed = Parser::parse(text);
    const auto errors = Validator::validate(*parsed.document, example.schema);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].message, "The document is too complex to validate.");
    EXPECT_FALSE(parsed.document->isValidatedFor(example.schema));
}

TEST(ValidationSharing, OneSchemaServesManyThreads)
{
    test::ExampleSchema example;
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&]() {
            for (int i = 0; i < 200; ++i) {
                ParseResult parsed = Parser::parse(
                    "query Q($a: Boolean) { dog { name isHouseTrained(atOtherHomes: $a) } }");
                if (!Validator::validate(*parsed.document, example.schema).empty())
                    ++failures;
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(failures, 0);
}

} // namespace
