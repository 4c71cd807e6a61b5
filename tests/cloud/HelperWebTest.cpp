// Helper's web requests: the URL they compose and how their answers are reported.
#include "engine/net/LoopbackServer.h"
#include "engine/task/Task.h"
#include "support/FullWorldFixture.h"
#include "util/Helper.h"

using Korvel::Helper;

TEST(HelperWeb, QueriesAlternateKeysAndValuesPercentEncoded) {
    struct Case {
        std::vector<std::string> parameters;
        const char* url;
    };
    // An odd count leaves the last key with an empty value ("b="), and an empty list adds no
    // question mark. Escaping & and = keeps "x&y=z" one value.
    for (const Case& c : {Case{{"a", "1", "b", "2"}, "h/r?a=1&b=2"}, Case{{"a", "1", "b"}, "h/r?a=1&b="},
                          Case{{}, "h/r"}, Case{{"q", "x&y=z"}, "h/r?q=x%26y%3Dz"}})
        EXPECT_EQ(Helper::ComposeUrl("h", "/r", c.parameters), c.url);
}

TEST_F(FullWorldTest, AnErrorPageRunsTheFailureAndStillCompletesWithItsBody) {
    engine::test::LoopbackServer server;
    server.Routes().Get("/missing", [](const httplib::Request&, httplib::Response& res) {
        res.status = 404;
        res.set_content("no such page", "text/plain");
    });
    // The server decodes the query before echoing it. Sent unescaped, "a&b" would be cut at the &
    // and come back as "a".
    server.Routes().Get("/echo", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(req.get_param_value("q"), "text/plain");
    });
    server.Start();
    struct Case {
        const char* resource;
        std::vector<std::string> parameters;
        bool ok;
        const char* body;
    };
    for (const Case& c :
         {Case{"/missing", {}, false, "no such page"}, Case{"/echo", {"q", "a&b"}, true, "a&b"}}) {
        bool ok = false, failed = false;
        auto task = Helper::ExecuteGet(
            server.Url(""), c.resource, [&] { ok = true; }, [&] { failed = true; }, c.parameters);
        // The answer arrives from another thread, so frames are stepped until the task is done;
        // the cap turns a lost answer into a failed ASSERT.
        for (int i = 0; i < 100000 && !task.IsDone(); ++i)
            eng().Step();
        ASSERT_TRUE(task.IsDone());
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(failed, !c.ok);
        // The task is done, so await_resume hands over its result directly. The 404 still yields
        // its body, not an empty optional.
        EXPECT_EQ(task.await_resume(), std::optional<std::string>(c.body));
    }
}
