// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
// kelvora-askpass: what ssh runs (SSH_ASKPASS, SSH_ASKPASS_REQUIRE=force) when it needs an
// answer in a Kelvora tab. It passes ssh's prompt to the running Kelvora over the tab's private
// socket and prints the answer for ssh. It never reads the keyring itself. When Kelvora says
// so, it asks in the terminal instead, exactly as ssh would have.
//
// Exit status: 0 with the answer on stdout; 1 when there is none (cancelled, no Kelvora).
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

#include "system/peercredentials.h"

namespace {

void wipe(std::string &text)
{
    volatile char *p = text.data();
    for (size_t i = 0; i < text.size(); ++i)
        p[i] = 0;
    text.clear();
}

bool writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t done = write(fd, data, size);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        data += done;
        size -= size_t(done);
    }
    return true;
}

// Kelvora's reply: a code, then the answer for 'A'. Empty on any failure.
std::string askKelvora(const char *socketPath, const char *token, const char *prompt)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (std::strlen(socketPath) >= sizeof(address.sun_path))
        return {};
    std::strcpy(address.sun_path, socketPath);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return {};
    std::string reply;
    // Only a Kelvora of this same user hears the prompt.
    if (connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0 &&
        PeerCredentials::isSameUser(fd)) {
        const std::string request = std::string(token) + '\n' + prompt;
        if (writeAll(fd, request.data(), request.size()) && shutdown(fd, SHUT_WR) == 0) {
            char buffer[1024];
            for (;;) {
                const ssize_t got = read(fd, buffer, sizeof(buffer));
                if (got < 0 && errno == EINTR)
                    continue;
                if (got <= 0)
                    break;
                reply.append(buffer, size_t(got));
            }
            std::memset(buffer, 0, sizeof(buffer));
        }
    }
    close(fd);
    return reply;
}

int ttyFd = -1;
termios savedMode;
bool modeChanged = false;

void restoreTerminal(int)
{
    if (modeChanged)
        tcsetattr(ttyFd, TCSAFLUSH, &savedMode);
    _exit(1);
}

// The length of the well-formed UTF-8 sequence at `p`, or 0 when it is not one.
size_t sequenceLength(const unsigned char *p)
{
    const unsigned char c = p[0];
    size_t length = 0;
    if (c >= 0xc2 && c <= 0xdf)
        length = 2;
    else if (c >= 0xe0 && c <= 0xef)
        length = 3;
    else if (c >= 0xf0 && c <= 0xf4)
        length = 4;
    for (size_t i = 1; i < length; ++i) {
        if ((p[i] & 0xc0) != 0x80)
            return 0;
    }
    // Overlong forms and surrogates would smuggle a control past the check below.
    if ((c == 0xe0 && p[1] < 0xa0) || (c == 0xed && p[1] > 0x9f) || (c == 0xf0 && p[1] < 0x90) ||
        (c == 0xf4 && p[1] > 0x8f))
        return 0;
    return length;
}

// The prompt may carry a server's text: nothing in it may steer the terminal. C0 and C1
// controls (U+0080-U+009F, which a terminal may read as CSI and the like) and DEL are left
// out, and so is every byte that is not well-formed UTF-8, a lone 0x9b among them.
std::string printable(const char *prompt)
{
    std::string out;
    const auto *p = reinterpret_cast<const unsigned char *>(prompt);
    while (*p) {
        const unsigned char c = *p;
        if (c < 0x80) {
            if ((c >= 0x20 && c != 0x7f) || c == '\n' || c == '\t')
                out += char(c);
            if (c == '\n')
                out += '\r';
            ++p;
            continue;
        }
        const size_t length = sequenceLength(p);
        if (length == 0) {
            ++p;
            continue;
        }
        if (!(c == 0xc2 && p[1] <= 0x9f))
            out.append(reinterpret_cast<const char *>(p), length);
        p += length;
    }
    return out;
}

// Asks in the controlling terminal, with the typed text hidden unless `echo`.
bool askTerminal(const char *prompt, bool echo, std::string *answer)
{
    ttyFd = open("/dev/tty", O_RDWR | O_CLOEXEC);
    if (ttyFd < 0)
        return false;
    struct sigaction action
    {
    };
    action.sa_handler = restoreTerminal;
    for (int signal : {SIGINT, SIGTERM, SIGQUIT, SIGHUP, SIGTSTP})
        sigaction(signal, &action, nullptr);
    if (!echo && tcgetattr(ttyFd, &savedMode) == 0) {
        termios quiet = savedMode;
        quiet.c_lflag &= tcflag_t(~(ECHO | ECHONL));
        modeChanged = tcsetattr(ttyFd, TCSAFLUSH, &quiet) == 0;
    }
    const std::string text = printable(prompt);
    bool ok = writeAll(ttyFd, text.data(), text.size());
    char c = 0;
    while (ok) {
        const ssize_t got = read(ttyFd, &c, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            ok = false;
            break;
        }
        if (c == '\n' || c == '\r')
            break;
        answer->push_back(c);
    }
    if (modeChanged) {
        tcsetattr(ttyFd, TCSAFLUSH, &savedMode);
        modeChanged = false;
        writeAll(ttyFd, "\r\n", 2);
    }
    close(ttyFd);
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    const char *prompt = argc > 1 ? argv[1] : "";
    const char *socketPath = std::getenv("KELVORA_ASKPASS_SOCKET");
    const char *token = std::getenv("KELVORA_ASKPASS_TOKEN");
    std::string reply;
    if (socketPath && token && *socketPath && *token)
        reply = askKelvora(socketPath, token, prompt);

    std::string answer;
    bool ok = false;
    switch (reply.empty() ? 'C' : reply[0]) {
    case 'A':
        answer = reply.substr(1);
        ok = true;
        break;
    case 'E':
    case 'T':
        ok = askTerminal(prompt, reply[0] == 'E', &answer);
        break;
    default:
        break;
    }
    wipe(reply);
    if (ok) {
        answer += '\n';
        ok = writeAll(STDOUT_FILENO, answer.data(), answer.size());
    }
    wipe(answer);
    return ok ? 0 : 1;
}
