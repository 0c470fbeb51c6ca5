/*
 * Gathers shader messages into an ordered set whose comparison both sorts them and decides which
 * count as repeats.
 */
#include "Runtime/Shaders/ShaderErrors.h"

#include <tuple>

namespace Prismel
{
bool ShaderErrors::ShaderError::operator<(const ShaderError& other) const
{
    // False sorts before true, which puts errors first. A message differing only in messageDetails
    // or programError counts as a repeat, and the entry already held stays.
    return std::tie(warning, file, line, platform, message) <
           std::tie(other.warning, other.file, other.line, other.platform, other.message);
}

void ShaderErrors::Add(const char* message, int32_t line, bool warning, bool programError)
{
    ShaderError error;
    error.message = message;
    error.line = line;
    error.warning = warning;
    error.programError = programError;
    m_Errors.insert(std::move(error));
}

bool ShaderErrors::HasErrors() const
{
    for (const ShaderError& error : m_Errors)
        if (!error.warning)
            return true;
    return false;
}

void ShaderErrors::ClearAllButProgramErrors()
{
    // Erasing invalidates the iterator, so the loop continues from the one erase returns.
    for (auto it = m_Errors.begin(); it != m_Errors.end();)
        it = it->programError ? std::next(it) : m_Errors.erase(it);
}
} // namespace Prismel
