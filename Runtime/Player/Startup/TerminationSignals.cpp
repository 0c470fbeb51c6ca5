#include "Runtime/Player/Startup/TerminationSignals.h"

#include <pthread.h>
#include <semaphore.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>

#include "Runtime/Core/Utilities/Log.h"

namespace
{
void (*s_RequestTermination)(int) = nullptr;
// The first signal received; 0 before.
std::atomic<int> s_FirstSignal{0};
// Posted by the handler (sem_post is safe inside a signal handler): wakes the watchdog.
sem_t s_SignalArrived;

// The default action of the signal: the process ends as killed by it.
[[noreturn]] void EndBySignal(int signal)
{
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, signal);
    pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
    raise(signal);
    // Not reached: the default action of SIGINT and SIGTERM ends the process.
    _exit(128 + signal);
}

void OnTerminationSignal(int signal)
{
    int expected = 0;
    if (!s_FirstSignal.compare_exchange_strong(expected, signal))
        EndBySignal(signal);
    if (s_RequestTermination)
        s_RequestTermination(signal);
    sem_post(&s_SignalArrived);
}

void* WatchTermination(void*)
{
    while (sem_wait(&s_SignalArrived) != 0 && errno == EINTR)
        continue;
    timespec deadline = {};
    clock_gettime(CLOCK_REALTIME, &deadline);
    deadline.tv_sec += kTerminationGraceSeconds;
    // Nothing posts again: the wait ends at the deadline, unless the process ends first.
    while (sem_timedwait(&s_SignalArrived, &deadline) != 0 && errno == EINTR)
        continue;
    EndBySignal(s_FirstSignal.load());
}
} // namespace

void InstallTerminationSignals(void (*requestTermination)(int))
{
    s_RequestTermination = requestTermination;
    if (sem_init(&s_SignalArrived, 0, 0) != 0)
    {
        ErrorString("The termination signal watchdog could not be set up");
        return;
    }
    // The watchdog never takes a signal itself: they go to the threads that run the player.
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &previous);
    pthread_t watchdog;
    const bool started = pthread_create(&watchdog, nullptr, &WatchTermination, nullptr) == 0;
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (started)
        pthread_detach(watchdog);
    else
        ErrorString("The termination signal watchdog thread could not be started");

    struct sigaction action = {};
    action.sa_handler = &OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    // A stuck frame may sit in a system call: let it run on rather than fail with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int GetTerminationSignal()
{
    return s_FirstSignal.load();
}
