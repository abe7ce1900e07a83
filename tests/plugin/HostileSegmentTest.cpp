// Head-rotation segments that no sound publisher leaves: each case runs in a child process of
// its own, in a private mount namespace with its own /dev/shm, so a hang or a crash fails
// only that case and parallel runs never meet.

#include "support/ShippedProcessor.h"

#include "plugin/ipc/HalvoxParameterFactory.h"
#include "plugin/ipc/HalvoxParameterServer.h"

#include <boost/interprocess/managed_shared_memory.hpp>
#include <boost/interprocess/mapped_region.hpp>
#include <boost/interprocess/shared_memory_object.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <limits>
#include <poll.h>
#include <random>
#include <sched.h>
#include <signal.h>
#include <string>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace bip = boost::interprocess;
using namespace halvox;
using halvoxIPC::Matrix;

// ---- the isolated child -------------------------------------------------------------------

bool writeFile(const char* path, const std::string& text)
{
    std::ofstream f(path);
    f << text;
    return bool(f);
}

// A private /dev/shm for this process: a new mount namespace (inside a new user namespace
// when not root), /dev/shm a fresh tmpfs.
std::string isolateShm()
{
    if (geteuid() != 0 || unshare(CLONE_NEWNS) != 0) {
        const uid_t uid = getuid();
        const gid_t gid = getgid();
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return "unshare failed";
        writeFile("/proc/self/setgroups", "deny");
        if (!writeFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !writeFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
            return "id maps refused";
    }
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("none", "/dev/shm", "tmpfs", 0, nullptr) != 0)
        return "tmpfs mount on /dev/shm failed";
    return {};
}

struct ChildResult {
    bool finished = false; // within the time limit
    int exitCode = -1;     // -1: killed by a signal
    std::string log;
};

// Runs body in a forked child in a private /dev/shm. body writes what went wrong into its
// string and returns 0 when all was well; the child never returns into the test program.
ChildResult runIsolated(const std::function<int(std::string&)>& body, std::chrono::seconds limit)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return {false, -1, "pipe failed"};
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeFds[0]);
        std::string log = isolateShm();
        int code = log.empty() ? 99 : 3;
        if (log.empty()) {
            try {
                code = body(log);
            } catch (const std::exception& e) {
                log += std::string("exception: ") + e.what();
                code = 4;
            }
        }
        if (!log.empty())
            (void)!write(pipeFds[1], log.data(), log.size());
        _exit(code);
    }
    close(pipeFds[1]);
    ChildResult result;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            result.finished = true;
            result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            if (WIFSIGNALED(status))
                result.log += "killed by signal " + std::to_string(WTERMSIG(status)) + "; ";
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            result.log += "did not finish in time; ";
            break;
        }
        usleep(2000);
    }
    char buffer[4096];
    fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        result.log.append(buffer, std::size_t(n));
    close(pipeFds[0]);
    return result;
}

// ---- segments -----------------------------------------------------------------------------

// A segment of exactly these bytes under the publisher's name.
void writeSegment(const std::vector<unsigned char>& bytes)
{
    bip::shared_memory_object::remove(halvoxIPC::segmentName);
    bip::shared_memory_object shm(bip::create_only, halvoxIPC::segmentName, bip::read_write);
    shm.truncate(bip::offset_t(bytes.size()));
    if (!bytes.empty()) {
        bip::mapped_region region(shm, bip::read_write);
        std::memcpy(region.get_address(), bytes.data(), bytes.size());
    }
}

std::vector<unsigned char> readSegment()
{
    try {
        bip::shared_memory_object shm(bip::open_only, halvoxIPC::segmentName, bip::read_only);
        bip::offset_t size = 0;
        shm.get_size(size);
        if (size == 0)
            return {};
        bip::mapped_region region(shm, bip::read_only);
        const auto* p = static_cast<const unsigned char*>(region.get_address());
        return {p, p + region.get_size()};
    } catch (...) {
        return {};
    }
}

Matrix yawMatrix(float degrees)
{
    const float a = degrees * 3.14159265f / 180.0f;
    return {std::cos(a), 0, -std::sin(a), 0, 0, 1, 0, 0, std::sin(a), 0, std::cos(a), 0, 0, 0, 0, 1};
}

// The bytes a sound publisher leaves, with a yaw of 30 degrees published.
std::vector<unsigned char> soundSegment()
{
    std::vector<unsigned char> bytes;
    {
        halvoxIPC::HalvoxParameterServer server;
        server.getHeadRotationServer().setMatrix(yawMatrix(30));
        bytes = readSegment();
        // The server removes its name when it goes; the bytes stay with us.
    }
    return bytes;
}

