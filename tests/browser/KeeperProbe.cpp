// What another user's program can do with a keeper's socket, without Qt so that it runs from
// any folder as any user:
//   keeper_probe connect PATH   sends a DevTools command, prints "refused ERRNO" or
//                               "closed BYTES" / "open BYTES" (what came back within 3 s)
//   keeper_probe listen PATH    listens at PATH, prints "listening", serves until stdin closes
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

sockaddr_un Address(const char* path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path, sizeof address.sun_path - 1);
    return address;
}

int Connect(const char* path) {
    const sockaddr_un address = Address(path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        std::printf("refused %s\n", std::strerror(errno));
        return 0;
    }
    const char command[] =
        "{\"id\":1,\"method\":\"Target.createTarget\",\"params\":{\"url\":\"about:blank\"}}";
    [[maybe_unused]] const auto sent = ::send(fd, command, sizeof command, MSG_NOSIGNAL);
    long received = 0;
    for (;;) {
        pollfd wait{fd, POLLIN, 0};
        if (::poll(&wait, 1, 3000) <= 0) {
            std::printf("open %ld\n", received);
            return 0;
        }
        char buffer[4096];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0) {
            std::printf("closed %ld\n", received);
            return 0;
        }
        received += got;
    }
}

int Listen(const char* path) {
    const sockaddr_un address = Address(path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ::umask(0);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 4) != 0) {
        std::printf("failed %s\n", std::strerror(errno));
        return 1;
    }
    std::printf("listening\n");
    std::fflush(stdout);
    pollfd waits[2] = {{fd, POLLIN, 0}, {0, POLLIN, 0}};
    for (;;) {
        if (::poll(waits, 2, 20000) <= 0 || (waits[1].revents & (POLLIN | POLLHUP)))
            break;
        if (waits[0].revents & POLLIN) {
            const int client = ::accept(fd, nullptr, nullptr);
            const char hello[] = "{\"keeper\":{\"protocol\":\"cdp\",\"fresh\":true}}";
            [[maybe_unused]] const auto sent = ::send(client, hello, sizeof hello, MSG_NOSIGNAL);
        }
    }
    ::unlink(path);
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc == 3 && std::strcmp(argv[1], "connect") == 0)
        return Connect(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "listen") == 0)
        return Listen(argv[2]);
    return 2;
}
