/*
 * Exercises head rotation sent through shared memory: a server made by the factory writes a matrix
 * and an active flag into a named segment, and a client maps that segment and reads them back.
 * Several tests also open the segment directly, to check its bytes, plant a stale object or hold
 * the lock, while two others drive the spin lock alone on a local integer. Because the segment
 * name is shared, two processes running these tests at once would disturb each other.
 */
#include "plugin/ipc/HalvoxParameterFactory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

namespace {

namespace bip = boost::interprocess;
using namespace halvoxIPC;

// Row-major turn about the vertical axis for row vectors: at 90 degrees (1, 0, 0) goes to about
// (0, 0, -1). Equal input gives equal floats, so tests may compare results exactly.
Matrix yawMatrix(float degrees)
{
    const float a = degrees * 3.14159265f / 180.0f;
    return {std::cos(a), 0, -std::sin(a), 0, 0, 1, 0, 0, std::sin(a), 0, std::cos(a), 0, 0, 0, 0, 1};
}

// The segment name is fixed: every test starts and ends without one.
class HeadRotationChannel : public testing::Test {
protected:
    // Clears what a crashed run may have left; removing a name that does not exist just returns
    // false.
    void SetUp() override { bip::shared_memory_object::remove(segmentName); }
    void TearDown() override { bip::shared_memory_object::remove(segmentName); }

    std::unique_ptr<IHalvoxParameterServer> startServer()
    {
        std::unique_ptr<IHalvoxParameterServer> server;
        factory.createServer(server);
        return server;
    }
    std::unique_ptr<IHalvoxParameterClient> startClient()
    {
        std::unique_ptr<IHalvoxParameterClient> client;
        factory.createClient(client);
        return client;
    }

    HalvoxParameterFactory factory;
};

TEST_F(HeadRotationChannel, WithoutPublisherTheReaderStaysIdentityAndInactiveForGood)
{
    // The order matters: this client is made before there is a segment, and the later server must
    // not change what it reports.
    auto client = startClient();
    EXPECT_FALSE(client->isConnected());
    EXPECT_EQ(client->getHeadRotation().getMatrix(), identityMatrix());
    EXPECT_FALSE(client->getHeadRotation().isActive());

    auto server = startServer();
    server->getHeadRotationServer().setMatrix(yawMatrix(90));
    server->getHeadRotationServer().setActive(true);
    EXPECT_FALSE(client->isConnected());
    EXPECT_EQ(client->getHeadRotation().getMatrix(), identityMatrix());
    EXPECT_FALSE(client->getHeadRotation().isActive());
}

TEST_F(HeadRotationChannel, ReaderSeesEveryWriteAndTheActiveFlagApart)
{
    auto server = startServer();
    auto client = startClient();
    ASSERT_TRUE(client->isConnected());
    IHeadRotationServer& out = server->getHeadRotationServer();
    IHeadRotationClient& in = client->getHeadRotation();

    // A fresh server already holds identity and inactive, before anything is written.
    EXPECT_EQ(in.getMatrix(), identityMatrix());
    EXPECT_FALSE(in.isActive());

    // Inactive with a matrix: the matrix is used, the light stays off.
    out.setMatrix(yawMatrix(30));
    EXPECT_EQ(in.getMatrix(), yawMatrix(30));
    EXPECT_FALSE(in.isActive());

    out.setActive(true);
    EXPECT_TRUE(in.isActive());
    out.setMatrix(yawMatrix(-45));
    EXPECT_EQ(in.getMatrix(), yawMatrix(-45));

    out.reset();
    EXPECT_EQ(in.getMatrix(), identityMatrix());
    EXPECT_TRUE(in.isActive()); // reset leaves the flag alone

    out.setActive(false);
    EXPECT_FALSE(in.isActive());
}

TEST_F(HeadRotationChannel, SharedObjectLayoutIsTheWireFormat)
{
    auto server = startServer();
    server->getHeadRotationServer().setActive(true);
    Matrix m{};
    // Gives 0.5 to 15.5, all different and none zero, so a transposed or shifted matrix cannot
    // pass.
    for (int i = 0; i < 16; ++i)
        m[i] = 0.5f + float(i);
    server->getHeadRotationServer().setMatrix(m);

    bip::managed_shared_memory raw(bip::open_only, segmentName);
    EXPECT_EQ(raw.get_size(), segmentSize);
    auto found = raw.find<HeadRotation::Data>(objectName);
    ASSERT_NE(found.first, nullptr);
    EXPECT_EQ(found.second, 1u);
    const auto* bytes = reinterpret_cast<const unsigned char*>(found.first);
    // 72 bytes are 1 for the flag, 3 reserved, 4 for the lock and 16 floats of 4.
    EXPECT_EQ(sizeof(HeadRotation::Data), 72u);
    EXPECT_EQ(bytes[0], 1);                            // active
    EXPECT_EQ(bytes[1] | bytes[2] | bytes[3], 0);      // reserved
    std::int32_t lock = -1;
    std::memcpy(&lock, bytes + 4, 4);
    EXPECT_EQ(lock, 0);                                // free
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float v = 0;
            // Row 1, column 2 is read at byte 8 + 4 * 6 = 32 and must be m[6], which is 6.5.
            std::memcpy(&v, bytes + 8 + 4 * (4 * r + c), 4);
            EXPECT_EQ(v, m[4 * r + c]) << r << "," << c;
        }
}

