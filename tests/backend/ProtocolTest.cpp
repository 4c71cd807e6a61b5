// The database's REST protocol against the in-process server, with the operator token on the
// "Common" instance so that the rules stay out of the way (RulesTest covers them).
#include <random>
#include <set>

#include <gtest/gtest.h>

#include "TestServer.h"

namespace tumbra::backend::test {
namespace {

using nlohmann::json;

// Sends REST requests to an in-process server and compares status and JSON with what the protocol
// promises. Op adds the operator token and the instance to a path, and Read turns a GET into the
// parsed node, null when nothing is stored there. A new fixture, and with it a new server, is
// built for each test, so tests may overwrite the root freely. Where the target itself is
// malformed or another instance is meant, tests call Send directly. Refused writes are followed by
// a comparison with the tree as it was before.
class ProtocolTest : public ::testing::Test {
protected:
    Reply Op(const std::string& method, const std::string& path, const std::string& body = {},
             const std::string& extra = {}) {
        return server.Send(method, Target(path, "Common", kOperatorToken, extra), body);
    }
    json Read(const std::string& path, const std::string& extra = {}) {
        return Op("GET", path, {}, extra).Json();
    }

    TestServer server;
};

TEST_F(ProtocolTest, EachVerbReadsAndWritesTheTree) {
    // Null members and empty objects are not stored, so the reply to this PUT and the read after
    // it both lack "gone" and "empty".
    Reply put = Op("PUT", "/game/a.json", R"({"x": 1, "y": [true, "t"], "gone": null, "empty": {}})");
    EXPECT_EQ(put.status, 200);
    EXPECT_EQ(put.Json(), json::parse(R"({"x": 1, "y": [true, "t"]})"));
    EXPECT_EQ(Read("/game.json"), json::parse(R"({"a": {"x": 1, "y": [true, "t"]}})"));
    EXPECT_EQ(Read("/game/a/x/.json"), 1) << "a trailing slash names the same node";

    Reply patch = Op("PATCH", "/game/a.json", R"({"x": null, "z": "t"})");
    EXPECT_EQ(patch.status, 200);
    // PATCH answers with the request as sent, null included, whereas PUT answers with what was
    // stored. The null itself removes "x".
    EXPECT_EQ(patch.Json(), json::parse(R"({"x": null, "z": "t"})"));
    EXPECT_EQ(Read("/game/a.json"), json::parse(R"({"y": [true, "t"], "z": "t"})"));

    Reply post = Op("POST", "/game/log.json", R"({"n": 1})");
    ASSERT_EQ(post.status, 200);
    std::string key = post.Json().value("name", "");
    EXPECT_EQ(key.size(), 20u);
    EXPECT_EQ(Read("/game/log/" + key + ".json"), json::parse(R"({"n": 1})"));

    Reply del = Op("DELETE", "/game/a.json");
    EXPECT_EQ(del.status, 200);
    EXPECT_EQ(del.body, "null");
    EXPECT_EQ(Read("/game/a.json"), nullptr);
    EXPECT_EQ(Read("/game.json").size(), 1u) << "deleting a node leaves its siblings";
    Op("DELETE", "/game/log.json");
    // The log was the last child of "game", so deleting it removes the parent as well and leaves
    // the root null.
    EXPECT_EQ(Read("/.json"), nullptr) << "objects left empty disappear";
}

TEST_F(ProtocolTest, ALeafAndAnObjectReplaceEachOther) {
    Op("PUT", "/n.json", "5");
    Op("PUT", "/n/child.json", "6");
    EXPECT_EQ(Read("/n.json"), json::parse(R"({"child": 6})"));
    Op("PUT", "/n.json", "\"leaf\"");
    EXPECT_EQ(Read("/n/child.json"), nullptr);
    EXPECT_EQ(Read("/n.json"), "leaf");
}

TEST_F(ProtocolTest, PrintShallowAndServerValues) {
    Op("PUT", "/s.json", R"({"a": {"deep": 1}, "b": 2})");
    Reply silent = Op("PUT", "/s/c.json", "3", "print=silent");
    EXPECT_EQ(silent.status, 204);
    EXPECT_TRUE(silent.body.empty());
    EXPECT_EQ(Op("GET", "/s.json", {}, "print=silent").status, 204);
    EXPECT_NE(Op("GET", "/s.json", {}, "print=pretty").body.find('\n'), std::string::npos);
    // Objects shrink to true while leaves keep their values. "c" also proves that the silent PUT
    // was carried out.
    EXPECT_EQ(Read("/s.json", "shallow=true"), json::parse(R"({"a": true, "b": 2, "c": 3})"));

    // Taken before the write, in milliseconds like the server's stamp, so the stamp can be equal
    // but not smaller.
    auto before = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
    Op("PUT", "/stamp.json", R"({".sv": "timestamp"})");
    json stamp = Read("/stamp.json");
    ASSERT_TRUE(stamp.is_number_integer());
    EXPECT_GE(stamp.get<long long>(), before);
}

TEST_F(ProtocolTest, OrderingAndLimitQueries) {
    Op("PUT", "/q.json", R"({"a": 5, "b": 3, "c": 9, "d": 3, "e": "text", "f": true})");
    Op("PUT", "/keys.json", R"({"10": 1, "9": 1, "a": 1, "b": 1})");
    Op("PUT", "/players.json",
       R"({"p1": {"score": 10}, "p2": {"score": 30}, "p3": {"score": 20}, "p4": {}})");
    struct Case {
        const char* path;
        const char* query;
        const char* expected;
    };
    // By value, true sorts before numbers and numbers before text, and equal values go by key: f,
    // b, d, a, c, e. Bounds are inclusive, so 4 to 9 keeps both 5 and 9. The replies are compared
    // as JSON objects, which ignore member order, so a case shows the sorting only through the
    // members its limit keeps. Player p4 is an empty object and was not stored at all.
    const Case cases[] = {
        {"/q.json", R"(orderBy="$value"&limitToFirst=3)", R"({"b": 3, "d": 3, "f": true})"},
        {"/q.json", R"(orderBy="$value"&limitToFirst=1)", R"({"f": true})"},
        {"/q.json", R"(orderBy="$value"&startAt=4&endAt=9)", R"({"a": 5, "c": 9})"},
        {"/q.json", R"(orderBy="$value"&equalTo=3)", R"({"b": 3, "d": 3})"},
        {"/q.json", R"(orderBy="$value"&limitToLast=1)", R"({"e": "text"})"},
        {"/q.json", R"(orderBy="$key"&endAt="b")", R"({"a": 5, "b": 3})"},
        {"/q.json", R"(orderBy="$key"&equalTo="c")", R"({"c": 9})"},
        {"/keys.json", R"(orderBy="$key"&limitToFirst=2)", R"({"9": 1, "10": 1})"},
        {"/keys.json", R"(orderBy="$key"&startAt="a")", R"({"a": 1, "b": 1})"},
        {"/players.json", R"(orderBy="score"&limitToLast=2)",
         R"({"p2": {"score": 30}, "p3": {"score": 20}})"},
        {"/players.json", R"(orderBy="score"&startAt=15)", R"({"p2": {"score": 30}, "p3": {"score": 20}})"},
    };
    for (const Case& c : cases) {
        Reply reply = Op("GET", c.path, {}, c.query);
        EXPECT_EQ(reply.status, 200) << c.query;
        EXPECT_EQ(reply.Json(), json::parse(c.expected)) << c.path << "?" << c.query;
    }
    // These break the rules on combining parameters: a limit needs orderBy, whose value must be a
    // quoted JSON string; limits start at 1 and exclude each other; a bound on $key must be a
    // string.
    const char* refused[] = {R"(limitToFirst=2)",
                             R"(orderBy=$key)",
                             R"(orderBy="$key"&limitToFirst=0)",
                             R"(orderBy="$key"&limitToFirst=-1)",
                             R"(orderBy="$key"&limitToFirst=1&limitToLast=1)",
                             R"(orderBy="$key"&startAt=3)",
                             R"(orderBy="$key"&shallow=true)",
                             R"(orderBy="$priority")"};
    for (const char* query : refused) {
        Reply reply = Op("GET", "/q.json", {}, query);
        EXPECT_EQ(reply.status, 400) << query;
        EXPECT_TRUE(reply.Json().contains("error")) << query;
    }
}

TEST_F(ProtocolTest, ObjectsWithMostlyIndexKeysReadAsArrays) {
    // "dense" fills two of three indexes and reads as an array with a null in the gap; "sparse"
    // fills two of ten and stays an object, as does "mixed" because of its one named key.
    Op("PUT", "/arrays.json",
       R"({"dense": {"0": "a", "2": "c"}, "sparse": {"0": "a", "9": "j"}, "mixed": {"0": 1, "x": 2}})");
    EXPECT_EQ(Read("/arrays.json"), json::parse(R"({"dense": ["a", null, "c"], "sparse": {"0": "a", "9": "j"},
                                                    "mixed": {"0": 1, "x": 2}})"));
}

TEST_F(ProtocolTest, MultiPathUpdateIsAllOrNothing) {
    Op("PUT", "/.json", R"({"ranking": {"u1": "1,1"}, "users": {"u1": {"state": {"bestScore": 1}}}})");
    Reply ok = Op("PATCH", "/.json", R"({"ranking/u1/": "5,5", "users/u1/state/bestScore": 5})");
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(Read("/.json"),
              json::parse(R"({"ranking": {"u1": "5,5"}, "users": {"u1": {"state": {"bestScore": 5}}}})"));

    json before = Read("/.json");
    // Every body also holds a valid write of "9,9", which would show up if part of the update were
    // applied. The faults are a bad key in a path, a bad key inside a value, one path lying below
    // another, and an empty path.
    const char* broken[] = {
        R"({"ranking/u1": "9,9", "users/u1/state/bad.key": 9})",
        R"({"ranking/u1": "9,9", "users/u1/state": {"x$": 1}})",
        R"({"ranking/u1": "9,9", "ranking/u1/deeper": 1})",
        R"({"ranking/u1": "9,9", "": 1})",
    };
    for (const char* body : broken) {
        EXPECT_EQ(Op("PATCH", "/.json", body).status, 400) << body;
        EXPECT_EQ(Read("/.json"), before) << body;
    }
}

TEST_F(ProtocolTest, PushKeysAreUniqueAndSortInCreationOrder) {
    std::vector<std::string> keys;
    // Sent this quickly, several posts may fall into one millisecond, so time alone may not be
    // enough to keep their keys apart and in order.
    for (int i = 0; i < 60; ++i)
        keys.push_back(Op("POST", "/pushed.json", std::to_string(i)).Json().value("name", ""));
    EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), keys.size());
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    json last = Read("/pushed.json", R"(orderBy="$key"&limitToLast=1)");
    EXPECT_EQ(last, json({{keys.back(), 59}}));
}

