#pragma once

// The pets schema used throughout the tests: the example schema of the GraphQL language
// documentation reduced to object types, with resolvers over a few fixed records.

#include "arguments.h"
#include "resolvedvalue.h"
#include "schema.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace tessaro::graphql::test {

struct Human;

struct Dog
{
    std::string name;
    std::string nickname;
    int64_t barkVolume;
    const Human *owner;
};

struct Human
{
    std::string name;
    std::vector<const Dog *> pets;
};

// What resolvers see as the request's context: a log of the mutation fields in the order they
// ran, and a counter that they change.
struct Context
{
    std::vector<std::string> calls;
    int64_t counter = 0;
};

class ExampleSchema
{
public:
    ExampleSchema()
    {
        human.name = "Jane";
        rex = {"Rex", "", 3, &human};
        fido = {"Fido", "Fi", 5000000000, nullptr}; // bark volume beyond 32 bits
        human.pets = {&rex, nullptr, &fido};
        build();
    }

    Schema schema;
    Human human;
    Dog rex;
    Dog fido;
    std::vector<std::string> problems;

private:
    void build()
    {
        Schema &s = schema;
        const Type *string = s.stringType();
        const Type *boolean = s.booleanType();
        const Type *integer = s.intType();

        Type &dogCommand = s.addEnum("DogCommand", "What a dog can be told.");
        dogCommand.addEnumValue("SIT").addEnumValue("DOWN", "Lie down.").addEnumValue("HEEL");
        Type &catCommand = s.addEnum("CatCommand");
        catCommand.addEnumValue("JUMP");
        Type &dateTime = s.addScalar("DateTime", "A point in time as an RFC 3339 text.",
                                     [](const Value &v) { return v.kind == Value::Kind::String; });

        Type &humanType = s.addObject("Human", "Someone who keeps pets.");
        Type &dog = s.addObject("Dog");
        Type &cat = s.addObject("Cat");

        dog.addField(
            "name", s.nonNull(string),
            [](const ResolverParams &p) {
                return ResolvedValue::stringView(p.sourceAs<Dog>().name);
            },
            "The dog's name.");
        dog.addField("nickname", string, [](const ResolverParams &p) {
            const Dog &d = p.sourceAs<Dog>();
            return d.nickname.empty() ? ResolvedValue() : ResolvedValue::stringView(d.nickname);
        });
        dog.addField("barkVolume", integer, [](const ResolverParams &p) {
            return ResolvedValue(p.sourceAs<Dog>().barkVolume);
        });
        dog.addField("doesKnowCommand", s.nonNull(boolean),
                     [](const ResolverParams &p) {
                         return ResolvedValue(p.arguments.string("dogCommand").value_or("")
                                              == "SIT");
                     })
            .argument("dogCommand", s.nonNull(&dogCommand));
        dog.addField("isHouseTrained", s.nonNull(boolean),
                     [](const ResolverParams &p) {
                         return ResolvedValue(!p.arguments.boolean("atOtherHomes").value_or(false));
                     })
            .argument("atOtherHomes", boolean);
        dog.addField("owner", &humanType, [](const ResolverParams &p) {
            return ResolvedValue::object(p.sourceAs<Dog>().owner);
        });
        dog.addField("failing", string, [](const ResolverParams &) {
            return ResolvedValue::error("the dog ran off");
        });
        dog.addField("failingNonNull", s.nonNull(string),
                     [](const ResolverParams &) { return ResolvedValue::error("no name today"); });
        dog.addField("nullNonNull", s.nonNull(string),
                     [](const ResolverParams &) { return ResolvedValue(); });
        dog.addField("born", &dateTime,
                     [](const ResolverParams &) { return ResolvedValue("2020-02-29T12:00:00Z"); });

        humanType.addField("name", s.nonNull(string), [](const ResolverParams &p) {
            return ResolvedValue::stringView(p.sourceAs<Human>().name);
        });
        humanType.addField("pets", s.list(&dog), [](const ResolverParams &p) {
            std::vector<ResolvedValue> items;
            for (const Dog *d : p.sourceAs<Human>().pets)
                items.push_back(ResolvedValue::object(d));
            return ResolvedValue::list(std::move(items));
        });
        humanType.addField("strictPets", s.list(s.nonNull(&dog)), [](const ResolverParams &p) {
            std::vector<ResolvedValue> items;
            for (const Dog *d : p.sourceAs<Human>().pets)
                items.push_back(ResolvedValue::object(d));
            return ResolvedValue::list(std::move(items));
        });

        cat.addField("name", s.nonNull(string), [](const ResolverParams &) { return "Tom"; });
        cat.addField("nickname", string, [](const ResolverParams &) { return ResolvedValue(); });
        cat.addField("doesKnowCommand", s.nonNull(boolean),
                     [](const ResolverParams &) { return true; })
            .argument("catCommand", s.nonNull(&catCommand));
        cat.addField("meowVolume", integer, [](const ResolverParams &) { return 2; });

        Type &findDogInput = s.addInputObject("FindDogInput", "How to find a dog.");
        findDogInput.addInputField("name", string)
            .addInputField("owner", string, "The owner's name.")
            .addInputField("command", &dogCommand, "", "SIT")
            .addInputField("minVolume", s.nonNull(integer), "", "1");

        Type &arguments = s.addObject("Arguments");
        auto echoInt = [](const char *name) {
            return [name](const ResolverParams &p) {
                auto v = p.arguments.integer(name);
                return v ? ResolvedValue(*v) : ResolvedValue();
            };
        };
        arguments
            .addField("multipleRequirements", s.nonNull(integer),
                      [](const ResolverParams &p) {
                          return ResolvedValue(*p.arguments.integer("x")
                                               + *p.arguments.integer("y"));
                      })
            .argument("x", s.nonNull(integer))
            .argument("y", s.nonNull(integer));
        arguments
            .addField("booleanArgField", boolean,
                      [](const ResolverParams &p) {
                          auto v = p.arguments.boolean("booleanArg");
                          return v ? ResolvedValue(*v) : ResolvedValue();
                      })
            .argument("booleanArg", boolean);
        arguments
            .addField("floatArgField", s.floatType(),
                      [](const ResolverParams &p) {
                          auto v = p.arguments.number("floatArg");
                          return v ? ResolvedValue(*v) : ResolvedValue();
                      })
            .argument("floatArg", s.floatType());
        arguments.addField("intArgField", integer, echoInt("intArg")).argument("intArg", integer);
        arguments
            .addField("nonNullBooleanArgField", s.nonNull(boolean),
                      [](const ResolverParams &p) {
                          return ResolvedValue(*p.arguments.boolean("nonNullBooleanArg"));
                      })
            .argument("nonNullBooleanArg", s.nonNull(boolean));
        arguments
            .addField("booleanListArgField", s.list(boolean),
                      [](const ResolverParams &p) {
                          InputValue list = p.arguments.list("booleanListArg");
                          std::vector<ResolvedValue> items;
                          for (size_t i = 0; i < list.size(); ++i) {
                              auto b = list[i].toBoolean();
                              items.push_back(b ? ResolvedValue(*b) : ResolvedValue());
                          }
                          return ResolvedValue::list(std::move(items));
                      })
            .argument("booleanListArg", s.nonNull(s.list(boolean)));
        arguments
            .addField("optionalNonNullBooleanArgField", s.nonNull(boolean),
                      [](const ResolverParams &p) {
                          return ResolvedValue(*p.arguments.boolean("optionalBooleanArg"));
                      })
            .argument("optionalBooleanArg", s.nonNull(boolean), "", "false");

        Type &query = s.addObject("Query", "The root of all reads.");
        query.addField("dog", &dog,
                       [this](const ResolverParams &) { return ResolvedValue::object(&rex); });
        query.addField("dogs", s.nonNull(s.list(s.nonNull(&dog))), [](const ResolverParams &) {
            return ResolvedValue::objectList(
                std::vector<Dog>{{"Ace", "", 1, nullptr}, {"Bo", "B", 2, nullptr}});
        });
        query.addField("loudDog", &dog,
                       [this](const ResolverParams &) { return ResolvedValue::object(&fido); });
        query.addField("cat", &cat, [this](const ResolverParams &) {
            return ResolvedValue::object(&rex); // any object will do: cat fields ignore it
        });
        query
            .addField("human", &humanType,
                      [this](const ResolverParams &) { return ResolvedValue::object(&human); })
            .argument("name", string);
        query.addField("arguments", &arguments,
                       [this](const ResolverParams &) { return ResolvedValue::object(&rex); });
        query
            .addField("findDog", string,
                      [](const ResolverParams &p) {
                          InputValue by = p.arguments.object("searchBy");
                          if (by.isNull())
                              return ResolvedValue("nothing");
                          std::string out
                              = std::string(by.field("name").toString().value_or("?")) + "/"
                                + std::string(by.field("owner").toString().value_or("?")) + "/"
                                + std::string(by.field("command").toString().value_or("?")) + "/"
                                + std::to_string(by.field("minVolume").toInteger().value_or(-1));
                          return ResolvedValue(out);
                      })
            .argument("searchBy", &findDogInput, "Criteria.");
        query.addField("booleanList", boolean, [](const ResolverParams &) { return true; })
            .argument("booleanListArg", s.list(s.nonNull(boolean)));
        query.addField("counter", integer,
                       [](const ResolverParams &p) { return p.contextAs<Context>()->counter; });
        query.addField("oldField", string, [](const ResolverParams &) { return "old"; })
            .deprecate("Use dog instead.");

        Type &mutation = s.addObject("Mutation");
        mutation
            .addField("increment", s.nonNull(integer),
                      [](const ResolverParams &p) {
                          Context *c = p.contextAs<Context>();
                          c->counter += p.arguments.integer("by").value_or(1);
                          c->calls.push_back("increment");
                          return c->counter;
                      })
            .argument("by", integer, "How much to add.", "1");
        mutation.addField("double", s.nonNull(integer), [](const ResolverParams &p) {
            Context *c = p.contextAs<Context>();
            c->counter *= 2;
            c->calls.push_back("double");
            return c->counter;
        });
        mutation.addField("refuse", integer, [](const ResolverParams &p) {
            p.contextAs<Context>()->calls.push_back("refuse");
            return ResolvedValue::error("You are not allowed to change this project.");
        });
        mutation.addField("throwing", integer, [](const ResolverParams &) -> ResolvedValue {
            throw std::runtime_error("database gone");
        });

        s.setQueryType(&query);
        s.setMutationType(&mutation);
        problems = s.finish();
    }
};

} // namespace tessaro::graphql::test
