// A head tracker in miniature for the tests: publishes one head rotation (a yaw in degrees)
// through the project's own head-rotation server, says "ready" on its standard output, and
// keeps the segment up until it is asked to stop (SIGTERM, SIGINT) or its lifetime ends.
//
//   halvox_head_publisher YAW [LIFETIME_SECONDS [ACTIVE]]

#include "plugin/ipc/HalvoxParameterFactory.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

namespace {
std::atomic<bool> stopRequested{false};
void requestStop(int) { stopRequested = true; }
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s YAW [LIFETIME_SECONDS [ACTIVE]]\n", argv[0]);
        return 2;
    }
    const float yaw = std::strtof(argv[1], nullptr) * 3.14159265f / 180.0f;
    const int lifetime = argc > 2 ? std::atoi(argv[2]) : 60;
    const bool active = argc > 3 ? std::atoi(argv[3]) != 0 : true;
    std::signal(SIGTERM, requestStop);
    std::signal(SIGINT, requestStop);

    std::unique_ptr<halvoxIPC::IHalvoxParameterServer> server;
    halvoxIPC::HalvoxParameterFactory().createServer(server);
    // A turn about the vertical axis, applied to row vectors (x, y, z, 1).
    const float c = std::cos(yaw), s = std::sin(yaw);
    server->getHeadRotationServer().setMatrix({c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1});
    server->getHeadRotationServer().setActive(active);
    std::printf("ready\n");
    std::fflush(stdout);

    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(lifetime);
    while (!stopRequested && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return 0; // the server removes the segment's name
}