TEST_F(ProtocolTest, BadInputIsRefusedAndChangesNothing) {
    Op("PUT", "/.json", R"({"keep": {"a": 1}})");
    json before = Read("/.json");
    struct Case {
        const char* method;
        std::string target;
        std::string body;
        int status;
    };
    const std::string op = std::string("&auth=") + kOperatorToken;
    std::string deep;
    for (int i = 0; i < 40; ++i)
        deep += "{\"k\":";
    deep += "1" + std::string(40, '}');
    // The cases around size show which check answers. 200000 brackets exceed the body limit and
    // give 413 unparsed; 50000 fit and give 400, so the parser has to stop at a depth and not
    // recurse until the stack is gone. Escapes count after decoding: %23 is a forbidden #, %01 a
    // control character and %FF not valid UTF-8. The last case adds one letter to the operator
    // token, which must match as a whole.
    const Case cases[] = {
        {"PUT", "/keep/a.json?ns=Common" + op, "{not json", 400},
        {"PUT", "/keep/a.json?ns=Common" + op, "", 400},
        {"PUT", "/keep/a.json?ns=Common" + op, R"({"a.b": 1})", 400},
        {"PUT", "/keep/a.json?ns=Common" + op, R"({"a/b": 1})", 400},
        {"PUT", "/keep/a.json?ns=Common" + op, R"({"": 1})", 400},
        {"PUT", "/keep/a.json?ns=Common" + op, "{\"" + std::string(769, 'k') + "\": 1}", 400},
        {"PUT", "/keep/a.json?ns=Common" + op, deep, 400},
        {"PUT", "/keep/a.json?ns=Common" + op, std::string(200000, '['), 413},
        {"PUT", "/keep/a.json?ns=Common" + op, std::string(50000, '['), 400},
        {"PUT", "/keep/a.json?ns=Common" + op, "\"" + std::string(70 * 1024, 'x') + "\"", 413},
        {"PUT", "/keep/a$b.json?ns=Common" + op, "1", 400},
        {"PUT", "/keep/a%23b.json?ns=Common" + op, "1", 400},
        {"PUT", "/keep/a[b.json?ns=Common" + op, "1", 400},
        {"PUT", "/keep/a%01b.json?ns=Common" + op, "1", 400},
        {"PUT", "/keep/a%FFb.json?ns=Common" + op, "1", 400},
        {"PATCH", "/keep.json?ns=Common" + op, "[1, 2]", 400},
        {"PATCH", "/keep.json?ns=Common" + op, "3", 400},
        {"PUT", "/keep/a.json?ns=Nowhere" + op, "1", 404},
        {"PUT", "/keep/a?ns=Common" + op, "1", 404},
        {"PUT", "/keep/a.json?ns=Common&auth=forged.token.here", "1", 401},
        {"PUT", "/keep/a.json?ns=Common", "1", 401},
        {"PUT", "/keep/a.json?ns=Common&print=loud" + op, "1", 400},
        {"OPTIONS", "/keep/a.json?ns=Common" + op, "", 405},
        {"GET", "/keep/" + std::string(7000, 'k') + ".json?ns=Common" + op, "", 400},
        {"GET",
         "/" +
             [] {
                 std::string deepPath;
                 for (int i = 0; i < 33; ++i)
                     deepPath += "d/";
                 return deepPath;
             }() +
             ".json?ns=Common" + op,
         "", 400},
        {"DELETE", "/keep.json?ns=Common&auth=" + std::string(kOperatorToken) + "x", "", 401},
    };
    for (const Case& c : cases) {
        Reply reply = server.Send(c.method, c.target, c.body);
        EXPECT_EQ(reply.status, c.status)
            << c.method << " " << c.target.substr(0, 80) << " " << c.body.substr(0, 40);
        EXPECT_TRUE(reply.Json().contains("error"))
            << c.target.substr(0, 80) << ": " << reply.body.substr(0, 80);
    }
    Reply overridden =
        server.Send("POST", "/keep.json?ns=Common" + op, "1", {{"X-HTTP-Method-Override", "FOO"}});
    EXPECT_EQ(overridden.status, 405);
    // Only the range is checked, because a target this long may be turned away by the HTTP layer
    // before the database sees it.
    Reply longUri = server.Send("GET", "/" + std::string(20000, 'a') + ".json?ns=Common" + op);
    EXPECT_GE(longUri.status, 400);
    EXPECT_EQ(Read("/.json"), before);

    // This request does change the tree, so it has to follow the comparison above.
    Reply tunnelled =
        server.Send("POST", "/keep.json?ns=Common" + op, {}, {{"X-HTTP-Method-Override", "DELETE"}});
    EXPECT_EQ(tunnelled.status, 200);
    EXPECT_EQ(Read("/keep.json"), nullptr) << "POST with a method override acts as that method";
}

