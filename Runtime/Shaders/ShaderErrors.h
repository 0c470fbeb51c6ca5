#pragma once
// The messages of one shader's parse and build, kept ordered: errors before warnings, then by
// file, line, platform and message. An entry equal to one already held is not added again.
#include <cstdint>
#include <set>
#include <string>

namespace Prismel
{
class ShaderErrors
{
  public:
    struct ShaderError
    {
        std::string message;
        std::string messageDetails;
        std::string file;
        int32_t platform = -1;
        int32_t line = 0;
        bool warning = false;
        bool programError = false;

        bool operator<(const ShaderError& other) const;
    };
    typedef std::set<ShaderError> ErrorContainer;

    // An entry with empty details and file, platform -1.
    void Add(const char* message, int32_t line, bool warning, bool programError);
    bool HasErrors() const;
    void ClearAllButProgramErrors();
    void Clear() { m_Errors.clear(); }

    const ErrorContainer& GetErrors() const { return m_Errors; }

  private:
    ErrorContainer m_Errors;
};
} // namespace Prismel
