/*
 * Collects log lines in a RemoteLog, takes them as one message and decodes it field by field with
 * Read. One warning and one info line fall within the collecting span and a third after it, so the
 * batch has to hold two entries.
 */
#include "online/RemoteLog.h"

#include "engine/core/Strings.h"
#include "online/wire/Protocols.h"
#include "tests/support/Support.h"

#include <gmock/gmock.h>

namespace remote_log {

// Outside the unnamed namespace, so that a stack trace can name it.
[[gnu::noinline]] void WriteWarning()
{
    engine::Log::Warning("remote line");
}

} // namespace remote_log

namespace {

struct SentEntry {
    std::string condition;
    std::string stackTrace;
    std::string kind;
};

std::vector<SentEntry> Read(Message batch)
{
    EXPECT_EQ(batch.ReadByte(), Protocols::MessageServer::CL_LOG);
    std::vector<SentEntry> entries(batch.ReadVarUlong());
    for (SentEntry& entry : entries) {
        // A braced list is evaluated from left to right, so the three reads follow the order on
        // the wire. As arguments of an ordinary call they could run in another order.
        entry = {batch.ReadString(), batch.ReadString(), batch.ReadString()};
        batch.ReadTimestamp();
    }
    batch.FinishReading();
    return entries;
}

} // namespace

// Outside the unnamed namespace, so that the trace names the test too.
TEST(RemoteLog, SendsEachLineWithItsStackTrace)
{
    RemoteLog remote;
    remote.SetCollecting(true);
    remote_log::WriteWarning();
    engine::Log::Info("second line");
    remote.SetCollecting(false);
    engine::Log::Info("unheard");

    const std::optional<Message> batch = remote.TakeBatch();
    ASSERT_TRUE(batch);
    const std::vector<SentEntry> entries = Read(*batch);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].condition, "remote line");
    EXPECT_EQ(entries[0].kind, "Warning");
    EXPECT_THAT(entries[0].stackTrace, testing::StartsWith("remote_log::WriteWarning()\n"));
    // The trace has to begin at the caller of the log, with the logger's own frames left out.
    EXPECT_THAT(entries[0].stackTrace, testing::Not(testing::HasSubstr("engine::Log::")));
    EXPECT_EQ(entries[1].condition, "second line");
    EXPECT_EQ(entries[1].kind, "Log");
    EXPECT_THAT(entries[1].stackTrace, testing::HasSubstr("RemoteLog_SendsEachLineWithItsStackTrace_Test::TestBody"));
}