TEST_F(ProtocolTest, BodiesAreJsonWhateverTheirContentType) {
    // curl sends -d bodies as a form; a form body must neither be cut at 8 KiB nor become parameters.
    httplib::Client client("127.0.0.1", server.Port());
    std::string big = "\"" + std::string(20000, 'x') + "\"";
    auto put =
        client.Put(Target("/form.json", "Common", kOperatorToken), big, "application/x-www-form-urlencoded");
    ASSERT_TRUE(put);
    EXPECT_EQ(put->status, 200);
    // The URL carries no token; the body looks like a form field that does. Read as a parameter,
    // it would make this an operator request. The answer is 400 and not 401, so the body is parsed
    // before the rules are asked.
    auto injected = client.Put("/form.json?ns=Common", "auth=" + std::string(kOperatorToken),
                               "application/x-www-form-urlencoded");
    ASSERT_TRUE(injected);
    EXPECT_EQ(injected->status, 400) << "the body is not JSON, and grants nothing";
    EXPECT_EQ(Read("/form.json").get<std::string>().size(), 20000u);
}

TEST_F(ProtocolTest, EveryShippedInstanceIsServedByItsNs) {
    // Each instance stores its own name under the same path. User5 still reads "User5" after the
    // later writes, which shows that the trees are separate.
    for (const char* ns : {"Common", "User0", "User5", "User9", "TestUser", "Ranking", "TestRanking"}) {
        EXPECT_EQ(server.Send("PUT", Target("/probe.json", ns, kOperatorToken), std::string("\"") + ns + "\"")
                      .status,
                  200);
    }
    EXPECT_EQ(server.Send("GET", Target("/probe.json", "User5", kOperatorToken)).Json(), "User5");
    EXPECT_EQ(server.Send("GET", "/probe.json?auth=" + std::string(kOperatorToken)).Json(), "Common")
        << "a request without ns= goes to the default instance";
}