constexpr std::size_t userOffset =
    bip::ipcdetail::shmem_open_or_create<bip::managed_shared_memory::segment_manager::memory_algorithm>::type::
        ManagedOpenOrCreateUserOffset;

// ---- the processor over a segment ---------------------------------------------------------

// Builds a Korvo processor over whatever segment stands, renders binaural with real-time
// auralization (the head rotation turns the direct sound and the reflections) and checks:
// the constructor returned within a second, every sample is finite, the segment's bytes are
// as they were. Returns the rotation the processor saw.
int buildAndPlay(std::string& log, Matrix* seen = nullptr, const std::function<void(int)>& everyBlock = {})
{
    const auto before = readSegment();
    const auto start = std::chrono::steady_clock::now();
    auto p = std::make_unique<test::ShippedProcessor>(test::generatedDataFolder());
    const auto took = std::chrono::steady_clock::now() - start;
    if (took > std::chrono::seconds(1))
        log += "constructor took " + std::to_string(std::chrono::duration<double>(took).count()) + " s; ";

    p->setPlayConfigDetails(1, 2, 48000, 480);
    auto& set = p->getParameterSet();
    set.setOutputFormat(velk::OutputFormat(velk::IOutputFormat::Binaural), false);
    set.setRealtimeAuralization(true, false);
    p->prepareToPlay(48000, 480);
    if (!p->getEngineReady().get())
        log += "no engine; ";
    juce::Random noise(3);
    juce::MidiBuffer midi;
    long nonFinite = 0;
    for (int b = 0; b < 40; ++b) {
        if (everyBlock)
            everyBlock(b);
        juce::AudioBuffer<float> buffer(2, 480);
        buffer.clear();
        for (int s = 0; s < 480; ++s)
            buffer.setSample(0, s, 0.2f * (noise.nextFloat() - 0.5f));
        p->processBlock(buffer, midi);
        for (int c = 0; c < 2; ++c)
            for (int s = 0; s < 480; ++s)
                nonFinite += !std::isfinite(buffer.getSample(c, s));
    }
    if (nonFinite != 0)
        log += std::to_string(nonFinite) + " samples not finite; ";
    if (seen != nullptr) {
        const auto r = p->getParameterSet().getRotationMatrix();
        std::copy(r.data(), r.data() + 16, seen->begin());
    }
    p->releaseResources();
    p.reset();
    if (!everyBlock && readSegment() != before)
        log += "the segment's bytes changed; ";
    return log.empty() ? 0 : 1;
}

class HostileSegment : public testing::Test {
protected:
    static void SetUpTestSuite() { (void)test::generatedDataFolder(); } // before any fork

    static void expectPasses(const std::function<int(std::string&)>& body)
    {
        const auto r = runIsolated(body, std::chrono::seconds(20));
        ASSERT_NE(r.exitCode, 3) << "no private /dev/shm: " << r.log;
        EXPECT_TRUE(r.finished) << r.log;
        EXPECT_EQ(r.exitCode, 0) << r.log;
    }

    // The case: a segment of the bytes that make gives (made in the child, so the machine's
    // own /dev/shm is never touched), then a processor over it, which must read no rotation.
    using Bytes = std::vector<unsigned char>;
    static void expectNoPublisher(const std::function<Bytes()>& make)
    {
        expectPasses([&make](std::string& log) {
            writeSegment(make());
            Matrix seen{};
            const int code = buildAndPlay(log, &seen);
            if (seen != halvoxIPC::identityMatrix())
                log += "a matrix was read; ";
            return log.empty() ? code : 1;
        });
    }
    // The same where a damaged segment may still lead to the object: any outcome but a
    // crash, a hang, non-finite audio or a write outside the object.
    static void expectRefusedOrRead(const std::function<Bytes()>& make)
    {
        expectPasses([&make](std::string& log) {
            writeSegment(make());
            return buildAndPlay(log);
        });
    }
};

TEST_F(HostileSegment, EmptyUninitialisedOrCorruptedSegmentsAreNoPublisher)
{
    expectNoPublisher([] { return Bytes(); }); // zero length
    expectNoPublisher([] { return Bytes(halvoxIPC::segmentSize, 0); }); // never initialised
    for (std::uint32_t word : {0u, 1u, 3u, 0xffffffffu}) { // the creator died, or garbage
        SCOPED_TRACE(word);
        expectNoPublisher([word] {
            auto bytes = soundSegment();
            std::memcpy(bytes.data(), &word, sizeof word);
            return bytes;
        });
    }
    // A sound segment of another size is no segment of this publisher.
    expectNoPublisher([] {
        auto bytes = soundSegment();
        bytes.resize(2 * bytes.size());
        return bytes;
    });
}

