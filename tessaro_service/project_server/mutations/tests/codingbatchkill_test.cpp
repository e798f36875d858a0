#include "support/serviceprocess.h"
#include "support/testclient.h"

#include "database.h"

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <thread>

namespace tessaro::testing {
namespace {

namespace json = boost::json;

// The service is killed while it stores a large batch: the project file must come back intact,
// holding either the whole batch or none of it.
TEST(CodingBatchKill, AKilledBatchLeavesAllOrNothing)
{
    constexpr int items = 150000;
    TemporaryDirectory dir;
    const std::string file = dir.file("kill.tpj");
    std::int64_t stored = -1;
    bool killedWhileWriting = false;
    {
        ServiceProcess service({"-local"}, dir.path());
        WsClient client;
        ASSERT_EQ(client.connect(service.port(), "/", bearer(service.localToken())), "");
        const json::value opened = client.request("i_1", "mutation { dbOpen(name: "
                                                             + json::serialize(json::value(file))
                                                             + ", uuid: \"\") { status } }");
        ASSERT_EQ(opened.at("json_data").at("data").at("dbOpen").at("status"), "open") << opened;

        std::string request = "mutation { highlightBatchCreateOrUpdate(highlights: [";
        for (int i = 0; i < items; ++i) {
            request += "{author: \"ann\", questionId: 1, motifId: 1, sourceId: "
                       + std::to_string(i % 50) + ", start: " + std::to_string(i) + ", length: 5},";
        }
        request += "]) { sourceIds } }";
        client.sendText(json::serialize(json::object{{"msg_id", "i_2"}, {"json_data", request}}));

        // The rollback journal appears with the batch's first write; kill the service then.
        const std::string journal = file + "-journal";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            if (std::filesystem::exists(journal)) {
                killedWhileWriting = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        service.kill(SIGKILL);
        ASSERT_TRUE(service.waitForExit(std::chrono::seconds(10)).has_value());
        client.drop();
    }
    EXPECT_TRUE(killedWhileWriting) << "the batch was not caught while it was being written";

    auto db = models::Database::openSqlite(file);
    EXPECT_EQ(db->query("pragma integrity_check").value(0, 0).toText(), "ok");
    stored = db->query("select count(*) from tbl_highlight").value(0, 0).toInt();
    EXPECT_TRUE(stored == 0 || stored == items) << stored << " codings stored";
    db->close();
}

} // namespace
} // namespace tessaro::testing