TEST_F(ProtocolTest, RandomRequestsGetAnAnswerAndNeverA500) {
    // The fixed seed and the plain modulo give the same numbers on every platform, where a
    // distribution class may differ between standard libraries.
    std::mt19937 random(7);
    auto pick = [&](const std::vector<std::string>& options) { return options[random() % options.size()]; };
    const std::vector<std::string> segments = {
        "a",       "b", "%24", "%2E", "%00", "%FF", "..", "users", "x%2Fy", "%23", "", std::string(800, 'k'),
        "ranking", "0", "1"};
    // Beside cut-off JSON there are a lone surrogate escape, a raw byte that is not UTF-8, and
    // 1e999, which is too large for a double.
    const std::vector<std::string> bodies = {"1",
                                             "null",
                                             "{}",
                                             "[]",
                                             "[[[[",
                                             "{\"a\":",
                                             "\"\\ud800\"",
                                             "\"\xff\"",
                                             R"({"a/b": 1, "a": 2})",
                                             R"({".sv": "timestamp"})",
                                             R"({".sv": 1})",
                                             R"({"$x": 1})",
                                             "1e999",
                                             "-0",
                                             R"({"a": [1, {"b": [null]}]})",
                                             ""};
    const std::vector<std::string> queries = {"",
                                              "orderBy=%22$key%22",
                                              "orderBy=%22a%2Fb%22&limitToFirst=2",
                                              "orderBy=%22$value%22&startAt=%7B%7D",
                                              "shallow=1",
                                              "limitToLast=x",
                                              "orderBy=%22%22",
                                              "equalTo=null&orderBy=%22$value%22",
                                              "print=pretty"};
    const std::vector<std::string> methods = {"GET", "PUT", "PATCH", "POST", "DELETE"};
    for (int i = 0; i < 300; ++i) {
        std::string path;
        // The depth starts at 0 to 3 and the loop includes 0, so a path has one to four segments.
        for (int depth = static_cast<int>(random() % 4); depth >= 0; --depth)
            path += "/" + pick(segments);
        std::string extra = pick(queries);
        std::string target =
            Target(path + ".json", random() % 5 ? "Common" : "Ranking", kOperatorToken, extra);
        Reply reply = server.Send(pick(methods), target, pick(bodies));
        // Status 0 means no answer, as after a crash, so the test stops there and names the
        // target; a 5xx is noted and the run goes on.
        ASSERT_NE(reply.status, 0) << target;
        EXPECT_LT(reply.status, 500) << target << ": " << reply.body;
    }
    EXPECT_EQ(Op("PUT", "/alive.json", "true").status, 200);
}

TEST(ServerLifecycleTest, StopDoesNotWaitForIdleKeepAliveConnections) {
    auto server = std::make_unique<TestServer>();
    httplib::Client client("127.0.0.1", server->Port());
    client.set_keep_alive(true);
    ASSERT_TRUE(client.Get("/.json?ns=Common"));
    auto started = std::chrono::steady_clock::now();
    // The client still holds its connection open, idle after one answered request. Destroying the
    // server has to close it from this side, or the time would include the wait for the keep-alive
    // to run out.
    server.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
}

} // namespace
} // namespace tumbra::backend::test