TEST_F(HostileSegment, TruncatedSegmentsAreNoPublisher)
{
    for (std::size_t size : {std::size_t(1), std::size_t(4), std::size_t(16), std::size_t(64), std::size_t(1000),
                             std::size_t(4096), std::size_t(32768), halvoxIPC::segmentSize - 1}) {
        SCOPED_TRACE(size);
        expectNoPublisher([size] {
            auto bytes = soundSegment();
            bytes.resize(size);
            return bytes;
        });
    }
}

TEST_F(HostileSegment, GarbageInTheIndexNeverCrashesOrHangs)
{
    // Random bytes over the segment manager and its index, over everything after the
    // initialisation word, and single words changed anywhere in the first kilobyte.
    for (int round = 0; round < 24; ++round) {
        SCOPED_TRACE(round);
        expectRefusedOrRead([round] {
            auto bytes = soundSegment();
            std::mt19937 random(17u + unsigned(round));
            const std::size_t from = round < 8 ? userOffset : round < 12 ? 4 : 4 * (1 + random() % 255);
            const std::size_t to = round < 8 ? userOffset + 512 : round < 12 ? bytes.size() : from + 8;
            for (std::size_t i = from; i < to; ++i)
                bytes[i] = static_cast<unsigned char>(random());
            return bytes;
        });
    }
}

TEST_F(HostileSegment, AMutexLeftLockedByADeadProcessBlocksNothing)
{
    expectPasses([](std::string& log) {
        halvoxIPC::HalvoxParameterServer server;
        server.getHeadRotationServer().setMatrix(yawMatrix(30));
        // Another process takes the segment manager's mutex and dies holding it.
        const pid_t holder = fork();
        if (holder == 0) {
            bip::managed_shared_memory segment(bip::open_only, halvoxIPC::segmentName);
            auto dieHoldingTheLock = [] { _exit(0); };
            segment.get_segment_manager()->atomic_func(dieHoldingTheLock);
            _exit(1);
        }
        int status = 0;
        waitpid(holder, &status, 0);
        Matrix seen{};
        const int code = buildAndPlay(log, &seen);
        // The segment is sound apart from the lock: the rotation is read.
        if (seen != yawMatrix(30))
            log += "the published rotation was not read; ";
        return log.empty() ? code : 1;
    });
}

TEST_F(HostileSegment, ObjectsOfAnotherSizeOrTypeAreNotUsed)
{
    // A "HeadRotation" object that is not the 72-byte one, between other objects whose bytes
    // must stay as they are.
    const std::vector<std::function<void(bip::managed_shared_memory&)>> makers{
        [](auto& s) { s.template construct<std::int32_t>(halvoxIPC::objectName)(7); },
        [](auto& s) { s.template construct<char>(halvoxIPC::objectName)[72](char(0x5a)); },
        [](auto& s) { s.template construct<halvoxIPC::HeadRotation::Data>(halvoxIPC::objectName)[2](); },
        [](auto& s) { s.template construct<double>(halvoxIPC::objectName)[9](1.0); },
    };
    for (std::size_t i = 0; i < makers.size(); ++i) {
        SCOPED_TRACE(i);
        expectPasses([&maker = makers[i]](std::string& log) {
            bip::shared_memory_object::remove(halvoxIPC::segmentName);
            bip::managed_shared_memory segment(bip::create_only, halvoxIPC::segmentName, halvoxIPC::segmentSize);
            segment.construct<unsigned char>("Before")[64](0xa5);
            maker(segment);
            segment.construct<unsigned char>("After")[64](0xa5);
            Matrix seen{};
            const int code = buildAndPlay(log, &seen);
            if (seen != halvoxIPC::identityMatrix())
                log += "a matrix was read; ";
            return log.empty() ? code : 1;
        });
    }
}

