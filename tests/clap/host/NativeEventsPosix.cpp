#include "NativeEvents.h"

#include "clap/abi/HostServices.h"

#include <poll.h>

#include <vector>

namespace clap_test
{
void dispatchNativeEvents (const clap_abi::clap_plugin& plugin, const std::set<int>& fds)
{
    using namespace clap_abi;
    const auto* fdSupport =
        static_cast<const clap_plugin_posix_fd_support*> (plugin.get_extension (&plugin, extPosixFdSupport));
    std::vector<pollfd> polled;
    for (int fd : fds)
        polled.push_back ({fd, POLLIN, 0});
    if (!polled.empty() && poll (polled.data(), polled.size(), 0) > 0)
        for (const auto& p : polled)
            if (p.revents != 0)
                fdSupport->on_fd (&plugin, p.fd, fdRead);
}
} // namespace clap_test
