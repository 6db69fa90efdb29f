#include "core/base/terminationsignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const int handledSignals[] = {SIGTERM, SIGINT, SIGHUP};

// [0] is written by the handler, [1] read by the event loop.
int signalPair[2] = {-1, -1};

extern "C" void writeSignalNumber(int signal)
{
    const int savedErrno = errno;
    const char number = char(signal);
    // Nothing else is safe in a signal handler; a full pair drops the byte,
    // which only happens when signals arrive faster than the loop reads.
    [[maybe_unused]] const ssize_t written = ::write(signalPair[0], &number, 1);
    errno = savedErrno;
}

void setHandler(void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : handledSignals)
        ::sigaction(signal, &action, nullptr);
}

} // namespace

TerminationSignals::TerminationSignals(std::function<void(int)> onSignal)
    : onSignal(std::move(onSignal))
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPair) != 0)
        return;
    ::fcntl(signalPair[0], F_SETFL, O_NONBLOCK);
    notifier = std::make_unique<QSocketNotifier>(signalPair[1], QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(), [this] { readSignal(); });
    setHandler(writeSignalNumber);
}

TerminationSignals::~TerminationSignals()
{
    if (!notifier)
        return;
    setHandler(SIG_DFL);
    notifier.reset();
    ::close(signalPair[0]);
    ::close(signalPair[1]);
    signalPair[0] = signalPair[1] = -1;
}

void TerminationSignals::readSignal()
{
    char number = 0;
    if (::read(signalPair[1], &number, 1) == 1 && onSignal)
        onSignal(int(number));
}
