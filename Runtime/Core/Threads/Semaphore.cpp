/*
 * Forwards each operation to the platform semaphore and logs a non-zero result with its error
 * number. Callers get no status back.
 */
#include "Runtime/Core/Threads/Semaphore.h"

#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/Log.h"

Semaphore::Semaphore()
{
    if (int error = m_Semaphore.Create(0))
        ReportFailure("open", error);
}

Semaphore::~Semaphore()
{
    if (int error = m_Semaphore.Destroy())
        ReportFailure("close", error);
}

void Semaphore::Signal()
{
    if (int error = m_Semaphore.Signal())
        ReportFailure("post to", error);
}

void Semaphore::Wait()
{
    // A failed wait returns like a successful one, so the caller carries on either way.
    if (int error = m_Semaphore.Wait())
        ReportFailure("wait on", error);
}

void Semaphore::ReportFailure(const char* verb, int error)
{
    ErrorString(FormatString("Failed to %s a semaphore (errno:%d)\n", verb, error).c_str());
}
