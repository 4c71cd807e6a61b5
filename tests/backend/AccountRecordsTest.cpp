// An account's own records go with it: a deleted player leaves no record or submission on the boards.
#include <gtest/gtest.h>

#include "TestServer.h"

namespace tumbra::backend::test {
namespace {

TEST(AccountRecordsTest, ADeletedAccountsRankingRecordsGoAndOtherPlayersStay) {
    TestServer server;
    Account leaving = server.SignUp(), staying = server.SignUp();
    const std::string record = "5," + std::to_string(NowMs()); // the board keeps today's records
    // The board is the verifier's to write; the submission the player's own.
    for (const Account* player : {&leaving, &staying}) {
        for (const char* ns : {"Ranking", "TestRanking"}) {
            ASSERT_EQ(server
                          .Send("PUT", Target("/ranking/" + player->uid + ".json", ns, kOperatorToken),
                                nlohmann::json(record).dump())
                          .status,
                      200);
            ASSERT_EQ(server
                          .Send("PUT",
                                Target("/submissions/" + player->uid + "/verdict.json", ns, kOperatorToken),
                                "{\"state\":\"accepted\"}")
                          .status,
                      200);
        }
    }
    const std::string key = server.Get().Auth().Settings().apiKey;
    Reply deleted = server.Send("POST", "/v1/accounts:delete?key=" + key,
                                nlohmann::json{{"idToken", leaving.idToken}}.dump(),
                                {{"Content-Type", "application/json"}});
    ASSERT_EQ(deleted.status, 200) << deleted.body;
    for (const char* ns : {"Ranking", "TestRanking"}) {
        EXPECT_TRUE(server.OperatorRead("/ranking/" + leaving.uid + ".json", ns).is_null()) << ns;
        EXPECT_TRUE(server.OperatorRead("/submissions/" + leaving.uid + ".json", ns).is_null()) << ns;
        EXPECT_EQ(server.OperatorRead("/ranking/" + staying.uid + ".json", ns), record) << ns;
        EXPECT_FALSE(server.OperatorRead("/submissions/" + staying.uid + ".json", ns).is_null()) << ns;
    }
}

} // namespace
} // namespace tumbra::backend::test
