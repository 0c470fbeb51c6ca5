#pragma once
// Facts about the machine the system reports.
namespace Platform
{
// Number of processors available to the process (at least 1).
int GetProcessorCount();
} // namespace Platform