TEST_F(HeadRotationChannel, SegmentWithoutTheObjectConnectsButReadsEmpty)
{
    {
        bip::managed_shared_memory bare(bip::create_only, segmentName, segmentSize);
        auto client = startClient();
        EXPECT_TRUE(client->isConnected());
        // Compares addresses, not values: without the object the client hands out the shared empty
        // instance.
        EXPECT_EQ(&client->getHeadRotation(), &EmptyHeadRotation::instance());
        EXPECT_EQ(client->getHeadRotation().getMatrix(), identityMatrix());
    }
}

TEST_F(HeadRotationChannel, PublisherReplacesAStaleSegmentAndRemovesItsName)
{
    {
        // Leaving the scope only unmaps the segment; its name and the active object stay behind
        // for the server to find.
        bip::managed_shared_memory stale(bip::create_only, segmentName, segmentSize);
        stale.construct<HeadRotation::Data>(objectName)()->active = 1;
    }
    auto server = startServer(); // would throw if the stale object were still there
    auto client = startClient();
    ASSERT_TRUE(client->isConnected());
    EXPECT_FALSE(client->getHeadRotation().isActive());

    // Destroying the server removes the name, so a new client finds nothing, although the first
    // one still exists.
    server.reset();
    EXPECT_FALSE(startClient()->isConnected());
}

TEST_F(HeadRotationChannel, RestartedPublisherLeavesEarlierReadersOnTheOldObject)
{
    auto first = startServer();
    first->getHeadRotationServer().setMatrix(yawMatrix(10));
    auto oldReader = startClient();

    first.reset();
    auto second = startServer();
    second->getHeadRotationServer().setMatrix(yawMatrix(80));
    auto newReader = startClient();

    // The old reader keeps its mapping of the first segment, whose name is gone, and so never sees
    // the 80 degrees.
    EXPECT_EQ(oldReader->getHeadRotation().getMatrix(), yawMatrix(10));
    EXPECT_EQ(newReader->getHeadRotation().getMatrix(), yawMatrix(80));
}

// A publisher that died holding the lock must not hang the reader: it gets the last good
// matrix, and once the lock is free again the current one.
TEST_F(HeadRotationChannel, StuckLockYieldsTheLastGoodMatrixAndRecovers)
{
    auto server = startServer();
    auto client = startClient();
    server->getHeadRotationServer().setMatrix(yawMatrix(20));
    // This read is needed: it gives the client the 20 degrees it must fall back on once the lock
    // is stuck.
    ASSERT_EQ(client->getHeadRotation().getMatrix(), yawMatrix(20));

    bip::managed_shared_memory raw(bip::open_only, segmentName);
    HeadRotation::Data* data = raw.find<HeadRotation::Data>(objectName).first;
    // Takes the free lock on the publisher's behalf and keeps it, so each read below has to give
    // up waiting.
    ASSERT_TRUE(detail::acquire(data->lock, -1));
    std::memcpy(data->matrix, yawMatrix(70).data(), sizeof(data->matrix)); // half-way writer

    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(client->getHeadRotation().getMatrix(), yawMatrix(20));
    // 1000 reads in under 2 seconds allow about 2 ms for each failed wait.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));

    detail::release(data->lock);
    EXPECT_EQ(client->getHeadRotation().getMatrix(), yawMatrix(70));
}

TEST(HeadRotationSpinLock, BacksOffOneTwoFourUpToSixtyFourAndHonoursItsBudget)
{
    // Static, so the lambda can use it without a capture; it therefore outlives a run and is
    // cleared first.
    static std::vector<int> waits;
    waits.clear();
    std::int32_t lock = 1;
    // The budget is the sum of the expected waits, 191. Doubling reaches 64 after 63 units, and
    // the remaining 128 are spent as two waits of 64 instead of one of 128.
    EXPECT_FALSE(detail::acquire(lock, 1 + 2 + 4 + 8 + 16 + 32 + 64 + 64, [](int n) { waits.push_back(n); }));
    EXPECT_EQ(waits, (std::vector<int>{1, 2, 4, 8, 16, 32, 64, 64}));
    EXPECT_EQ(lock, 1);

    lock = 0;
    // A budget of zero still takes a lock that is free; it only rules out waiting.
    EXPECT_TRUE(detail::acquire(lock, 0));
    EXPECT_EQ(lock, 1);
    detail::release(lock);
    EXPECT_EQ(lock, 0);
}

TEST(HeadRotationSpinLock, WaiterGetsTheLockAsSoonAsItIsReleased)
{
    std::int32_t lock = 1;
    std::atomic<bool> got{false};
    // With -1 the waiter has no budget to run out of, so it returns only after the release below.
    std::thread waiter([&] { got = detail::acquire(lock, -1); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(got.load());
    detail::release(lock);
    waiter.join();
    EXPECT_TRUE(got.load());
    EXPECT_EQ(lock, 1);
}

// A mix of two writes, such as the cosines of 10 degrees with the sines of 11, matches no entry in
// the list. A read that falls back on the last good matrix still passes.
TEST_F(HeadRotationChannel, ReaderNeverSeesAHalfWrittenMatrix)
{
    auto server = startServer();
    auto client = startClient();
    std::vector<Matrix> written;
    for (int k = 0; k < 360; ++k)
        written.push_back(yawMatrix(float(k)));
    server->getHeadRotationServer().setMatrix(written[0]);
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        for (int k = 0; !stop; ++k)
            server->getHeadRotationServer().setMatrix(written[std::size_t(k % 360)]);
    });
    int torn = 0;
    for (int i = 0; i < 200000; ++i) {
        const Matrix m = client->getHeadRotation().getMatrix();
        // Counts instead of asserting, since leaving the test early would destroy a thread that is
        // still joinable and end the program.
        torn += std::find(written.begin(), written.end(), m) == written.end();
    }
    stop = true;
    writer.join();
    EXPECT_EQ(torn, 0);
}

} // namespace
