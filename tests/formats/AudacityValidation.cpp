// Asks Audacity's own plug-in validation whether it accepts the LV2 plug-in, as Audacity does when
// a user enables a plug-in: Audacity starts itself as `audacity --host PORT`, which connects to
// the caller, receives "provider;path", loads and instantiates the plug-in, and answers with an
// XML description whose `valid` attribute is the verdict.
//
// Usage: audacity-validation AUDACITY LV2_PATH PLUGIN_URI
// Prints the answer; exits 0 only when Audacity answers valid="1". Needs a display (Audacity
// starts its GUI toolkit) and is run under tests/support/with-xvfb.sh.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace
{
// Audacity's name for its LV2 provider: type, empty, vendor, symbol, empty path.
constexpr const char* lv2Provider = "Module__The Audacity Team_LV2 Effects_";
constexpr int secondsToWait = 120;

bool sendAll (int socket, const void* data, size_t size)
{
    auto* bytes = static_cast<const char*> (data);
    while (size > 0)
    {
        const auto sent = send (socket, bytes, size, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        bytes += sent, size -= (size_t)sent;
    }
    return true;
}

bool receiveAll (int socket, void* data, size_t size, std::chrono::steady_clock::time_point deadline)
{
    auto* bytes = static_cast<char*> (data);
    while (size > 0)
    {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds> (deadline - std::chrono::steady_clock::now());
        pollfd wait{socket, POLLIN, 0};
        if (left.count() <= 0 || poll (&wait, 1, (int)left.count()) <= 0)
            return false;
        const auto got = recv (socket, bytes, size, 0);
        if (got <= 0)
            return false;
        bytes += got, size -= (size_t)got;
    }
    return true;
}

// Messages are a native size_t length followed by that many bytes of UTF-8.
bool sendMessage (int socket, const std::string& text)
{
    const uint64_t length = text.size();
    return sendAll (socket, &length, sizeof (length)) && sendAll (socket, text.data(), text.size());
}

std::optional<std::string> receiveMessage (int socket, std::chrono::steady_clock::time_point deadline)
{
    uint64_t length = 0;
    if (!receiveAll (socket, &length, sizeof (length), deadline) || length > (1u << 24))
        return std::nullopt;
    std::string text (length, '\0');
    if (!receiveAll (socket, text.data(), text.size(), deadline))
        return std::nullopt;
    return text;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf (stderr, "usage: %s AUDACITY LV2_PATH PLUGIN_URI\n", argv[0]);
        return 2;
    }
    const int listener = socket (AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    socklen_t addressSize = sizeof (address);
    if (listener < 0 || bind (listener, (sockaddr*)&address, sizeof (address)) != 0 || listen (listener, 1) != 0 ||
        getsockname (listener, (sockaddr*)&address, &addressSize) != 0)
    {
        std::perror ("audacity-validation: listening socket");
        return 1;
    }
    const auto port = std::to_string (ntohs (address.sin_port));

    const pid_t child = fork();
    if (child == 0)
    {
        close (listener);
        setenv ("LV2_PATH", argv[2], 1);
        execl (argv[1], argv[1], "--host", port.c_str(), (char*)nullptr);
        std::perror ("audacity-validation: exec");
        _exit (127);
    }

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (secondsToWait);
    int verdict = 1;
    pollfd wait{listener, POLLIN, 0};
    if (poll (&wait, 1, secondsToWait * 1000) <= 0)
        std::fprintf (stderr, "audacity-validation: Audacity's validation process did not connect\n");
    else if (const int connection = accept (listener, nullptr, nullptr); connection >= 0)
    {
        // The first answer is an empty acknowledgement, the second the result.
        std::optional<std::string> answer;
        if (sendMessage (connection, std::string (lv2Provider) + ";" + argv[3]))
            if (receiveMessage (connection, deadline))
                answer = receiveMessage (connection, deadline);
        if (!answer)
            std::fprintf (stderr, "audacity-validation: no answer from Audacity's validation process\n");
        else
        {
            std::printf ("%s\n", answer->c_str());
            const bool valid = answer->find ("valid=\"1\"") != std::string::npos;
            verdict = valid ? 0 : 1;
            if (!valid)
                std::fprintf (stderr, "audacity-validation: Audacity refuses %s\n", argv[3]);
        }
        close (connection); // the validation process ends when its connection closes
    }
    close (listener);

    for (int i = 0; i < 100; ++i)
    {
        if (waitpid (child, nullptr, WNOHANG) == child)
            return verdict;
        usleep (50000);
    }
    kill (child, SIGKILL);
    waitpid (child, nullptr, 0);
    return verdict;
}