TEST_F(HostileSegment, AnIndexThatLoopsIsRefused)
{
    expectPasses([](std::string& log) {
        bip::shared_memory_object::remove(halvoxIPC::segmentName);
        bip::managed_shared_memory segment(bip::create_only, halvoxIPC::segmentName, halvoxIPC::segmentSize);
        // Names that sort before and after ours, so the search goes down both sides.
        segment.construct<int>("A")(1);
        segment.construct<int>("ZZZZZZZZZZZZZZZZ")(1);
        // Every index node's children point back at the node itself.
        using NodeTraits = bip::managed_shared_memory::segment_manager::named_index_t::node_traits;
        std::vector<NodeTraits::node_ptr> nodes;
        for (auto it = segment.get_segment_manager()->named_begin().base();
             it != segment.get_segment_manager()->named_end().base(); ++it)
            nodes.push_back(it.pointed_node());
        for (const auto& n : nodes) {
            NodeTraits::set_left(n, n);
            NodeTraits::set_right(n, n);
        }
        return buildAndPlay(log);
    });
}

// Only a rotation is taken from the object: anything else keeps the last good matrix (the
// identity before the first one).
TEST_F(HostileSegment, MatricesThatAreNoRotationKeepTheLastGoodOne)
{
    expectPasses([](std::string& log) {
        const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
        const auto with = [](Matrix m, std::initializer_list<std::pair<int, float>> changes) {
            for (const auto& [i, v] : changes)
                m[std::size_t(i)] = v;
            return m;
        };
        const Matrix yaw = yawMatrix(45), id = halvoxIPC::identityMatrix();
        const std::vector<Matrix> bad{
            with(yaw, {{6, nan}}), with(yaw, {{6, inf}}), with(yaw, {{0, -inf}}),
            with(yaw, {{0, 1e30f}, {5, 1e30f}, {10, 1e30f}}),           // finite but absurd
            with(yaw, {{1, 3e38f}, {5, -3e38f}, {9, 3e38f}}),           // one column at the float limit
            with(id, {{0, 2.0f}, {5, 2.0f}, {10, 2.0f}}),               // scaled
            with(id, {{0, -1.0f}}),                                     // a mirror: determinant -1
            with(id, {{1, 0.5f}}),                                      // skewed
            with(id, {{0, 0.99f}}),                                     // beyond the tolerance
            with(yaw, {{12, 31.0f}}), with(yaw, {{13, -1e30f}}),        // translated out of reach
            with(yaw, {{3, 1.0f}}), with(yaw, {{15, 0.0f}}),            // not homogeneous
            Matrix{},                                                   // all zero
        };
        halvoxIPC::HalvoxParameterServer server;
        auto& out = server.getHeadRotationServer();
        std::unique_ptr<halvoxIPC::IHalvoxParameterClient> client;
        halvoxIPC::HalvoxParameterFactory().createClient(client);
        auto& in = client->getHeadRotation();
        for (std::size_t i = 0; i < bad.size(); ++i) {
            out.setMatrix(bad[i]);
            if (in.getMatrix() != id)
                log += "case " + std::to_string(i) + " was taken before any good matrix; ";
        }
        for (std::size_t i = 0; i < bad.size(); ++i) {
            out.setMatrix(yaw);
            if (in.getMatrix() != yaw)
                log += "the yaw was not taken; ";
            out.setMatrix(bad[i]);
            if (in.getMatrix() != yaw)
                log += "case " + std::to_string(i) + " replaced the last good matrix; ";
        }
        // Rotations with float rounding or a translation within reach are taken as they are.
        for (const auto& m : {with(yaw, {{0, yaw[0] * (1.0f + 2e-4f)}}), with(yawMatrix(-120), {{12, 2.0f}, {14, -29.0f}})}) {
            out.setMatrix(m);
            if (in.getMatrix() != m)
                log += "a rotation was refused; ";
        }
        return log.empty() ? 0 : 1;
    });
}

TEST_F(HostileSegment, AbsurdMatricesKeepTheLastGoodRotationAndTheAudioFinite)
{
    expectPasses([](std::string& log) {
        halvoxIPC::HalvoxParameterServer server;
        auto& out = server.getHeadRotationServer();
        out.setMatrix(yawMatrix(30));
        Matrix huge = yawMatrix(30), column = yawMatrix(30), notFinite = yawMatrix(30);
        for (float& v : huge)
            v = v == 0.0f ? 1e30f : v * 1e30f;
        column[0] = 3e38f, column[4] = -3e38f, column[8] = 3e38f;
        notFinite[5] = std::numeric_limits<float>::quiet_NaN();
        Matrix seen{};
        const int code = buildAndPlay(log, &seen, [&](int block) {
            // A good rotation first, then only absurd ones.
            if (block >= 5)
                out.setMatrix(block % 3 == 0 ? huge : block % 3 == 1 ? column : notFinite);
        });
        if (seen != yawMatrix(30))
            log += "the last good rotation was not held; ";
        return log.empty() ? code : 1;
    });
}

} // namespace
