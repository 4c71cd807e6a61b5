// The parts below the HTTP layer: the rules language and the store.
#include <gtest/gtest.h>

#include "TestServer.h"
#include "backend/db/Tree.h"
#include "backend/rules/Rules.h"

namespace tumbra::backend::test {
namespace {

using nlohmann::json;

// Gives the rules a JSON tree to read as their database. It holds the tree by value, so it doesn't
// depend on the caller's copy.
class JsonView final : public rules::DataView {
public:
    explicit JsonView(json root) : root_(std::move(root)) {}
    json At(const Path& path) const override { return tree::ValueAt(root_, path); }

private:
    json root_;
};

// Puts the expression as the `.read` rule under the `$key` wildcard and asks for "k" by default,
// so `$key` is 'k', `data` is the node under "k" and `now` is 1000. A malformed expression throws
// in FromJson, so false means that the rule was parsed and then denied the read.
bool ReadAllowed(const std::string& expression, const json& data, const json& auth,
                 const std::string& at = "") {
    auto rules = rules::RuleSet::FromJson({{"rules", {{"$key", {{".read", expression}}}}}});
    return rules->CanRead(protocol::SplitPath(at.empty() ? "k" : at), &auth, JsonView(data), 1000);
}

TEST(RulesLanguageTest, ExpressionsEvaluateAsTheRulesLanguageDoes) {
    const json data = json::parse(R"({"k": {"n": 3, "s": "abc,12", "o": {"x": 1, "y": 2}}})");
    const json alice = {{"uid", "alice"}, {"provider", "anonymous"}};
    struct Case {
        const char* expression;
        bool allowed;
    };
    // The negated error case shows why an error must end the whole expression: n is 3, which has
    // no length, and if the failed comparison merely counted as false, the `!` would turn it into
    // true and grant the read.
    const Case cases[] = {
        {"true", true},
        {"false", false},
        {"auth != null", true},
        {"auth.uid === 'alice'", true},
        {"auth.uid == $key", false},
        {"$key === 'k'", true},
        {"1 + 2 === 3 && 7 % 2 == 1 && 6 / 3 == 2 && 2 * 3 - 1 == 5", true},
        {"'a' + 1 === 'a1'", true},
        {"-data.child('n').val() < 0", true},
        {"data.child('n').val() > 2 ? true : false", true},
        {"!data.exists()", false},
        {"data.hasChild('o/x') && data.child('o').hasChildren(['x', 'y'])", true},
        {"data.child('o').hasChildren(['x', 'z'])", false},
        {"data.child('s').isString() && data.child('n').isNumber() && !data.child('n').isBoolean()", true},
        {"data.child('s').val().matches(/^[a-z]+,\\d+$/)", true},
        {"data.child('s').val().matches(/^[A-Z]+/i)", true},
        {"data.child('s').val().length === 6 && data.child('s').val().beginsWith('ab')", true},
        {"data.child('s').val().contains(',') && data.child('s').val().endsWith('12')", true},
        {"data.child('s').val().toUpperCase() === 'ABC,12'", true},
        {"data.child('o').child('x').parent().parent().child('n').val() === 3", true},
        {"root.child('k/n').val() === 3 && now === 1000", true},
        // Errors fail closed, even under a negation.
        {"data.child('n').val().matches(/3/)", false},
        {"!(data.child('n').val().length > 0)", false},
        {"auth.uid.missing === null", false},
        {"data.val() === 1", false},
        {"newData.exists()", false},
        {"1 / 0 > 0", false},
        {"'x'", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadAllowed(c.expression, data, alice), c.allowed) << c.expression;
    // Signed out is a JSON null, not a missing pointer; looking up uid on it has to deny as well.
    EXPECT_FALSE(ReadAllowed("auth != null", data, json()));
    EXPECT_FALSE(ReadAllowed("auth.uid === 'alice'", data, json()));
}

TEST(RulesLanguageTest, MalformedRulesAreRefusedWithTheirLocation) {
    // One mistake per document, among them a `$uid` that no enclosing key binds, two wildcards
    // side by side, and a wildcard name used again below itself. The regex one needs the `js`
    // delimiter because its text contains `)"`, which would end a plain raw string.
    const char* documents[] = {
        R"({"rules": {".read": "unknownName === 1"}})",
        R"({"rules": {".read": "'unterminated"}})",
        R"({"rules": {".read": "1 +"}})",
        R"({"rules": {".read": "a b"}})",
        R"js({"rules": {".read": "data.val().matches(/[/)"}})js",
        R"({"rules": {".read": "$uid === 1"}})",
        R"({"rules": {".read": 3}})",
        R"({"rules": {".wrte": true}})",
        R"({"rules": {"$a": {}, "$b": {}}})",
        R"({"rules": {"$a": {"$a": {}}}})",
        R"({"noRules": {}})",
    };
    for (const char* document : documents) {
        EXPECT_THROW(rules::RuleSet::FromJson(json::parse(document)), rules::RulesError) << document;
    }
    std::string deep(200, '(');
    EXPECT_THROW(rules::RuleSet::FromJson({{"rules", {{".read", deep}}}}), rules::RulesError);
}

TEST(RulesLanguageTest, MatchesCopesWithLongTexts) {
    // A matcher that recurses for each character, as common std::regex implementations do, runs
    // out of stack on two million digits.
    json data = {{"k", std::string(2'000'000, '7') + ",1"}};
    EXPECT_TRUE(ReadAllowed("data.val().matches(/^[0-9]+,[0-9]+$/)", data, json()));
    // With no comma the digits all match and the pattern fails only at the end, so a backtracking
    // matcher has to give them up again.
    data = {{"k", std::string(2'000'000, '7')}};
    EXPECT_FALSE(ReadAllowed("data.val().matches(/^[0-9]+,[0-9]+$/)", data, json()));
}

TEST(SqliteStoreTest, ReloadGivesTheTreeTheWritesMade) {
    TempDir dir;
    // Applied in order, since each write builds on the tree before it: a/c goes from an object to
    // "leaf" and then to 5.5. In ASCII '0' follows '/' directly, so "a/c0" sorts right behind the
    // keys under "a/c/", and a subtree delete by key range that ran one too far would take it
    // along.
    const std::pair<const char*, const char*> writes[] = {
        {"", R"({"a": {"b": 1, "c": {"d": "x"}}, "e": true})"},
        {"a/c/d/deeper", "2"},  // a leaf becomes an object
        {"a/b", R"({"f": 3})"}, // and another
        {"a/c", "\"leaf\""},    // an object becomes a leaf
        {"e", "null"},          // a delete
        {"a/c0", "4"},          // a sibling whose name extends "a/c"
        {"a/c/", "5.5"},        // replaced again, next to "a/c0"
        {"z", "[1, 2]"},
    };
    json expected;
    {
        auto store = OpenSqliteStore(dir.Path() / "db.sqlite", SyncMode::Normal).Value();
        for (const auto& [path, text] : writes) {
            json value = json::parse(text);
            // The expected tree holds arrays as objects keyed by index, so [1, 2] becomes {"0": 1,
            // "1": 2} before it is written.
            if (value.is_array()) value = {{"0", value[0]}, {"1", value[1]}};
            ASSERT_TRUE(store->Commit("I", {{protocol::SplitPath(path), value}})) << path;
            tree::SetAt(expected, protocol::SplitPath(path), value);
        }
        ASSERT_TRUE(store->Commit("Other", {{{"a"}, 1}}));
    }
    // The first store went out of scope above, so this one can only know what reached the file.
    auto reopened = OpenSqliteStore(dir.Path() / "db.sqlite", SyncMode::Full).Value();
    EXPECT_EQ(reopened->Load("I").Value(), expected);
    // Spelled out by hand as well, since a mistake shared by SetAt and the store would pass the
    // comparison before it.
    EXPECT_EQ(expected, json::parse(R"({"a": {"b": {"f": 3}, "c": 5.5, "c0": 4}, "z": {"0": 1, "1": 2}})"));
    EXPECT_EQ(reopened->Load("Other").Value(), json({{"a", 1}}));
    // The empty path is the root, so a null there deletes the instance's whole tree, and Load then
    // gives null rather than an empty object.
    ASSERT_TRUE(reopened->Commit("I", {{{}, nullptr}}));
    EXPECT_EQ(reopened->Load("I").Value(), nullptr);
}

} // namespace
} // namespace tumbra::backend::test
